#include "problem/Tsplib.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include "problem/Dane.h"
#include "problem/Format.h"
#include "problem/RegularFile.h"

namespace tessera {
namespace {

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        if (pos > start)
            words.push_back(line.substr(start, pos - start));
    }
    return words;
}

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::optional<long long> WholeNumber(const std::string& word)
{
    long long value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Decimal in the C locale whatever the program's locale; infinities and NaN are no number.
std::optional<double> RealNumber(const std::string& word)
{
    double value = 0.0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A UTF-8 byte-order mark, which some editors put before the first keyword.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

size_t AfterByteOrderMark(const std::string& text) { return text.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0; }

// The text cut into lines (LF or CR LF), numbered from 1; a byte-order mark is passed over.
class LineReader {
public:
    LineReader(const std::string& text, const std::string& fileName)
        : text_(text), fileName_(fileName), pos_(AfterByteOrderMark(text))
    {
    }
    bool Next(std::string& line)
    {
        if (pos_ >= text_.size())
            return false;
        const size_t lineFeed = text_.find('\n', pos_);
        const size_t end = lineFeed == std::string::npos ? text_.size() : lineFeed;
        line.assign(text_, pos_, end - pos_);  // reuses the line's room: no allocation per line
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pos_ = end + 1;
        ++number_;
        return true;
    }
    std::string Error(const std::string& what) const { return Format("%s:%d: %s", fileName_.c_str(), number_, what.c_str()); }
    int number() const { return number_; }

private:
    const std::string& text_;
    const std::string& fileName_;
    size_t pos_;
    int number_ = 0;
};

// "KEY: value", "KEY : value" or a bare "KEY" (a section or EOF).
struct HeaderLine {
    std::string key;
    std::string value;
};

bool StartsWithLetter(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && std::isalpha(static_cast<unsigned char>(line[first]));
}

HeaderLine SplitHeader(const std::string& line)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
        return {Trim(line), {}};
    return {Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))};
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The frame both kinds of TSPLIB file share: keyword lines ("KEY: value", or a section's bare
// name whose reader then takes the lines it needs) up to EOF or the end of the text, blank lines
// passed over. A line of numbers where a keyword is due is an error, unless the last keyword
// asked for its numbers to be passed over.
class KeywordParser {
public:
    virtual ~KeywordParser() = default;

protected:
    KeywordParser(const std::string& text, const std::string& fileName) : lines_(text, fileName) {}

    // Hands each keyword line but EOF to Keyword; the first error ends the walk and is returned.
    std::string WalkKeywords()
    {
        std::string line;
        while (lines_.Next(line)) {
            if (IsBlank(line))
                continue;
            if (!StartsWithLetter(line)) {
                if (skippingNumbers_)
                    continue;
                return lines_.Error("expected a keyword");
            }
            skippingNumbers_ = false;
            const HeaderLine header = SplitHeader(line);
            if (header.key == "EOF")
                break;
            if (std::string error = Keyword(header); !error.empty())
                return error;
        }
        return {};
    }

    // One keyword line: an error, or empty.
    virtual std::string Keyword(const HeaderLine& header) = 0;
    // The lines of numbers after this keyword are passed over, up to the next keyword.
    void SkipNumbers() { skippingNumbers_ = true; }

    LineReader lines_;

private:
    bool skippingNumbers_ = false;
};

std::optional<Metric> MetricFromName(const std::string& name)
{
    if (name == "EUC_2D")
        return Metric::Euc2d;
    if (name == "CEIL_2D")
        return Metric::Ceil2d;
    if (name == "ATT")
        return Metric::Att;
    if (name == "GEO")
        return Metric::Geo;
    return std::nullopt;
}

// The reading of one TSP file, one named step per part of the format.
class InstanceParser : KeywordParser {
public:
    InstanceParser(const std::string& text, const std::string& fileName) : KeywordParser(text, fileName) {}

    TsplibRead<TsplibInstance> Parse()
    {
        TsplibRead<TsplibInstance> result;
        result.error = WalkKeywords();
        if (result.ok())
            result.error = Finish();
        if (result.ok())
            result.value = std::move(instance_);
        return result;
    }

private:
    std::string Keyword(const HeaderLine& header) override
    {
        const std::string& key = header.key;
        if (key == "NAME")
            instance_.name = header.value;
        else if (key == "COMMENT")
            AddComment(header.value);
        else if (key == "TYPE")
            return header.value == "TSP" ? std::string() : lines_.Error("not supported: TYPE " + header.value);
        else if (key == "DIMENSION")
            return Dimension(header.value);
        else if (key == "EDGE_WEIGHT_TYPE")
            return WeightType(header.value);
        else if (key == "NODE_COORD_TYPE")
            return header.value == "TWOD_COORDS" ? std::string() : lines_.Error("not supported: NODE_COORD_TYPE " + header.value);
        else if (key == "NODE_COORD_SECTION")
            return NodeSection();
        else if (key == "DISPLAY_DATA_SECTION")
            SkipNumbers();  // a section the program does not use
        else if (key == "EDGE_WEIGHT_SECTION" || key == "FIXED_EDGES_SECTION" || key == "EDGE_DATA_SECTION"
                 || key == "DEPOT_SECTION" || key == "DEMAND_SECTION" || key == "TOUR_SECTION")
            return lines_.Error("not supported: " + key);
        // Other header keys (DISPLAY_DATA_TYPE, EDGE_WEIGHT_FORMAT, CAPACITY...) say nothing
        // that a coordinate instance needs.
        return {};
    }

    // Appended in place: a file of many comment lines reads in time linear in its size.
    void AddComment(const std::string& value)
    {
        if (!instance_.comment.empty())
            instance_.comment += ' ';
        instance_.comment += value;
    }

    std::string Dimension(const std::string& value)
    {
        const std::optional<long long> n = WholeNumber(value);
        if (!n || *n < 2 || *n > MaxEaxCities)
            return lines_.Error(Format("DIMENSION must be a whole number from 2 to %d, not '%s'", MaxEaxCities, value.c_str()));
        if (!instance_.points.empty() && size_t(*n) != instance_.points.size())
            return lines_.Error("DIMENSION given twice");
        dimension_ = int32_t(*n);
        return {};
    }

    std::string WeightType(const std::string& value)
    {
        const std::optional<Metric> metric = MetricFromName(value);
        if (!metric)
            return lines_.Error("not supported: EDGE_WEIGHT_TYPE " + value);
        instance_.metric = *metric;
        hasMetric_ = true;
        return {};
    }

    std::string NodeSection()
    {
        if (dimension_ == 0)
            return lines_.Error("NODE_COORD_SECTION before DIMENSION");
        if (!hasMetric_)
            return lines_.Error("NODE_COORD_SECTION before EDGE_WEIGHT_TYPE");
        if (!instance_.points.empty())
            return lines_.Error("NODE_COORD_SECTION given twice");
        instance_.points.assign(size_t(dimension_), Point{});
        std::vector<uint8_t> seen(size_t(dimension_), 0);
        int32_t count = 0;
        std::string line;
        while (count < dimension_ && lines_.Next(line)) {
            if (IsBlank(line))
                continue;
            if (StartsWithLetter(line))
                break;
            if (std::string error = Node(line, seen); !error.empty())
                return error;
            ++count;
        }
        if (count < dimension_)
            return lines_.Error(Format("NODE_COORD_SECTION ends after %d of %d cities", count, dimension_));
        return {};
    }

    std::string Node(const std::string& line, std::vector<uint8_t>& seen)
    {
        const std::vector<std::string> words = Words(line);
        if (words.size() != 3)
            return lines_.Error("expected: city number, x, y");
        const std::optional<long long> number = WholeNumber(words[0]);
        if (!number || *number < 1 || *number > dimension_)
            return lines_.Error(Format("city number '%s' is not from 1 to %d", Printable(words[0]).c_str(), dimension_));
        if (seen[size_t(*number - 1)])
            return lines_.Error(Format("city %lld given twice", *number));
        const std::optional<double> x = RealNumber(words[1]);
        const std::optional<double> y = RealNumber(words[2]);
        if (!x || !y)
            return lines_.Error("a co-ordinate is not a number");
        if (std::fabs(*x) > MaxTsplibCoordinate || std::fabs(*y) > MaxTsplibCoordinate)
            return lines_.Error("a co-ordinate is beyond 5000000 in size");
        seen[size_t(*number - 1)] = 1;
        instance_.points[size_t(*number - 1)] = Point{*x, *y};
        return {};
    }

    std::string Finish()
    {
        if (instance_.points.empty())
            return lines_.Error("no NODE_COORD_SECTION");
        return {};
    }

    TsplibInstance instance_;
    int32_t dimension_ = 0;
    bool hasMetric_ = false;
};

}  // namespace

