#pragma once
#include <string>

namespace tessera {

// Writes the bytes to a temporary file in the target's folder, flushes it to the disk and
// only then renames it over the target, so a failed write never destroys an existing file.
// A target that exists and is not a regular file (a device, a FIFO, a folder) is refused.
// Returns an empty text on success, else "PATH: reason".
std::string WriteFileSafely(const std::string& path, const std::string& bytes);

}  // namespace tessera
