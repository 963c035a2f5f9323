#include "ParameterArguments.h"

#include "problem/ParameterFile.h"

namespace tessera::cli {

std::string ConfigPath(const std::vector<std::string>& arguments)
{
    const std::string option = "--config";
    std::string path;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size())
            path = arguments[++i];
        else if (arguments[i].rfind(option + "=", 0) == 0)
            path = arguments[i].substr(option.size() + 1);
    }
    return path;
}

std::string AppendParameterSettings(const std::string& path, const std::function<int(const std::string&)>& given,
                                    std::vector<std::string>& arguments)
{
    const ParameterRead read = ReadParameterFile(path);
    if (!read.ok())
        return read.error;
    std::vector<std::string> settings;
    for (const ParameterSetting& setting : read.settings) {
        const int count = given(setting.key);
        if (count < 0)
            return path + ", line " + std::to_string(setting.line) + ": tessera-run has no option --" + setting.key;
        if (count > 0)
            continue;
        if (FindParameterKey(setting.key)->isSwitch) {
            if (setting.value == "true")
                settings.push_back("--" + setting.key);
        } else {
            settings.push_back("--" + setting.key + "=" + setting.value);
        }
    }
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    return {};
}

}  // namespace tessera::cli
