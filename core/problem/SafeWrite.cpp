#include "problem/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tessera {
namespace {

std::string Failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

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

// New files get the usual permissions (0666 less the umask); mkstemp makes them 0600.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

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
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

std::string SafeFileWriter::Fail(int error)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    error_ = Failure(path_, error);
    return error_;
}

std::string SafeFileWriter::Open()
{
    struct stat existing {};
    const bool exists = ::stat(path_.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return error_ = path_ + ": not a regular file";
    mode_ = exists ? (existing.st_mode & 07777) : NewFileMode();
    std::string pattern = path_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        return Fail(errno);
    temporary_ = name.data();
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
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        return Fail(errno);
    temporary_.clear();
    return {};
}

}  // namespace tessera
