#include "problem/SafeWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace tessera {
namespace {

std::string Failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// New files get the usual permissions (0666 less the umask); mkstemp makes them 0600.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1);
}

// The registered names, each in a slot that a signal handler reads without a lock: a name is
// complete before its slot is marked used, and the mark goes before the name changes.
struct CleanupSlot {
    std::atomic<bool> used{false};
    char name[PATH_MAX];
};
constexpr int CleanupSlots = 64;
CleanupSlot cleanupSlots[CleanupSlots];
std::mutex cleanupMutex;

void RemoveAndRaise(int signal)
{
    RemoveRegisteredFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

constexpr std::string_view TemporaryPrefix = ".tessera-";

// This machine's name as the temporary files carry it: letters, digits, dots and dashes, at
// most 64 of them.
std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "host";
    std::string host(name);
    host.resize(std::min<size_t>(host.size(), 64));
    for (char& c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    return host;
}

// The process that made a temporary file of this machine, or 0 when the name is no such file.
pid_t TemporaryOwner(const std::string& name, const std::string& host)
{
    const std::string start = std::string(TemporaryPrefix) + host + "-";
    // The start, the process number, a dash and mkstemp's six characters.
    if (name.rfind(start, 0) != 0 || name.size() < start.size() + 8 || name[name.size() - 7] != '-')
        return 0;
    const std::string number = name.substr(start.size(), name.size() - 7 - start.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    for (size_t at = name.size() - 6; at < name.size(); ++at)
        if (!std::isalnum(static_cast<unsigned char>(name[at])))
            return 0;
    return pid_t(std::stol(number));
}

}  // namespace

std::string TemporaryPattern(const std::string& folder)
{
    return folder + std::string(TemporaryPrefix) + HostName() + "-" + std::to_string(::getpid()) + "-XXXXXX";
}

int RemoveStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return 0;
    const std::string host = HostName();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name, host);
        // No such process: the one that made the file ended without removing it (SIGKILL).
        if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH && ::unlink((folder + entry->d_name).c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::string LinkTarget(const std::string& path)
{
    std::string target = path;
    // As many links as the system itself follows; a loop ends with the last one read.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            break;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size() - 1);
        if (length <= 0)
            break;
        const std::string next(buffer.data(), size_t(length));
        target = next.front() == '/' ? next : FolderOf(target) + next;
    }
    return target;
}

int RemoveOnSignal(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    const std::lock_guard lock(cleanupMutex);
    for (int slot = 0; slot < CleanupSlots; ++slot) {
        CleanupSlot& s = cleanupSlots[slot];
        if (!s.used.load()) {
            std::memcpy(s.name, path.c_str(), path.size() + 1);
            s.used.store(true);
            return slot;
        }
    }
    return -1;
}

void Forget(int slot)
{
    if (slot < 0 || slot >= CleanupSlots)
        return;
    const std::lock_guard lock(cleanupMutex);
    cleanupSlots[slot].used.store(false);
}

void RemoveRegisteredFiles()
{
    for (CleanupSlot& slot : cleanupSlots)
        if (slot.used.load())
            ::unlink(slot.name);
}

void RemoveFilesOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

std::string WriteFileSafely(const std::string& path, const std::string& bytes)
{
    SafeFileWriter writer(path);
    if (std::string error = writer.Open(); !error.empty())
        return error;
    if (std::string error = writer.Append(bytes); !error.empty())
        return error;
    return writer.Commit();
}

SafeFileWriter::~SafeFileWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
    RemoveTemporary();
}

void SafeFileWriter::RemoveTemporary()
{
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    Forget(cleanupSlot_);
    cleanupSlot_ = -1;
}

std::string SafeFileWriter::Fail(int error)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    RemoveTemporary();
    error_ = Failure(path_, error);
    return error_;
}

std::string SafeFileWriter::Open()
{
    target_ = LinkTarget(path_);
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return error_ = path_ + ": not a regular file";
    mode_ = exists ? (existing.st_mode & 07777) : NewFileMode();
    std::string name = TemporaryPattern(FolderOf(target_));
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        return Fail(errno);
    temporary_ = name;
    cleanupSlot_ = RemoveOnSignal(temporary_);
    return {};
}

std::string SafeFileWriter::Append(const std::string& bytes)
{
    if (fd_ < 0)
        return error_.empty() ? path_ + ": not open" : error_;
    return WriteAll(fd_, bytes) ? std::string() : Fail(errno);
}

std::string SafeFileWriter::Commit()
{
    if (fd_ < 0)
        return error_.empty() ? path_ + ": not open" : error_;
    if (::fsync(fd_) != 0 || ::fchmod(fd_, mode_) != 0)
        return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return Fail(errno);
    temporary_.clear();
    Forget(cleanupSlot_);
    cleanupSlot_ = -1;
    return {};
}

}  // namespace tessera
