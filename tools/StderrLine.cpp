#include "tools/StderrLine.h"

#include <cstdio>
#include <cstring>

#include "sim/World.h"

namespace {

// A quoted name or line longer than this is cut, and so is a whole line:
// a refusal quoting a 10 MB name stays one short line.
const size_t kMostQuoted = 200;   // bytes between two quotes
const size_t kMostLine = 1000;    // bytes of the whole text: its start and its end are kept

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The first n bytes of s, or fewer, so as not to end inside a character.
size_t Boundary(const std::string &s, size_t n) {
    while (n > 0 && n < s.size() && IsContinuation((unsigned char)s[n])) n--;
    return n;
}

std::string Cut(const std::string &text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('\'', i);
        if (open == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        size_t close = text.find('\'', open + 1);
        if (close == std::string::npos) close = text.size();
        out.append(text, i, open + 1 - i);
        const std::string quoted = text.substr(open + 1, close - open - 1);
        out += quoted.size() > kMostQuoted ? quoted.substr(0, Boundary(quoted, kMostQuoted)) + "..." : quoted;
        if (close < text.size()) out += '\'';
        i = close + 1;
    }
    if (out.size() <= kMostLine) return out;
    const size_t head = Boundary(out, kMostLine * 2 / 3);
    size_t tail = out.size() - kMostLine / 3;
    while (tail < out.size() && IsContinuation((unsigned char)out[tail])) tail++;
    return out.substr(0, head) + "..." + out.substr(tail);
}

// Characters a terminal shows as nothing, which would hide what a line
// says: the byte-order mark, zero-width and direction marks, as \xNN bytes.
std::string ShowInvisible(const std::string &text) {
    static const char *const kInvisible[] = {
        "\xEF\xBB\xBF",                                                   // U+FEFF
        "\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D", "\xE2\x80\x8E", "\xE2\x80\x8F",  // U+200B-U+200F
        "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",  // U+202A-U+202E
        "\xE2\x81\xA0", "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9",  // U+2060, U+2066-U+2069
    };
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool hidden = false;
        for (const char *seq : kInvisible)
            if (text.compare(i, 3, seq) == 0) {
                char hex[16];
                snprintf(hex, sizeof hex, "\\x%02X\\x%02X\\x%02X", (unsigned char)seq[0], (unsigned char)seq[1],
                         (unsigned char)seq[2]);
                out += hex;
                i += 3;
                hidden = true;
                break;
            }
        if (!hidden) out += text[i++];
    }
    return out;
}

}  // namespace

std::string StderrText(const std::string &text) { return ShowInvisible(sim::TerminalText(Cut(text))); }

void SayLine(const std::string &text) {
    const std::string line = "koba-sim: " + StderrText(text) + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
}
