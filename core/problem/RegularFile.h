#pragma once
#include <string>

namespace tessera {

// The whole content of a file, or why it could not be had: "FILE: what".
struct FileContent {
    std::string value;
    std::string error;
    bool ok() const { return error.empty(); }
};

// The whole content of a regular file of at most 64 MB. Devices, FIFOs and folders are refused
// before they are opened, so a read can neither block nor run without end.
FileContent ReadRegularFile(const std::string& path);

}  // namespace tessera
