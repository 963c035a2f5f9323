#pragma once
#include <string>
#include <utility>

namespace tessera {

// Writes the bytes to a temporary file in the target's folder, flushes it to the disk and
// only then renames it over the target, so a failed write never destroys an existing file.
// A target that exists and is not a regular file (a device, a FIFO, a folder) is refused.
// Returns an empty text on success, else "PATH: reason".
std::string WriteFileSafely(const std::string& path, const std::string& bytes);

// The same for a file written piece by piece, so a long file need not be held in memory: the
// pieces go to the temporary file as they come, and Commit puts it in place. A writer dropped
// before Commit removes its temporary file and leaves the target as it was. Every call returns
// an empty text on success, else "PATH: reason"; after a failure the writer only refuses.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string path) : path_(std::move(path)) {}
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    std::string Open();
    std::string Append(const std::string& bytes);
    std::string Commit();

private:
    std::string Fail(int error);

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    unsigned mode_ = 0;  // of the file in place when done
    std::string error_;
};

}  // namespace tessera
