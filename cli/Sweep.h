#pragma once
// The work queue of a sweep. Process 0 hands out the runs in run order, one at a time to
// whichever thread of whichever process asks, runs them too and writes each row as soon as
// every run before it is in. The other processes run what they are handed until the queue is
// empty.
//
// Each process makes up to `jobs` runs at once, on threads of their own; its main thread hands
// them their runs and speaks for them to the other processes, asking for a run whenever one of
// its threads is free, so a slow machine takes fewer runs instead of holding the others back.
#include <functional>
#include <string>
#include <vector>

#include "Peers.h"
#include "SweepCsv.h"

namespace tessera::cli {

struct RunOutcome {
    std::string row;    // the CSV row of the run
    std::string error;  // set when the run could not be made
};

// Makes one run; called on the threads making runs, several at once.
using SweepRunner = std::function<RunOutcome(const SweepTask& task)>;

// Process 0: every run from csv.Done() up to runs, with seed baseSeed + run; runsByProcess gets
// how many runs each process made. Returns the exit status; a failed run or a failed write ends
// the whole job.
int ServeSweep(Peers& peers, SweepCsv& csv, int64_t runs, uint32_t baseSeed, int32_t jobs, const SweepRunner& runner,
               std::vector<int64_t>& runsByProcess);

// Every other process.
int WorkOnSweep(Peers& peers, int32_t jobs, const SweepRunner& runner);

}  // namespace tessera::cli
