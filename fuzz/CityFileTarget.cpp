#include <cstdio>
#include <cstdlib>
#include <string>

#include "Targets.h"
#include "problem/CityFile.h"

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "city file property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

// Counting and storing agree; stored cities lie on the plane; a table one row too small gives 0
// (and AddressSanitizer sees that it is never written past).
void FuzzCityFile(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tessera::CityFileResult counted = tessera::ReadCityText(text, nullptr);
    Require(counted.count >= 0, "negative count");
    Require(counted.conversionError.empty() || counted.count == 0, "a count together with an error");
    if (!counted.conversionError.empty())
        Require(counted.conversionError.find("is not a valid integer value") != std::string::npos,
                "conversion message");

    // Room for every city the text could hold (each takes at least two characters), and one more.
    tessera::CityTable table(size / 2 + 2, tessera::City{-1, -1});
    const tessera::CityFileResult stored = tessera::ReadCityText(text, &table);
    Require(stored.count == counted.count, "storing count differs from counting count");
    Require(stored.conversionError == counted.conversionError, "storing error differs");
    for (int32_t i = 0; i < stored.count; ++i)
        Require(table[size_t(i)].x >= 0 && table[size_t(i)].x <= 999 && table[size_t(i)].y >= 0 &&
                    table[size_t(i)].y <= 999,
                "stored city off the plane");
    // A read that fails may have stored the cities before the faulty line (the caller drops
    // the table); a read that succeeds stores exactly its cities.
    if (stored.count > 0)
        Require(table[size_t(stored.count)].x == -1 && table[size_t(stored.count)].y == -1,
                "row past the cities written");

    if (counted.count > 1) {
        tessera::CityTable small(static_cast<size_t>(counted.count) - 1);
        Require(tessera::ReadCityText(text, &small).count == 0, "too small a table accepted");
    }
}
