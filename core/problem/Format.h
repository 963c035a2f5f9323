#pragma once
#include <string>

namespace tessera {

// printf-style formatting into a std::string: the one place texts with formats are built.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tessera
