#include "problem/ParameterFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>

#include "problem/Choices.h"
#include "problem/Format.h"
#include "problem/RegularFile.h"
#include "problem/Tsplib.h"

namespace tessera {
namespace {

// Values and lines come from a file that may be anything: shown escaped and cut short.
std::string Quoted(const std::string& text) { return "'" + Printable(text) + "'"; }

std::string NumberText(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : Format("%.17g", value);
}

// A number written with a leading zero (060) is refused, as tessera-run's options refuse it:
// it may have been meant as octal.
bool LeadingZero(const std::string& text)
{
    const size_t first = text.starts_with('-') ? 1 : 0;
    return text.size() > first + 1 && text[first] == '0' && std::isdigit(static_cast<unsigned char>(text[first + 1]));
}

// The whole text must be the number, whatever the locale.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end && !LeadingZero(text);
}

// What a refused number is told besides the range it must be in.
std::string ZeroHint(const std::string& text) { return LeadingZero(text) ? " (write it without leading zeros)" : ""; }

// Rows of the kinds the table is made of; each takes the field it stands for.
ParameterKey Whole(const char* name, int32_t DaneRec::*field, int64_t low, int64_t high)
{
    return {name, false, [field](const DaneRec& d) -> std::optional<std::string> { return std::to_string(d.*field); },
            [field, low, high](const std::string& value, DaneRec& d) -> std::string {
                int64_t number = 0;
                if (!ParseNumber(value, number) || number < low || number > high)
                    return Quoted(value) + Format(" is not a whole number from %lld to %lld", (long long)low, (long long)high) +
                           ZeroHint(value);
                d.*field = int32_t(number);
                return {};
            }};
}

ParameterKey Real(const char* name, double DaneRec::*field, double low, double high, std::string why)
{
    return {name, false, [field](const DaneRec& d) -> std::optional<std::string> { return NumberText(d.*field); },
            [field, low, high, why](const std::string& value, DaneRec& d) -> std::string {
                double number = 0;
                if (!ParseNumber(value, number) || !(number >= low && number <= high))
                    return Quoted(value) + why + ZeroHint(value);
                d.*field = number;
                return {};
            }};
}

ParameterKey Probability(const char* name, double DaneRec::*field)
{
    return Real(name, field, 0.0, 1.0, " is not a probability: give a number from 0 to 1");
}

// A switch of tessera-run; an "off" switch such as no-scaling is the record's flag inverted.
ParameterKey Switch(const char* name, bool DaneRec::*field, bool inverted)
{
    return {name, true,
            [field, inverted](const DaneRec& d) -> std::optional<std::string> {
                return (d.*field != inverted) ? "true" : "false";
            },
            [field, inverted](const std::string& value, DaneRec& d) -> std::string {
                if (value != "true" && value != "false")
                    return Quoted(value) + " is not true or false";
                d.*field = (value == "true") != inverted;
                return {};
            }};
}

// A choice of the named-choice table (Choices.cpp), stored as its number in the field.
template <typename Choice>
ParameterKey Named(const char* name, Choice DaneRec::*field)
{
    return {name, false,
            [name, field](const DaneRec& d) -> std::optional<std::string> {
                const char* text = ChoiceCliName(name, Index(d.*field));
                return text ? std::optional<std::string>(text) : std::nullopt;
            },
            [name, field](const std::string& value, DaneRec& d) -> std::string {
                const int32_t number = ChoiceValue(name, value);
                if (number < 0) {
                    std::string allowed;
                    for (const std::string& n : ChoiceCliNames(name))
                        allowed += (allowed.empty() ? "" : ", ") + n;
                    return Quoted(value) + " is not one of " + allowed;
                }
                d.*field = Choice{number};
                return {};
            }};
}

// A crossover or mutation: its name must be one the representation read before offers.
template <typename Type>
ParameterKey Operator(const char* name, OperatorKind kind, Type DaneRec::*field)
{
    return {name, false,
            [kind, field](const DaneRec& d) -> std::optional<std::string> {
                const OperatorName* op = FindOperator(kind, d.Kodowanie, Index(d.*field));
                return op ? std::optional<std::string>(op->cliName) : std::nullopt;
            },
            [kind, field](const std::string& value, DaneRec& d) -> std::string {
                const OperatorName* op = FindOperator(kind, d.Kodowanie, value);
                if (op == nullptr) {
                    std::string allowed;
                    for (const OperatorName& o : Operators())
                        if (o.kind == kind && Offers(o, d.Kodowanie))
                            allowed += (allowed.empty() ? "" : ", ") + std::string(o.cliName);
                    return Quoted(value) + " does not go with representation " + NameOf(d.Kodowanie).cliName +
                           " (" + allowed + ")";
                }
                d.*field = Type{op->value};
                return {};
            }};
}

ParameterKey Only(Algorithm algorithm, ParameterKey key)
{
    key.onlyFor = algorithm;
    return key;
}

// The classic GA's representation, operators and settings mean nothing to the EAX GA, which
// works on paths with the edge assembly crossover and a selection of its own.
ParameterKey ClassicOnly(ParameterKey key) { return Only(Algorithm::Classic, std::move(key)); }
ParameterKey EaxOnly(ParameterKey key) { return Only(Algorithm::Eax, std::move(key)); }

std::vector<ParameterKey> MakeKeys()
{
    std::vector<ParameterKey> keys;
    keys.push_back({"cities", false,
                    [](const DaneRec& d) -> std::optional<std::string> {
                        if (d.Zrdanych != DataSource::Random)
                            return std::nullopt;
                        return std::to_string(d.Ilemiast);
                    },
                    Whole("cities", &DaneRec::Ilemiast, 2, MaxCities).read});
    keys.push_back({"file", false,
                    [](const DaneRec& d) -> std::optional<std::string> {
                        if (d.Zrdanych != DataSource::File)
                            return std::nullopt;
                        return d.Plikmiast;
                    },
                    [](const std::string& value, DaneRec& d) -> std::string {
                        if (value.empty())
                            return "a file name is needed";
                        d.Zrdanych = DataSource::File;
                        d.Plikmiast = value;
                        return {};
                    }});
    keys.push_back(Whole("individuals", &DaneRec::Ileosobnikow, 2, MaxIndividuals));
    keys.push_back(ClassicOnly({"representation", false,
                    [](const DaneRec& d) -> std::optional<std::string> { return NameOf(d.Kodowanie).cliName; },
                    [](const std::string& value, DaneRec& d) -> std::string {
                        for (const RepresentationName& r : Representations())
                            if (value == r.cliName) {
                                d.Kodowanie = r.value;
                                return {};
                            }
                        return Quoted(value) + " is not one of path, ordinal, rcd";
                    }}));
    keys.push_back(ClassicOnly(Operator("crossover", OperatorKind::Crossover, &DaneRec::Typkrzyz)));
    keys.push_back(ClassicOnly(Probability("crossover-prob", &DaneRec::Prawkrzyz)));
    keys.push_back(ClassicOnly(Operator("mutation", OperatorKind::Mutation, &DaneRec::Typmutacji)));
    keys.push_back(ClassicOnly(Probability("mutation-prob", &DaneRec::Prawmutacji)));
    keys.push_back(ClassicOnly(Switch("variable-mutation", &DaneRec::czyzmiennamutacja, false)));
    keys.push_back(ClassicOnly(Named("fitness", &DaneRec::Typfitness)));
    keys.push_back(ClassicOnly(Switch("no-scaling", &DaneRec::czyscalefitness, true)));
    keys.push_back(ClassicOnly(Named("optimization", &DaneRec::Typoptymal)));
    keys.push_back(ClassicOnly(Named("init", &DaneRec::Inittrasy)));
    keys.push_back(ClassicOnly(Switch("no-selection", &DaneRec::czyselekcja, true)));
    keys.push_back(ClassicOnly(Switch("no-crossover", &DaneRec::czykrzyz, true)));
    keys.push_back(ClassicOnly(Switch("no-mutation", &DaneRec::czymutacja, true)));
    keys.push_back(ClassicOnly(Switch("no-elitism", &DaneRec::czypodmiana, true)));
    keys.push_back(Named("stop", &DaneRec::Warwstrzymania));
    keys.push_back(Whole("generations", &DaneRec::Ilepokolen, 1, INT32_MAX));
    keys.push_back(Whole("without-improvement", &DaneRec::Ilepokolenbezpopr, 1, INT32_MAX));
    keys.push_back(ClassicOnly(Operator("selection", OperatorKind::Selection, &DaneRec::selection)));
    keys.push_back(ClassicOnly(Whole("tournament-size", &DaneRec::tournamentSize, MinTournamentSize, MaxTournamentSize)));
    keys.push_back(ClassicOnly(Real("selection-pressure", &DaneRec::selectionPressure, MinSelectionPressure,
                                    MaxSelectionPressure,
                                    Format(" is not a number from %g to %g", MinSelectionPressure, MaxSelectionPressure))));
    keys.push_back(Named("algorithm", &DaneRec::algorithm));
    keys.push_back(EaxOnly(Whole("children", &DaneRec::eaxChildren, 1, MaxEaxChildren)));
    keys.push_back(EaxOnly(Named("eax-selection", &DaneRec::eaxSelection)));
    // A test series of the windows is tessera-run's trials; a single run leaves the key out.
    keys.push_back({"trials", false,
                    [](const DaneRec& d) -> std::optional<std::string> {
                        if (!d.czytesty)
                            return std::nullopt;
                        return std::to_string(d.Ileprob);
                    },
                    [](const std::string& value, DaneRec& d) -> std::string {
                        const std::string wrong = Whole("trials", &DaneRec::Ileprob, 1, MaxTrials).read(value, d);
                        d.czytesty = wrong.empty();
                        return wrong;
                    }});
    keys.push_back({"seed", false,
                    [](const DaneRec& d) -> std::optional<std::string> {
                        if (!d.fixedSeed)
                            return std::nullopt;
                        return std::to_string(d.seed);
                    },
                    [](const std::string& value, DaneRec& d) -> std::string {
                        uint32_t number = 0;
                        if (!ParseNumber(value, number))
                            return Quoted(value) + " is not a whole number from 0 to 4294967295" + ZeroHint(value);
                        d.fixedSeed = true;
                        d.seed = number;
                        return {};
                    }});
    keys.push_back({"optimum", false,
                    [](const DaneRec& d) -> std::optional<std::string> {
                        if (!(d.bestKnownLength > 0.0))
                            return std::nullopt;
                        return NumberText(d.bestKnownLength);
                    },
                    [](const std::string& value, DaneRec& d) -> std::string {
                        double number = 0;
                        if (!ParseNumber(value, number) || !(number > 0.0) || !(number <= MaxOptimum))
                            return Quoted(value) + Format(" is not a length above 0 and up to %g", MaxOptimum) +
                                   ZeroHint(value);
                        d.bestKnownLength = number;
                        return {};
                    }});
    return keys;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string ShellWord(const std::string& text)
{
    const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                                "0123456789_./:=+-,%@") == std::string::npos;
    if (plain)
        return text;
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ResolvedPath(const std::string& value, const std::string& folder)
{
    const std::filesystem::path path(value);
    if (value.empty() || path.is_absolute() || folder.empty())
        return value;
    return (std::filesystem::path(folder) / path).lexically_normal().string();
}

}  // namespace

const std::vector<ParameterKey>& ParameterKeys()
{
    static const std::vector<ParameterKey> keys = MakeKeys();
    return keys;
}

const ParameterKey* FindParameterKey(const std::string& name)
{
    for (const ParameterKey& key : ParameterKeys())
        if (key.name == name)
            return &key;
    return nullptr;
}

ParameterRead ReadParameterText(const std::string& text, const std::string& name, const std::string& folder)
{
    ParameterRead read;
    const auto fail = [&](int line, const std::string& why) {
        read.error = Format("%s, line %d: %s", name.c_str(), line, why.c_str());
        return read;
    };
    std::map<std::string, size_t> seen;
    // Some editors begin a UTF-8 file with a byte-order mark; it is no part of the first key.
    size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (int line = 1; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string content = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (content.empty() || content[0] == '#')
            continue;
        const size_t equals = content.find('=');
        if (equals == std::string::npos)
            return fail(line, Quoted(content) + " is not key = value");
        ParameterSetting setting{line, Trimmed(content.substr(0, equals)), Trimmed(content.substr(equals + 1))};
        if (FindParameterKey(setting.key) == nullptr)
            return fail(line, "unknown key " + Quoted(setting.key));
        if (const auto earlier = seen.find(setting.key); earlier != seen.end())
            return fail(line, Quoted(setting.key) + Format(" is given twice (also on line %d)", read.settings[earlier->second].line));
        if (setting.key == "file")
            setting.value = ResolvedPath(setting.value, folder);
        seen[setting.key] = read.settings.size();
        read.settings.push_back(std::move(setting));
    }
    // In the table's order, so an operator is read after the representation it must go with.
    for (const ParameterKey& key : ParameterKeys()) {
        const auto found = seen.find(key.name);
        if (found == seen.end())
            continue;
        const ParameterSetting& setting = read.settings[found->second];
        if (const std::string wrong = key.read(setting.value, read.dane); !wrong.empty())
            return fail(setting.line, key.name + " = " + wrong);
    }
    if (!seen.contains("stop"))
        read.dane.Warwstrzymania = DefaultStop(read.dane.algorithm);
    return read;
}

ParameterRead ReadParameterFile(const std::string& path)
{
    const FileContent content = ReadRegularFile(path);
    if (!content.ok()) {
        ParameterRead read;
        read.error = content.error;
        return read;
    }
    return ReadParameterText(content.value, path, std::filesystem::path(path).parent_path().string());
}

std::string ParameterFileText(const DaneRec& dane)
{
    std::string text =
        "# Tessera run parameters: one key = value a line, the keys being tessera-run's long options.\n"
        "# tessera-run --config FILE runs this run; options on its command line override these lines.\n";
    for (const ParameterKey& key : ParameterKeys())
        if (const std::optional<std::string> value = key.write(dane))
            text += key.name + " = " + *value + "\n";
    return text;
}

std::vector<std::string> CommandLineArguments(const DaneRec& dane)
{
    DaneRec defaults;
    defaults.Warwstrzymania = DefaultStop(dane.algorithm);
    std::vector<std::string> arguments;
    for (const ParameterKey& key : ParameterKeys()) {
        if (key.onlyFor && *key.onlyFor != dane.algorithm)
            continue;
        const std::optional<std::string> value = key.write(dane);
        if (!value || value == key.write(defaults))
            continue;
        if (!key.isSwitch)
            arguments.push_back("--" + key.name + " " + ShellWord(*value));
        else if (*value == "true")
            arguments.push_back("--" + key.name);
    }
    return arguments;
}

std::string CommandLineText(const DaneRec& dane)
{
    std::string line = "tessera-run";
    for (const std::string& argument : CommandLineArguments(dane))
        line += " " + argument;
    return line;
}

}  // namespace tessera
