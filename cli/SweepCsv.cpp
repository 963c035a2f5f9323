#include "SweepCsv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "problem/Format.h"
#include "problem/SafeWrite.h"
#include "problem/RegularFile.h"
#include "problem/Tsplib.h"

namespace tessera::cli {

SweepCsv::SweepCsv(std::string path, std::string settings, std::string header, int64_t runs)
    : path_(std::move(path)), settings_(std::move(settings)), header_(std::move(header)), runs_(runs),
      start_(settings_ + header_)
{
}

SweepCsv::~SweepCsv()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string SweepCsv::Resume(const RowCheck& checkRow, std::optional<uint32_t>& baseSeed)
{
    if (::access(path_.c_str(), F_OK) != 0 && errno == ENOENT)
        return {};
    const FileContent read = ReadRegularFile(path_);
    if (!read.ok())
        return read.error;
    const std::string& text = read.value;
    const std::string firstLine = text.substr(0, text.find('\n') + 1);
    if (firstLine.rfind("# ", 0) != 0)
        return path_ + ": it has no settings line, so it cannot be told whether it is this sweep's; --resume goes on "
                       "only with a CSV this version of tessera-run began";
    if (firstLine != settings_)
        return path_ + ": it was begun with other settings; --resume goes on only with the same options. The file has\n  " +
               firstLine.substr(0, firstLine.size() - 1) + "\nand this command line gives\n  " +
               settings_.substr(0, settings_.size() - 1);
    if (text.compare(settings_.size(), header_.size(), header_) != 0)
        return path_ + ": the header is not this sweep's; --resume goes on only with the same --grid";
    size_t at = settings_.size() + header_.size();
    // A line without its line feed was never finished: it is run again.
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end + 1 - at);
        const int64_t run = done_;
        const long long lineNumber = (long long)(run + 3);
        if (run >= runs_)
            return Format("%s: line %lld is a row past the last run of this sweep", path_.c_str(), lineNumber);
        uint32_t seed = 0;
        if (const std::string wrong = checkRow(run, line, seed); !wrong.empty())
            return Format("%s: line %lld is not run %lld of this sweep: %s", path_.c_str(), lineNumber, (long long)(run + 1),
                          wrong.c_str());
        if (!baseSeed)
            baseSeed = uint32_t(seed - uint32_t(run));
        if (seed != uint32_t(*baseSeed + uint32_t(run)))
            return Format("%s: line %lld has seed %u where this sweep has %u", path_.c_str(), lineNumber, seed,
                          uint32_t(*baseSeed + uint32_t(run)));
        start_ += line;
        ++done_;
    }
    return {};
}

std::string SweepCsv::Write()
{
    if (std::string error = WriteFileSafely(path_, start_); !error.empty())
        return error;
    fd_ = ::open(LinkTarget(path_).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0)
        return path_ + ": " + std::strerror(errno);
    size_ = int64_t(start_.size());
    std::string().swap(start_);
    synced_ = std::chrono::steady_clock::now();
    return {};
}

std::string SweepCsv::Add(int64_t run, std::string row)
{
    if (run < done_ || waiting_.count(run) != 0)
        return Format("run %lld came twice", (long long)(run + 1));
    waiting_.emplace(run, std::move(row));
    std::string rows;
    for (auto next = waiting_.find(done_); next != waiting_.end(); next = waiting_.find(done_)) {
        rows += next->second;
        waiting_.erase(next);
        ++done_;
    }
    return rows.empty() ? std::string() : Append(rows);
}

// One write for the rows whose turn came. A write cut short (a full disk) is taken back, so
// the file never ends in half a row; the rows reach the disk at least once a second.
std::string SweepCsv::Append(const std::string& rows)
{
    if (fd_ < 0)
        return path_ + ": not open";
    for (size_t done = 0; done < rows.size();) {
        const ssize_t written = ::write(fd_, rows.data() + done, rows.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            [[maybe_unused]] const int cut = ::ftruncate(fd_, off_t(size_));
            return path_ + ": " + std::strerror(error);
        }
        done += size_t(written);
    }
    size_ += int64_t(rows.size());
    const auto now = std::chrono::steady_clock::now();
    if (now - synced_ >= std::chrono::seconds(1)) {
        if (::fdatasync(fd_) != 0)
            return path_ + ": " + std::strerror(errno);
        synced_ = now;
    }
    return {};
}

std::string SweepCsv::Close()
{
    if (fd_ < 0)
        return {};
    const bool synced = ::fdatasync(fd_) == 0;
    const int error = errno;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed)
        return path_ + ": " + std::strerror(synced ? errno : error);
    return {};
}

}  // namespace tessera::cli
