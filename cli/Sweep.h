#pragma once
// The work queue of a sweep. Process 0 hands out the runs in run order, one at a time to
// whichever process asks, runs them too (serving the queue once a generation in between) and
// writes each row as soon as every run before it is in. The other processes run what they are
// handed until the queue is empty.
//
// Each process runs one run at a time. A pool of runs per process fits in by having each slot
// of the pool ask for a run of its own: the queue does not care who asks.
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

// Makes one run; poll is to be called once a generation (it may be empty).
using SweepRunner = std::function<RunOutcome(const SweepTask& task, const std::function<void()>& poll)>;

// Process 0: every run from csv.Done() up to runs, with seed baseSeed + run; runsByProcess gets
// how many runs each process made. Returns the exit status; a failed run or a failed write ends
// the whole job.
int ServeSweep(Peers& peers, SweepCsv& csv, int64_t runs, uint32_t baseSeed, const SweepRunner& runner,
               std::vector<int64_t>& runsByProcess);

// Every other process.
int WorkOnSweep(Peers& peers, const SweepRunner& runner);

}  // namespace tessera::cli
