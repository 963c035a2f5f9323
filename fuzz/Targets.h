#pragma once
#include <cstddef>
#include <cstdint>

// Fuzz targets: each feeds one input to the code under test and aborts when a property that
// must hold for every input does not. libFuzzer drives them; the test suite replays the corpus.
void FuzzCityFile(const uint8_t* data, size_t size);
void FuzzFormNumbers(const uint8_t* data, size_t size);
void FuzzTsplib(const uint8_t* data, size_t size);
