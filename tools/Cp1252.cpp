/*
 * Turns Windows-1252 text into UTF-8 byte by byte: a lookup gives the code point, which is then
 * encoded in one to three bytes.
 */
#include "tools/Cp1252.h"

#include <cstdio>

namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 where the code page has none.
const unsigned kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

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
        // The euro sign, byte 0x80, has code point 0x20AC and comes out as E2 82 AC; a cp of
        // 0x10000 or more would not fit these three bytes.
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(const std::string &text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (unsigned char c : text) {
        unsigned cp = Cp1252CodePoint(c);
        // A NUL byte also has code point 0 but is a real character, so it is kept; 0x81 becomes
        // the four characters \x81.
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
