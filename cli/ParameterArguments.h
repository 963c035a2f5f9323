#pragma once
// tessera-run --config FILE: the parameters file (core/problem/ParameterFile) read as options
// after the command line's own, so an option given on the command line wins.
#include <functional>
#include <string>
#include <vector>

namespace tessera::cli {

// The file of --config FILE or --config=FILE among the arguments (program name first), empty
// when none is given. An empty name (--config=) is refused: the error is returned.
std::string ConfigPath(const std::vector<std::string>& arguments, std::string& path);

// How the command line stands to the keys of a parameters file.
struct CommandLineKeys {
    // How often the command line gives --key; negative when tessera-run has no such option.
    std::function<int(const std::string& key)> given;
    // Why the file may not set the key at all (a key the grid varies), or an empty text.
    std::function<std::string(const std::string& key)> refused;
};

// Appends the file's settings to the arguments as --key=value (a switch as --key when true),
// leaving out the keys the command line gives: its --file leaves out the file's cities, and its
// --cities (or --city-seed, --cities-out) the file's file. Returns the file's fault, naming its line.
std::string AppendParameterSettings(const std::string& path, const CommandLineKeys& keys,
                                    std::vector<std::string>& arguments);

}  // namespace tessera::cli
