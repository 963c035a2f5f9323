#include "problem/CityFile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "problem/Format.h"
#include "problem/Tsplib.h"

namespace tessera {
namespace {

constexpr size_t MaxPiece = 81;

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin]))
        ++begin;
    while (end > begin && IsTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// A CR LF pair reads as one line feed; any other CR stays and makes the file invalid.
std::string TranslateLineEnds(const std::string& raw)
{
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        text.push_back(raw[i]);
    }
    return text;
}

bool HasOnlyAllowedCharacters(const std::string& text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == ' ' || c == '\n'))
            return false;
    return true;
}

// A decimal 32-bit integer, as the conversion of a part expects it.
bool ToInt32(const std::string& part, int32_t& value)
{
    if (part.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (part[0] == '-' || part[0] == '+') {
        negative = part[0] == '-';
        i = 1;
    }
    if (i == part.size())
        return false;
    int64_t number = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9')
            return false;
        number = number * 10 + (part[i] - '0');
        if (number > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number < INT32_MIN || number > INT32_MAX)
        return false;
    value = int32_t(number);
    return true;
}

enum class PieceOutcome { Skip, City, Invalid, ConversionError };

PieceOutcome ParsePiece(const std::string& piece, int32_t& x, int32_t& y, std::string& error)
{
    const std::string line = Trim(piece);
    const size_t space = line.find(' ');
    const std::string a = space == std::string::npos ? std::string() : Trim(line.substr(0, space));
    const std::string b = space == std::string::npos ? line : Trim(line.substr(space + 1));
    if (a.empty() && b.empty())
        return PieceOutcome::Skip;
    if (a.empty() || b.empty())
        return PieceOutcome::Invalid;
    for (const std::string* part : {&a, &b}) {
        if (!ToInt32(*part, part == &a ? x : y)) {
            error = Format("'%s' is not a valid integer value", part->c_str());
            return PieceOutcome::ConversionError;
        }
    }
    if (x > 999 || y > 999)
        return PieceOutcome::Invalid;
    return PieceOutcome::City;
}

}  // namespace

CityFileResult ReadCityText(const std::string& raw, CityTable* table)
{
    CityFileResult result;
    const std::string text = TranslateLineEnds(raw);
    if (!HasOnlyAllowedCharacters(text))
        return result;
    int32_t count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lineFeed = text.find('\n', pos);
        const size_t lineEnd = lineFeed == std::string::npos ? text.size() : lineFeed + 1;
        const size_t length = std::min(lineEnd - pos, MaxPiece);
        const std::string piece = text.substr(pos, length);
        pos += length;
        int32_t x = 0;
        int32_t y = 0;
        switch (ParsePiece(piece, x, y, result.conversionError)) {
        case PieceOutcome::Skip:
            continue;
        case PieceOutcome::Invalid:
            return result;
        case PieceOutcome::ConversionError:
            return result;
        case PieceOutcome::City:
            break;
        }
        if (table != nullptr) {
            if (size_t(count) >= table->size())
                return result;
            (*table)[size_t(count)] = City{int16_t(x), int16_t(y)};
        }
        ++count;
    }
    result.count = count;
    return result;
}

CityFileResult ReadCityFile(const std::string& path, CityTable* table)
{
    // A device or FIFO is refused unopened (ReadRegularFile): reading one could block.
    const TsplibRead<std::string> content = ReadRegularFile(path);
    if (!content.ok())
        return {};
    return ReadCityText(content.value, table);
}

std::string TourCityFileText(const CityTable& miasta)
{
    std::string text;
    text.reserve(miasta.size() * 10);
    for (const City& city : miasta)
        text += Format("%4d %4d\n", city.x, city.y);
    return text;
}

std::string EditorCityFileText(const std::vector<City>& cities, const std::string& lineEnd)
{
    std::string text;
    for (const City& city : cities)
        text += Format("%d  %d", city.x, city.y) + lineEnd;
    return text;
}

std::string ReplaceExtension(const std::string& path, const std::string& extension)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + extension;
    return path.substr(0, dot) + extension;
}

}  // namespace tessera
