#pragma once
// tessera-run --config FILE: the parameters file (core/problem/ParameterFile) read as options
// after the command line's own, so an option given on the command line wins.
#include <functional>
#include <string>
#include <vector>

namespace tessera::cli {

// The file of --config FILE or --config=FILE among the arguments (program name first), or empty.
std::string ConfigPath(const std::vector<std::string>& arguments);

// Appends the file's settings to the arguments as --key=value (a switch as --key when true),
// leaving out the keys the command line gives. given(key) counts the command line's --key, and
// is negative when tessera-run has no such option. Returns the file's fault, naming its line.
std::string AppendParameterSettings(const std::string& path, const std::function<int(const std::string&)>& given,
                                    std::vector<std::string>& arguments);

}  // namespace tessera::cli
