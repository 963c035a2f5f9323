#include "problem/Format.h"

#include <cstdarg>
#include <cstdio>

namespace tessera {

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(size > 0 ? size_t(size) : 0, '\0');
    if (size > 0)
        std::vsnprintf(text.data(), size_t(size) + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace tessera