TsplibRead<TsplibInstance> ReadTsplibText(const std::string& text, const std::string& fileName)
{
    return InstanceParser(text, fileName).Parse();
}

TsplibRead<TsplibInstance> ReadTsplibFile(const std::string& path)
{
    const FileContent content = ReadRegularFile(path);
    if (!content.ok())
        return {{}, content.error};
    return ReadTsplibText(content.value, path);
}

namespace {

class TourParser : KeywordParser {
public:
    TourParser(const std::string& text, const std::string& fileName) : KeywordParser(text, fileName) {}

    TsplibRead<TsplibTour> Parse()
    {
        TsplibRead<TsplibTour> result;
        result.error = WalkKeywords();
        if (result.ok() && !sectionRead_)
            result.error = lines_.Error("no TOUR_SECTION");
        if (result.ok())
            result.value = std::move(tour_);
        return result;
    }

private:
    std::string Keyword(const HeaderLine& header) override
    {
        if (header.key == "NAME")
            tour_.name = header.value;
        else if (header.key == "TYPE" && header.value != "TOUR")
            return lines_.Error("not supported: TYPE " + header.value);
        else if (header.key == "DIMENSION") {
            const std::optional<long long> n = WholeNumber(header.value);
            if (!n || *n < 2 || *n > MaxEaxCities)
                return lines_.Error(Format("DIMENSION must be a whole number from 2 to %d, not '%s'", MaxEaxCities, header.value.c_str()));
            dimension_ = int32_t(*n);
        } else if (header.key == "TOUR_SECTION")
            return Section();
        return {};
    }

