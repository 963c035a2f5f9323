#include "problem/CityFile.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "problem/Dane.h"
#include "problem/Format.h"
#include "problem/Tsplib.h"

namespace tessera {
namespace {

constexpr size_t MaxPiece = 81;
static_assert(CountedCitiesAtMost == MaxCities + 1);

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

// The characters of a city file as the format sees them: a CR LF pair reads as one line feed;
// any other CR stays and makes the file invalid. Reads from a stream one character at a time,
// so nothing grows with the size of the file.
class CharacterSource {
public:
    // At most `bytes` bytes are read (all of them when negative).
    explicit CharacterSource(std::streambuf& in, std::streamoff bytes = -1) : in_(in), left_(bytes) {}
    static constexpr int End = std::char_traits<char>::eof();
    int Next()
    {
        const int c = Take();
        if (c == '\r' && left_ != 0 && in_.sgetc() == '\n')
            return Take();
        return c;
    }

private:
    int Take()
    {
        if (left_ == 0)
            return End;
        if (left_ > 0)
            --left_;
        return in_.sbumpc();
    }

    std::streambuf& in_;
    std::streamoff left_;
};

bool IsAllowed(int c) { return (c >= '0' && c <= '9') || c == ' ' || c == '\n'; }

// Stops at the first character the format forbids; looks at the first `bytes` bytes (all when
// negative).
bool HasOnlyAllowedCharacters(std::streambuf& in, std::streamoff bytes)
{
    CharacterSource source(in, bytes);
    for (int c = source.Next(); c != CharacterSource::End; c = source.Next())
        if (!IsAllowed(c))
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

// Reads pieces of a checked text: each up to the next line feed (included), at most
// MaxPiece characters.
CityFileResult ReadPieces(std::streambuf& in, CityTable* table)
{
    CityFileResult result;
    CharacterSource source(in);
    int32_t count = 0;
    std::string piece;
    int c = source.Next();
    while (c != CharacterSource::End) {
        piece.clear();
        while (c != CharacterSource::End && piece.size() < MaxPiece) {
            piece.push_back(char(c));
            c = source.Next();
            if (piece.back() == '\n')
                break;
        }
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
        if (table == nullptr && count == CountedCitiesAtMost)
            break;
    }
    result.count = count;
    return result;
}

// The whole text is checked for forbidden characters before a city is taken. A count that stops
// early needs only the part it read checked: the file is refused for its size either way.
CityFileResult ReadCities(std::istream& in, CityTable* table)
{
    std::streamoff checked = -1;
    CityFileResult result;
    if (table == nullptr) {
        result = ReadPieces(*in.rdbuf(), nullptr);
        if (result.count == CountedCitiesAtMost)
            checked = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        in.clear();
        if (!in.seekg(0))
            return {};
    }
    if (!HasOnlyAllowedCharacters(*in.rdbuf(), checked))
        return {};
    if (table == nullptr)
        return result;
    in.clear();
    if (!in.seekg(0))
        return {};
    return ReadPieces(*in.rdbuf(), table);
}

}  // namespace

CityFileResult ReadCityText(const std::string& text, CityTable* table)
{
    std::istringstream in(text);
    return ReadCities(in, table);
}

std::string UnreadableFileReason(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return Format("The file %s cannot be read: %s.", path.c_str(), std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return Format("%s is a folder, not a city file.", path.c_str());
    // A device or a pipe may never end, or never answer: only plain files are read.
    if (!S_ISREG(status.st_mode))
        return Format("%s is not a regular file and cannot be read as a city file.", path.c_str());
    if (::access(path.c_str(), R_OK) != 0)
        return Format("The file %s cannot be read: %s.", path.c_str(), std::strerror(errno));
    return {};
}

CityFileResult ReadCityFile(const std::string& path, CityTable* table)
{
    CityFileResult result;
    result.readError = UnreadableFileReason(path);
    if (!result.readError.empty())
        return result;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.readError = Format("The file %s cannot be read.", path.c_str());
        return result;
    }
    result = ReadCities(file, table);
    if (file.bad()) {
        result = {};
        result.readError = Format("The file %s cannot be read: the read failed.", path.c_str());
    }
    return result;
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

CityFileResult CountFileCities(const std::string& path)
{
    const FileContent content = ReadRegularFile(path);
    if (!content.ok()) {
        // A file not there, or no plain file, is named in the city reader's own words. One too
        // large to hold is counted as it streams by when it is a city file; otherwise the
        // reason it was not read names it.
        CityFileResult streamed = ReadCityFile(path, nullptr);
        if (streamed.count == 0 && streamed.readError.empty() && streamed.conversionError.empty())
            streamed.readError = content.error;
        return streamed;
    }
    if (!LooksLikeTsplib(content.value))
        return ReadCityText(content.value, nullptr);
    const TsplibRead<TsplibInstance> read = ReadTsplibText(content.value, path);
    CityFileResult result;
    if (read.ok())
        result.count = int32_t(read.value.points.size());
    else
        result.readError = read.error;
    return result;
}

}  // namespace tessera
