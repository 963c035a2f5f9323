#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "problem/Cities.h"
#include "problem/RegularFile.h"

namespace tessera {

// MaxCities + 1: "more cities than a run takes".
constexpr int32_t CountedCitiesAtMost = 32768;

struct CityFileResult {
    // Cities read; 0 when the file cannot be opened or is invalid.
    int32_t count = 0;
    // Set when a part of a line is not a valid integer: "'%s' is not a valid integer value".
    // The caller shows it in an error box and abandons the operation that asked for the read.
    std::string conversionError;
    // Set when the file is not there, is not a plain file (a folder, a device, a pipe) or
    // cannot be read; the text says so in words, naming the file.
    std::string readError;
    bool failed() const { return count == 0 || !conversionError.empty(); }
};

// Reads a city file. With table null (counting mode) nothing is stored, and the count stops at
// CountedCitiesAtMost: a file of more cities than a run takes gives that count whatever its
// size, and what lies beyond is not read. With a table (storing mode) city k goes into row k;
// at most table->size() cities are stored, and a file holding more than that gives 0.
CityFileResult ReadCityFile(const std::string& path, CityTable* table);
// Why a path cannot be read as a city file, or empty when it can. Checked before opening, so
// a pipe without a writer or an endless device is never opened.
std::string UnreadableFileReason(const std::string& path);
// The same rules applied to text already in memory (the file's bytes).
CityFileResult ReadCityText(const std::string& text, CityTable* table);

// Counts the cities of a city file or of a TSPLIB instance, told apart by content, not by
// the name. An instance that does not read gives its error as readError.
CityFileResult CountFileCities(const std::string& path);

// The tour window's city file: "%4d %4d\n" per city, LF ends.
std::string TourCityFileText(const CityTable& miasta);
// The city editor's file: x, two spaces, y, with the given line end.
std::string EditorCityFileText(const std::vector<City>& cities, const std::string& lineEnd = "\r\n");

}  // namespace tessera
