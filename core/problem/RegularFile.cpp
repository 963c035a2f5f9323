#include "problem/RegularFile.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace tessera {
namespace {

constexpr long long MaxFileBytes = 64LL * 1024 * 1024;

}  // namespace

FileContent ReadRegularFile(const std::string& path)
{
    FileContent result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.error = path + ": cannot be opened";
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = path + ": not a regular file";
        return result;
    }
    if (info.st_size > MaxFileBytes) {
        result.error = path + ": larger than 64 MB";
        return result;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.error = path + ": cannot be opened";
        return result;
    }
    // Read in one piece of the size the file has, growing only if it grew meanwhile.
    result.value.resize(size_t(info.st_size));
    file.read(result.value.data(), std::streamsize(result.value.size()));
    result.value.resize(size_t(file.gcount()));
    if (!file.bad() && file.gcount() == info.st_size)
        result.value.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad() || static_cast<long long>(result.value.size()) > MaxFileBytes)
        result.error = path + (file.bad() ? ": cannot be read" : ": larger than 64 MB");
    return result;
}

}  // namespace tessera