    // City numbers, any number to a line, up to -1.
    std::string Section()
    {
        if (sectionRead_)
            return lines_.Error("TOUR_SECTION given twice");
        const int32_t limit = dimension_ > 0 ? dimension_ : MaxEaxCities;
        std::vector<uint8_t> seen(size_t(limit), 0);
        std::string line;
        while (lines_.Next(line)) {
            for (const std::string& word : Words(line)) {
                const std::optional<long long> city = WholeNumber(word);
                if (city && *city == -1)
                    return Ended();
                if (word == "EOF")
                    return lines_.Error("TOUR_SECTION reaches EOF without its -1: the city numbers must end with -1");
                if (!city || *city < 1 || *city > limit)
                    return lines_.Error(Format("city number '%s' is not from 1 to %d", Printable(word).c_str(), limit));
                if (seen[size_t(*city - 1)])
                    return lines_.Error(Format("city %lld visited twice", *city));
                seen[size_t(*city - 1)] = 1;
                tour_.cities.push_back(int32_t(*city));
            }
        }
        return lines_.Error("TOUR_SECTION does not end with -1");
    }

    std::string Ended()
    {
        sectionRead_ = true;
        const size_t expected = dimension_ > 0 ? size_t(dimension_) : tour_.cities.size();
        if (tour_.cities.size() != expected || expected < 2)
            return lines_.Error(Format("the tour visits %zu cities, not %zu", tour_.cities.size(), expected));
        // Without a DIMENSION the numbers must still be 1..n.
        for (int32_t city : tour_.cities)
            if (size_t(city) > expected)
                return lines_.Error(Format("city number %d is not from 1 to %zu", city, expected));
        return {};
    }

    TsplibTour tour_;
    int32_t dimension_ = 0;
    bool sectionRead_ = false;
};

}  // namespace

TsplibRead<TsplibTour> ReadTsplibTourText(const std::string& text, const std::string& fileName)
{
    return TourParser(text, fileName).Parse();
}

TsplibRead<TsplibTour> ReadTsplibTourFile(const std::string& path)
{
    const FileContent content = ReadRegularFile(path);
    if (!content.ok())
        return {{}, content.error};
    return ReadTsplibTourText(content.value, path);
}

std::string TsplibTourText(const std::string& name, const std::string& comment, const std::vector<int32_t>& tour)
{
    std::string text = "NAME : " + name + "\n";
    if (!comment.empty())
        text += "COMMENT : " + comment + "\n";
    text += Format("TYPE : TOUR\nDIMENSION : %zu\nTOUR_SECTION\n", tour.size());
    for (int32_t city : tour)
        text += Format("%d\n", city);
    return text + "-1\nEOF\n";
}

bool LooksLikeTsplib(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n", AfterByteOrderMark(text));
    return first != std::string::npos && std::isalpha(static_cast<unsigned char>(text[first]));
}

