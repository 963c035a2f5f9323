/*
 * Finds the parameters file named in the raw arguments, then turns its settings into further
 * arguments. The command line's own choices are looked up through the caller's callbacks, and
 * settings it already decides are dropped. Both steps return an error text, empty on success.
 */
#include "ParameterArguments.h"

#include <map>

#include "problem/ParameterFile.h"

namespace tessera::cli {
namespace {

// Options of the command line that choose the cities another way than a key of the file: the
// file's key is then left out, as any key the command line gives.
const std::map<std::string, std::vector<std::string>> OtherCities = {
    {"cities", {"file"}},
    {"file", {"cities", "city-seed", "cities-out"}},
};

// Looks up the file's key, not the option: a file's "file" is dropped when --city-seed is given. A
// negative count, for an unknown option, counts as not given.
bool GivenOtherwise(const std::string& key, const CommandLineKeys& keys)
{
    const auto others = OtherCities.find(key);
    if (others == OtherCities.end())
        return false;
    for (const std::string& other : others->second)
        if (keys.given(other) > 0)
            return true;
    return false;
}

}  // namespace

std::string ConfigPath(const std::vector<std::string>& arguments, std::string& path)
{
    const std::string option = "--config";
    path.clear();
    // A later --config replaces an earlier one. A bare --config as the last argument is passed
    // over without an error.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const bool separate = arguments[i] == option && i + 1 < arguments.size();
        if (!separate && arguments[i].rfind(option + "=", 0) != 0)
            continue;
        path = separate ? arguments[++i] : arguments[i].substr(option.size() + 1);
        if (path.empty())
            return "--config needs the name of a parameters file; '" + arguments[i] + "' gives none";
    }
    return {};
}

std::string AppendParameterSettings(const std::string& path, const CommandLineKeys& keys,
                                    std::vector<std::string>& arguments)
{
    const ParameterRead read = ReadParameterFile(path);
    if (!read.ok())
        return read.error;
    // Gathered apart, so an error on a later line leaves the arguments untouched.
    std::vector<std::string> settings;
    for (const ParameterSetting& setting : read.settings) {
        const std::string where = path + ", line " + std::to_string(setting.line) + ": ";
        const int count = keys.given(setting.key);
        if (count < 0)
            return where + "tessera-run has no option --" + setting.key;
        // Comes before the check for given keys, so a refused key is an error even when the
        // command line sets it too.
        if (const std::string refused = keys.refused ? keys.refused(setting.key) : std::string(); !refused.empty())
            return where + refused;
        if (count > 0 || GivenOtherwise(setting.key, keys))
            continue;
        if (FindParameterKey(setting.key)->isSwitch) {
            if (setting.value == "true")
                settings.push_back("--" + setting.key);
        } else {
            // One argument, so a value such as -5 cannot be taken for an option.
            settings.push_back("--" + setting.key + "=" + setting.value);
        }
    }
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    return {};
}

}  // namespace tessera::cli
