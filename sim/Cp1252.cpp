/*
 * Converts text between Windows-1252 and UTF-8 one character at a time, with the Unicode code
 * point as the middle step. Outward, a byte becomes a code point and is then encoded; inward, a
 * sequence is decoded and checked, then searched for in the same 0x80..0x9F table. Bad input never
 * stops a conversion, and no state is kept between calls.
 */
#include "sim/Cp1252.h"

#include <cstdio>

namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 where the code page has none.
const unsigned kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of code point cp, 0 when the code page has none.
unsigned char Cp1252Byte(unsigned cp) {
    // Code point 0 also returns 0, the "none" value, so a caller has to look at cp to tell the two
    // apart.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return (unsigned char)cp;
    for (unsigned i = 0; i < 32; i++)
        if (kCp1252High[i] == cp && cp != 0) return (unsigned char)(0x80 + i);
    return 0;
}

}  // namespace

unsigned Cp1252CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return byte;  // ASCII, and 0xA0..0xFF are Latin-1
}

void AppendUtf8(std::string &out, unsigned cp) {
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        // Three bytes hold 16 bits: 0x20AC becomes E2 82 AC.
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

size_t Utf8SequenceAt(const std::string &text, size_t i, unsigned *cp) {
    const unsigned char c = (unsigned char)text[i];
    size_t n;
    unsigned v, min;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2, v = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, v = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, v = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Needs i within the text, or the unsigned subtraction is meaningless.
    if (text.size() - i < n) return 0;
    for (size_t k = 1; k < n; k++) {
        const unsigned char b = (unsigned char)text[i + k];
        if ((b & 0xC0) != 0x80) return 0;
        v = (v << 6) | (b & 0x3F);
    }
    // min catches overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return n;
}

std::string Cp1252ToUtf8(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (unsigned char c : text) {
        unsigned cp = Cp1252CodePoint(c);
        // A NUL byte has code point 0 by right and passes through unescaped.
        if (c != 0 && cp == 0) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            AppendUtf8(out, cp);
        }
    }
    return out;
}

std::string Utf8ToCp1252(const std::string &text, bool *exact) {
    std::string out;
    out.reserve(text.size());
    bool all = true;
    for (size_t i = 0; i < text.size();) {
        unsigned cp = 0;
        const size_t n = Utf8SequenceAt(text, i, &cp);
        unsigned char b = n ? Cp1252Byte(cp) : 0;
        if (b == 0 && (n == 0 || cp != 0)) {
            b = '?';
            all = false;
        }
        out += (char)b;
        // A malformed byte is skipped alone, so a final E2 82 gives two question marks.
        i += n ? n : 1;
    }
    if (exact) *exact = all;
    return out;
}
