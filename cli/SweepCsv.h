#pragma once
// The CSV of a sweep as rows arrive: kept in run order, so a row that comes early waits for
// those before it. The file is made whole at the start (through the safe writer: the settings
// line, the header and any rows resumed), then each row is appended as soon as every run
// before it is in, so at any moment it holds the start and every run up to the first missing
// one, and what a row costs does not grow with the rows before it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tessera::cli {

// Reads back the line (with its line feed) of a run: an error text, empty when the line is that
// run's row; gives the row's seed.
using RowCheck = std::function<std::string(int64_t run, const std::string& line, uint32_t& seed)>;

class SweepCsv {
public:
    // settings is the first line ("# ..."), saying how the sweep was asked for.
    SweepCsv(std::string path, std::string settings, std::string header, int64_t runs);
    ~SweepCsv();
    SweepCsv(const SweepCsv&) = delete;
    SweepCsv& operator=(const SweepCsv&) = delete;

    // Takes the rows of a file written before by the same sweep, so only the runs after them
    // are left to do. The file must start with the same settings line and header; each row
    // must pass checkRow, and the seed column must go on from baseSeed, which the first row
    // sets when it is not given. A file that does not exist yet leaves everything to do.
    // Returns an error text.
    std::string Resume(const RowCheck& checkRow, std::optional<uint32_t>& baseSeed);

    // The runs in the file, in run order, with no gap.
    int64_t Done() const { return done_; }
    // Writes the start (the settings, the header and the rows resumed), so the file exists from
    // the start, and keeps it open for the rows to come.
    std::string Write();
    // Adds the row of a run; appends the rows whose turn has come. Returns an error text.
    std::string Add(int64_t run, std::string row);
    // Every row on the disk; returns an error text.
    std::string Close();

private:
    std::string Append(const std::string& rows);

    std::string path_;
    std::string settings_;
    std::string header_;
    int64_t runs_;
    std::string start_;  // what Write puts in the file
    int64_t done_ = 0;
    std::map<int64_t, std::string> waiting_;  // rows that came before their predecessors
    int fd_ = -1;
    int64_t size_ = 0;  // bytes in the file, every one of them in a whole row
    std::chrono::steady_clock::time_point synced_{};
};

}  // namespace tessera::cli
