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

namespace {

// The length of the UTF-8 sequence starting at `at`, or 0 when the bytes there are none.
size_t Utf8Length(const std::string& text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (size_t next = 1; next < length; ++next)
        if ((static_cast<unsigned char>(text[at + next]) >> 6) != 0x2)
            return 0;
    return length;
}

}  // namespace

std::string Printable(const std::string& text, size_t limit)
{
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        if (at >= limit)
            return shown + "...";
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const size_t length = Utf8Length(text, at);
        if (byte == '\t')
            shown += "\\t";
        else if (byte == '\r')
            shown += "\\r";
        else if (byte == 0)
            shown += "\\0";
        else if (length == 0 || byte < 0x20 || byte == 0x7F)
            shown += Format("\\x%02x", byte);
        else
            shown.append(text, at, length);
        at += length == 0 ? 1 : length;
    }
    return shown;
}

}  // namespace tessera
