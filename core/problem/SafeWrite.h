#pragma once
#include <string>
#include <utility>

namespace tessera {

// Writes all of bytes to an open file, going on after interrupted writes; false on a failure
// (errno says which).
bool WriteAll(int fd, const std::string& bytes);

// Writes the bytes to a temporary file in the target's folder, flushes it to the disk and
// only then renames it over the target, so a failed write never destroys an existing file.
// A target that exists and is not a regular file (a device, a FIFO, a folder) is refused. A
// symbolic link is written through: the file it points to is replaced, the link stays.
// Returns an empty text on success, else "PATH: reason".
std::string WriteFileSafely(const std::string& path, const std::string& bytes);

// The file a path names once symbolic links at its end are followed (the path itself when it
// is no link); a link to a file not made yet gives where that file would go.
std::string LinkTarget(const std::string& path);

// The same for a file written piece by piece, so a long file need not be held in memory: the
// pieces go to the temporary file as they come, and Commit puts it in place. A writer dropped
// before Commit removes its temporary file and leaves the target as it was. Every call returns
// an empty text on success, else "PATH: reason"; after a failure the writer only refuses.
// The temporary file has a short name of its own (see TemporaryPattern), so any name the
// folder takes can be written.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string path) : path_(std::move(path)) {}
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    std::string Open();
    std::string Append(const std::string& bytes);
    std::string Commit();
    // The path as given, for messages.
    const std::string& Path() const { return path_; }

private:
    std::string Fail(int error);
    void RemoveTemporary();

    std::string path_;
    std::string target_;  // path_ with its links followed
    std::string temporary_;
    int cleanupSlot_ = -1;
    int fd_ = -1;
    unsigned mode_ = 0;  // of the file in place when done
    std::string error_;
};

// The name pattern (for mkstemp) of this program's temporary files in a folder ("" or ending in
// "/"): ".tessera-HOST-PID-XXXXXX", so a file left by a process that was killed outright can be
// told from one still being written.
std::string TemporaryPattern(const std::string& folder);
// Removes the temporary files of that pattern in the folder whose process, on this machine, has
// ended; files of other machines, of running processes and of any other name stay. Returns how
// many it removed.
int RemoveStaleTemporaries(const std::string& folder);

// Files that must not outlive the program if a signal ends it: temporary files and locks.
// Registered names are removed by the handler that RemoveFilesOnSignals installs. Returns a
// slot for Forget, or -1 when the name cannot be kept (too long, or too many at once).
int RemoveOnSignal(const std::string& path);
void Forget(int slot);
// Removes every registered file; safe to call from a signal handler.
void RemoveRegisteredFiles();
// SIGINT, SIGTERM and SIGHUP remove the registered files, then end the program as the signal
// would have.
void RemoveFilesOnSignals();

}  // namespace tessera