namespace {

// A GEO co-ordinate (degrees.minutes) in decimal degrees, the whole degrees read as the
// instance's distance rule reads them.
double GeoDegrees(double value)
{
    const double degrees = double(int64_t(value));
    return degrees + 5.0 * (value - degrees) / 3.0;
}

// Where a city is drawn before scaling: across and down the page. A GEO point is latitude,
// longitude; it is drawn as a map, east to the right and north up, longitude shortened by the
// cosine of the middle latitude so that a degree each way spans about the same distance.
std::vector<Point> DrawnPoints(const std::vector<Point>& points, Metric metric)
{
    if (metric != Metric::Geo)
        return points;
    double south = GeoDegrees(points[0].x), north = south;
    for (const Point& p : points) {
        south = std::min(south, GeoDegrees(p.x));
        north = std::max(north, GeoDegrees(p.x));
    }
    constexpr double RadiansPerDegree = 3.14159265358979323846 / 180.0;
    const double across = std::cos((south + north) / 2.0 * RadiansPerDegree);
    std::vector<Point> drawn(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        drawn[i] = Point{GeoDegrees(points[i].y) * across, -GeoDegrees(points[i].x)};
    return drawn;
}

}  // namespace

CityTable PlaneCities(const std::vector<Point>& exact, Metric metric)
{
    CityTable cities(exact.size());
    if (exact.empty())
        return cities;
    const std::vector<Point> points = DrawnPoints(exact, metric);
    double minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double span = std::max(maxX - minX, maxY - minY);
    const double scale = span > 0.0 ? double(CoordRange - 1) / span : 0.0;
    for (size_t i = 0; i < points.size(); ++i)
        cities[i] = City{int16_t(std::lround((points[i].x - minX) * scale)), int16_t(std::lround((points[i].y - minY) * scale))};
    return cities;
}

std::string OptimalTourPath(const std::string& instancePath)
{
    const size_t slash = instancePath.find_last_of('/');
    const size_t dot = instancePath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? instancePath.substr(0, dot) : instancePath) + ".opt.tour";
}

TsplibRead<std::vector<int32_t>> OptimalTour(const std::string& instancePath, size_t cities)
{
    const std::string tourPath = OptimalTourPath(instancePath);
    std::error_code error;
    if (!std::filesystem::exists(tourPath, error))
        return {{}, {}};
    TsplibRead<TsplibTour> tour = ReadTsplibTourFile(tourPath);
    if (!tour.ok())
        return {{}, tour.error};
    if (tour.value.cities.size() != cities)
        return {{}, tourPath + ": the tour does not visit the instance's cities"};
    return {std::move(tour.value.cities), {}};
}

TsplibRead<double> OptimalTourLength(const std::string& instancePath, Metric metric, const std::vector<Point>& points)
{
    const TsplibRead<std::vector<int32_t>> tour = OptimalTour(instancePath, points.size());
    if (!tour.ok() || tour.value.empty())
        return {0.0, tour.error};
    return {double(TsplibTourLength(metric, points, tour.value)), {}};
}

int64_t EdgesNotInTour(const std::vector<int32_t>& tour, const std::vector<int32_t>& other)
{
    const size_t n = other.size();
    if (n == 0 || tour.size() != n)
        return int64_t(tour.size());
    // Each city's two neighbours in the other tour, by city number.
    const int32_t largest = *std::max_element(other.begin(), other.end());
    std::vector<std::pair<int32_t, int32_t>> neighbours(size_t(largest) + 1, {-1, -1});
    for (size_t i = 0; i < n; ++i)
        neighbours[size_t(other[i])] = {other[(i + n - 1) % n], other[(i + 1) % n]};
    int64_t missing = 0;
    for (size_t i = 0; i < n; ++i) {
        const int32_t from = tour[i], to = tour[(i + 1) % n];
        const bool known = from >= 0 && from <= largest;
        if (!known || (neighbours[size_t(from)].first != to && neighbours[size_t(from)].second != to))
            ++missing;
    }
    return missing;
}

std::optional<CityTable> CityFileCities(const std::vector<Point>& points)
{
    CityTable cities;
    cities.reserve(points.size());
    for (const Point& p : points) {
        const bool fits = p.x >= 0.0 && p.x <= 999.0 && p.y >= 0.0 && p.y <= 999.0 && p.x == std::floor(p.x)
                          && p.y == std::floor(p.y);
        if (!fits)
            return std::nullopt;
        cities.push_back(City{int16_t(p.x), int16_t(p.y)});
    }
    return cities;
}

}  // namespace tessera
