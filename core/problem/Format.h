#pragma once
#include <string>

namespace tessera {

// printf-style formatting into a std::string: the one place texts with formats are built.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A tour's length as the windows show it: a whole length (every TSPLIB metric but the plane's)
// with all its digits, any other to two decimals without trailing zeros ("7045.24", "18.5").
std::string LengthText(double length);

// A text from a file as a message can show it: control bytes, NUL among them, and bytes that
// are no UTF-8 as escapes (\t, \0, \x1b...), cut after `limit` bytes with "..." so a binary
// file gives one short line.
std::string Printable(const std::string& text, size_t limit = 80);

}  // namespace tessera
