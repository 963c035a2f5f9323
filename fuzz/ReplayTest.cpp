// Replays the fuzzers' corpus through the same targets, so what they found stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Targets.h"

namespace {

void Replay(const char* folder, void (*target)(const uint8_t*, size_t))
{
    const std::filesystem::path dir = std::filesystem::path(TESSERA_CORPUS_DIR) / folder;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus in " << dir;
}

TEST(FuzzCorpus, CityFileInputsKeepTheReaderProperties)
{
    Replay("city_file", FuzzCityFile);
}

TEST(FuzzCorpus, TsplibInputsKeepTheReaderProperties)
{
    Replay("tsplib", FuzzTsplib);
}

TEST(FuzzCorpus, FormNumberInputsKeepTheValueRules)
{
    Replay("form_numbers", FuzzFormNumbers);
}

}  // namespace
