#pragma once
// The CSV of a sweep as rows arrive: kept in run order, so a row that comes early waits for
// those before it; the file is replaced as a whole (through the safe writer) whenever the run
// order grows, so at any moment it holds the header and every run up to the first missing one.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tessera::cli {

class SweepCsv {
public:
    SweepCsv(std::string path, std::string header, int64_t runs);

    // Takes the rows of a file written before by the same sweep, so only the runs after them
    // are left to do. rowStart(run) is how that run's row starts (its number and settings);
    // the seed column must go on from baseSeed, which the first row sets when it is not given.
    // A file that does not exist yet leaves everything to do. Returns an error text.
    std::string Resume(const std::function<std::string(int64_t)>& rowStart, std::optional<uint32_t>& baseSeed);

    // The runs in the file, in run order, with no gap.
    int64_t Done() const { return done_; }
    // Adds the row of a run; writes the file when the run order advances. Returns an error text.
    std::string Add(int64_t run, std::string row);
    // Writes what is there now (the header alone for a fresh sweep), so the file exists from the start.
    std::string Write() const;

private:
    std::string path_;
    std::string header_;
    int64_t runs_;
    std::string text_;  // header and the rows in run order
    int64_t done_ = 0;
    std::map<int64_t, std::string> waiting_;  // rows that came before their predecessors
};

}  // namespace tessera::cli
