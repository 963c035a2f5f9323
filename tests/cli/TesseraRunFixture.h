#pragma once
// tessera-run started as a user starts it, in a scoped folder of its own for the files it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedFolder.h"

namespace tessera::cli_test {

struct Outcome {
    int status = 0;
    std::string output;  // standard output and standard error
};

class TesseraRun : public ::testing::Test {
protected:
    Outcome Run(const std::string& arguments) const { return Shell(std::string(TESSERA_RUN) + " " + arguments); }
    // A command line of the shell (with its environment settings, or under mpirun).
    static Outcome Shell(const std::string& line)
    {
        Outcome outcome;
        FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            outcome.output.append(buffer, got);
        const int status = ::pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    static std::string Sample(const std::string& name) { return std::string(TESSERA_TSPLIB_DIR) + "/" + name; }

    ::test::ScopedFolder scoped;
    std::filesystem::path folder = scoped.path();
};

inline std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("#", 0) == 0)  // a sweep's settings line
            continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, ','))
            fields.push_back(field);
        if (!line.empty() && line.back() == ',')
            fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace tessera::cli_test
