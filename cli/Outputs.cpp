#include "Outputs.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "problem/Format.h"
#include "problem/SafeWrite.h"

namespace tessera::cli {
namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a path stands for on the disk: the device and file number of an existing file (through
// links), or the real folder and the name of one not made yet.
std::string Identity(const std::string& path)
{
    const std::string target = LinkTarget(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return Format("file %llu:%llu", (unsigned long long)info.st_dev, (unsigned long long)info.st_ino);
    char real[PATH_MAX];
    const std::string folder = ::realpath(FolderOf(target).c_str(), real) != nullptr ? std::string(real) : FolderOf(target);
    return "name " + folder + "/" + NameOf(target);
}

// The name itself is one the file system takes (not too long, no character it refuses): a file
// not there yet is made under it and removed at once, so the run does not end in a name refused
// when its results are put in place.
std::string UncreatableName(const std::string& target)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? std::string() : Format("cannot be made: %s", std::strerror(errno));
    ::close(fd);
    ::unlink(target.c_str());
    return {};
}

// A file can be made in the folder the output goes to; tried by making one and removing it.
std::string Unwritable(const std::string& path)
{
    const std::string target = LinkTarget(path);
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return "not a regular file";
    std::string probe = TemporaryPattern(FolderOf(target));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return Format("cannot be written: %s", std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return UncreatableName(target);
}

std::string LockPath(const std::string& target)
{
    const std::string name = NameOf(target);
    if (name.size() + 5 <= NAME_MAX)
        return target + ".lock";
    return FolderOf(target) + Format(".tessera-%016zx.lock", std::hash<std::string>{}(name));
}

std::string Holder(int fd)
{
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    const std::string pid = got > 0 ? std::string(text, size_t(got)) : std::string();
    return pid.empty() ? std::string("another tessera-run") : "tessera-run process " + pid;
}

}  // namespace

std::string CheckOutputs(const std::vector<OutputFile>& outputs, const std::vector<std::string>& inputs)
{
    for (size_t o = 0; o < outputs.size(); ++o) {
        const OutputFile& out = outputs[o];
        if (out.path.empty())
            continue;
        if (const std::string problem = Unwritable(out.path); !problem.empty())
            return out.option + " " + out.path + ": " + problem;
        const std::string identity = Identity(out.path);
        for (const std::string& input : inputs)
            if (!input.empty() && Identity(input) == identity)
                return out.option + " " + out.path + " is the input file " + input + "; it would be overwritten";
        for (size_t other = 0; other < o; ++other)
            if (!outputs[other].path.empty() && Identity(outputs[other].path) == identity)
                return out.option + " " + out.path + " is the file of " + outputs[other].option + " too; give each output a file of its own";
    }
    return {};
}

OutputLocks::~OutputLocks()
{
    for (const Held& h : held_) {
        ::unlink(h.lockPath.c_str());
        ::close(h.fd);
        Forget(h.cleanupSlot);
    }
}

std::string OutputLocks::Take(const std::string& path)
{
    const std::string lockPath = LockPath(LinkTarget(path));
    // The holder removes its lock file as it ends; a file opened just before that is tried again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return Format("%s: its lock %s cannot be made: %s", path.c_str(), lockPath.c_str(), std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const std::string holder = Holder(fd);
            ::close(fd);
            return Format("%s is being written by %s (lock %s); wait for it to end or choose another file", path.c_str(),
                          holder.c_str(), lockPath.c_str());
        }
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) != 0 || ::stat(lockPath.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
            locked.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid());
        const ssize_t written = ::ftruncate(fd, 0) != 0 ? -1 : ::pwrite(fd, pid.data(), pid.size(), 0);
        if (written != ssize_t(pid.size())) {
            // The lock is this process's (locked and still under its name): it goes, not left empty.
            const int error = written < 0 ? errno : ENOSPC;
            ::unlink(lockPath.c_str());
            ::close(fd);
            return Format("%s: its lock %s cannot be written: %s", path.c_str(), lockPath.c_str(), std::strerror(error));
        }
        held_.push_back({fd, lockPath, RemoveOnSignal(lockPath)});
        // Under the lock no run of ours writes there; what a killed one left is taken away.
        RemoveStaleTemporaries(FolderOf(LinkTarget(path)));
        return {};
    }
    return Format("%s: its lock %s keeps changing hands", path.c_str(), lockPath.c_str());
}

}  // namespace tessera::cli
