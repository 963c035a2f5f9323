#pragma once
// A parameter sweep: every combination of a few option values, each run a number of trials.
// The runs are numbered in one order (first key slowest, trials fastest), and run r has the
// seed base + r, so the same grid gives the same rows whatever process runs them.
#include <cstdint>
#include <string>
#include <vector>

#include "Experiment.h"

namespace tessera::cli {

struct GridAxis {
    std::string key;  // a long option name of tessera-run, without the dashes
    std::vector<std::string> values;
};

struct Grid {
    std::vector<GridAxis> axes;
    int32_t trials = 1;
    // Rows also hold the run's processor seconds and its curve: each improvement of the best as
    // "generation:processor seconds:length", separated by blanks (a comparison of methods).
    bool curves = false;

    int64_t Combinations() const;
    int64_t Runs() const { return Combinations() * trials; }
    // The value of each axis in combination c.
    std::vector<std::string> Values(int64_t combination) const;
    // The options that set combination c, as "--key=value".
    std::vector<std::string> Arguments(int64_t combination) const;
};

// Every combination is checked and its settings kept before the first run: a grid of more
// combinations than this is refused before anything is allocated for them.
constexpr int64_t MaxCombinations = 1000000;

// Reads "key=v1,v2;key=v1" (spaces around names and values are dropped). Returns an error text,
// empty when the grid is well formed.
std::string ParseGrid(const std::string& text, Grid& grid);

// The CSV of a sweep: one row per run, the run's settings in columns of their own. Every figure
// in it follows from the grid and the seed, so any process makes the same bytes.
std::string GridCsvHeader(const Grid& grid);
// How the row of a run starts: its number, its settings, its trial number (the seed follows).
std::string GridRowStart(const Grid& grid, int64_t run);
std::string GridCsvRow(const Grid& grid, int64_t run, const TrialResult& result, double optimum);
// Reads back the row of a run (line with its line feed) as GridCsvRow wrote it: its start must
// be the run's, and every other field must read and agree with the rest (the gap with the best
// length and the optimum, the generation of the best with the generations). Gives the row's
// seed; returns what is wrong, empty when nothing is.
std::string CheckGridRow(const Grid& grid, int64_t run, const std::string& line, double optimum, uint32_t& seed);

}  // namespace tessera::cli
