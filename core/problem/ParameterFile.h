#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "problem/Dane.h"

namespace tessera {

// The largest known optimal length a parameters file or tessera-run's --optimum takes.
constexpr double MaxOptimum = 1e15;

// A parameters file: plain text, one "key = value" a line, "#" starting a comment line, blank
// lines skipped. The keys are tessera-run's long option names, so the file reads as the
// command line of the run it describes: what the data form saves, `tessera-run --config`
// runs. Only the run itself is described; the windows the form opens are not.
//
// One row of this table per key; a new option of tessera-run that the data form can set is
// one more row in ParameterKeys() (ParameterFile.cpp), and reading, writing and the command
// line copy all follow from it.
struct ParameterKey {
    std::string name;
    // A switch: "true" or "false" in the file, the bare option on a command line.
    bool isSwitch = false;
    // The value the record gives the key, or nothing when the record leaves it out (a file
    // name with random cities, a seed taken from the clock).
    std::function<std::optional<std::string>(const DaneRec&)> write;
    // Takes the value into the record; returns what is wrong with it, or an empty text.
    std::function<std::string(const std::string& value, DaneRec&)> read;
    // The one algorithm that reads the key; none when both do. A command line leaves out what
    // its run's algorithm does not read.
    std::optional<Algorithm> onlyFor;
};

// The keys in the order they are written, and applied: the representation comes before the
// operators that must go with it.
const std::vector<ParameterKey>& ParameterKeys();
const ParameterKey* FindParameterKey(const std::string& name);

// One "key = value" line as read, with its line number (from 1).
struct ParameterSetting {
    int line = 0;
    std::string key;
    std::string value;
};

struct ParameterRead {
    // The defaults with the file's settings applied.
    DaneRec dane;
    // The settings as read, a relative file name resolved against the file's folder.
    std::vector<ParameterSetting> settings;
    // Empty when the file was taken; otherwise names the file and the line at fault.
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads a parameters text; name and folder are the file's, for messages and relative names.
ParameterRead ReadParameterText(const std::string& text, const std::string& name, const std::string& folder);
ParameterRead ReadParameterFile(const std::string& path);

// The text of a parameters file describing the record's run, every key it gives.
std::string ParameterFileText(const DaneRec& dane);
// The arguments of the tessera-run command line of the record's run, an option and its value
// together: only what differs from the defaults and what the run's algorithm reads, each value
// quoted for a POSIX shell where it needs it.
std::vector<std::string> CommandLineArguments(const DaneRec& dane);
// The command line itself, on one line: "tessera-run" and the arguments.
std::string CommandLineText(const DaneRec& dane);

}  // namespace tessera
