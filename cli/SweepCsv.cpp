#include "SweepCsv.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "problem/Format.h"
#include "problem/SafeWrite.h"
#include "problem/Tsplib.h"

namespace tessera::cli {

SweepCsv::SweepCsv(std::string path, std::string header, int64_t runs)
    : path_(std::move(path)), header_(std::move(header)), runs_(runs), text_(header_)
{
}

std::string SweepCsv::Resume(const std::function<std::string(int64_t)>& rowStart, std::optional<uint32_t>& baseSeed)
{
    if (::access(path_.c_str(), F_OK) != 0 && errno == ENOENT)
        return {};
    const TsplibRead<std::string> read = ReadRegularFile(path_);
    if (!read.ok())
        return read.error;
    const std::string& text = read.value;
    if (text.compare(0, header_.size(), header_) != 0)
        return path_ + ": the header is not this sweep's; --resume goes on only with the same --grid";
    size_t at = header_.size();
    // A line without its line feed was never finished: it is run again.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end + 1 - at);
        const int64_t run = done_;
        const std::string start = rowStart(run);
        if (run >= runs_ || line.compare(0, start.size(), start) != 0)
            return Format("%s: line %lld is not run %lld of this sweep", path_.c_str(), (long long)(run + 2), (long long)(run + 1));
        const unsigned long seed = std::strtoul(line.c_str() + start.size(), nullptr, 10);
        if (!baseSeed)
            baseSeed = uint32_t(seed);
        if (uint32_t(seed) != uint32_t(*baseSeed + uint32_t(run)))
            return Format("%s: line %lld has seed %lu where this sweep has %u", path_.c_str(), (long long)(run + 2), seed,
                          uint32_t(*baseSeed + uint32_t(run)));
        text_ += line;
        ++done_;
    }
    return {};
}

std::string SweepCsv::Add(int64_t run, std::string row)
{
    if (run < done_ || waiting_.count(run) != 0)
        return Format("run %lld came twice", (long long)(run + 1));
    waiting_.emplace(run, std::move(row));
    bool advanced = false;
    for (auto next = waiting_.find(done_); next != waiting_.end(); next = waiting_.find(done_)) {
        text_ += next->second;
        waiting_.erase(next);
        ++done_;
        advanced = true;
    }
    return advanced ? Write() : std::string();
}

std::string SweepCsv::Write() const { return WriteFileSafely(path_, text_); }

}  // namespace tessera::cli
