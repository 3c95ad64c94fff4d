/*
 * Builds text with printf formats and repairs or shortens UTF-8, without calling the platform.
 * Both repair functions walk the bytes with the same sequence test, copying what is valid and
 * differing in what they put in place of a bad byte. Shortening counts characters by their first
 * bytes, so it needs text that is already valid.
 */
#include "Text.h"

#include "Figures.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace moviehost {

namespace {

// Length of the valid UTF-8 sequence at `p` (of `n` bytes), or 0.
size_t SequenceLength(const unsigned char* p, size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t length;
    uint32_t min, value;
    // C0 and C1 could only begin overlong forms, and F5 and above lie beyond U+10FFFF, so they are
    // refused as first bytes.
    if (c >= 0xC2 && c <= 0xDF) length = 2, min = 0x80, value = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) length = 3, min = 0x800, value = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) length = 4, min = 0x10000, value = c & 0x07;
    else return 0;
    if (n < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        value = value << 6 | (p[i] & 0x3F);
    }
    // The lead byte alone does not rule out overlong forms: E0 80 AF decodes to 0x2F, below the
    // 0x800 a three-byte form must reach, and gives 0.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    // vsnprintf returns the length without the terminator, so 1023 characters still fit here and
    // 1024 take the second pass.
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, n);
    std::string big(n + 1, '\0');
    // The first pass has used up the arguments, so they are started again.
    va_start(args, format);
    std::vsnprintf(&big[0], big.size(), format, args);
    va_end(args);
    big.resize(n);
    return big;
}

std::string Seconds(double s) { return Figure(s, FigureKind::kSeconds); }

std::string ValidUtf8(const std::string& text, const char* replacement)
{
    std::string out;
    out.reserve(text.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t left = text.size();
    while (left) {
        const size_t n = SequenceLength(p, left);
        if (n) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
            left -= n;
        } else {
            out += replacement;
            // Moves on by a single byte, so a valid character after a broken sequence is kept: E2
            // 82 41 gives two replacements and then "A".
            ++p;
            --left;
        }
    }
    return out;
}

std::string Utf8FromBytes(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t left = bytes.size();
    while (left) {
        const size_t n = SequenceLength(p, left);
        if (n) {
            out.append(reinterpret_cast<const char*>(p), n);
        } else {
            // Reached only by bytes from 0x80 up, since ASCII is valid by itself; the two bytes
            // made here are the UTF-8 of that number: E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | p[0] >> 6);
            out += static_cast<char>(0x80 | (p[0] & 0x3F));
        }
        p += n ? n : 1;
        left -= n ? n : 1;
    }
    return out;
}

std::string Excerpt(const std::string& text, size_t maxChars)
{
    // the offsets at which characters start (the text is valid UTF-8 here)
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= maxChars || maxChars < 8) return text;
    // A third goes to the start and the rest to the end: with 20 allowed, 5 + 3 dots + 12. Limits
    // under 8 return the text whole.
    const size_t head = (maxChars - 3) / 3, tail = maxChars - 3 - head;
    return text.substr(0, starts[head]) + "..." + text.substr(starts[starts.size() - tail]);
}

}  // namespace moviehost
