#include "problem/Format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace tessera {

namespace {

// Numbers are written with a decimal point whatever locale the program runs under: the C
// locale is put in place for this thread while a text is formatted.
class CNumbers {
public:
    CNumbers() : previous_(c_ ? uselocale(c_) : nullptr) {}
    ~CNumbers()
    {
        if (previous_)
            uselocale(previous_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static inline const locale_t c_ = newlocale(LC_ALL_MASK, "C", locale_t(0));
    locale_t previous_;
};

}  // namespace

std::string Format(const char* format, ...)
{
    const CNumbers numbers;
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

std::string LengthText(double length)
{
    if (!std::isfinite(length))
        return Format("%g", length);
    if (length == std::nearbyint(length) && std::fabs(length) < 1e15)
        return Format("%.0f", length);
    std::string text = Format("%.2f", length);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace tessera
