// The transcript: its lines, where they go, and the lines held back while an
// input box callback runs.
#include "sim/WorldState.h"

#include <cstring>

#include "sim/Cp1252.h"

namespace sim {

namespace {

std::function<void(const std::string &)> g_sink;
FILE *g_transcriptFile = nullptr;
bool g_hold = false;
std::function<void(bool, const std::string &)> g_vesselHook;
std::vector<std::string> g_held;

void WriteLine(const std::string &line) {
    if (g_sink) {
        g_sink(line);
        return;
    }
    FILE *f = g_transcriptFile ? g_transcriptFile : stdout;
    fwrite(line.data(), 1, line.size(), f);
    fputc('\n', f);
    fflush(f);
}

}  // namespace

void SetTranscriptSink(std::function<void(const std::string &line)> sink) { g_sink = std::move(sink); }
void SetTranscriptFile(FILE *file) { g_transcriptFile = file; }

namespace {

void AppendEscaped(std::string &out, unsigned char c) {
    char buf[5];
    snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
}

bool IsControl(unsigned cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }

enum class From { Module, World };  // Windows-1252 / UTF-8

// The one escaping of transcript text: the result is UTF-8 without control
// characters (written \xNN, byte by byte), so that one event is one line and
// nothing reaches a terminal as an escape sequence. A module's text is
// converted from Windows-1252 (an undefined byte written \xNN); a byte of a
// world's text that is no UTF-8 is written \xNN. quote escapes '"' and '\'.
void AppendText(std::string &out, const std::string &text, From from, bool quote) {
    for (size_t i = 0; i < text.size();) {
        // Printable ASCII is itself in both code pages: a run of it is copied
        // as it is.
        size_t plain = i;
        while (plain < text.size()) {
            const unsigned char p = (unsigned char)text[plain];
            if (p < 0x20 || p > 0x7E || (quote && (p == '"' || p == '\\'))) break;
            ++plain;
        }
        if (plain > i) {
            out.append(text, i, plain - i);
            i = plain;
            continue;
        }
        const unsigned char c = (unsigned char)text[i];
        unsigned cp = 0;
        size_t n = 1;
        if (from == From::Module)
            cp = Cp1252CodePoint(c);
        else
            n = Utf8SequenceAt(text, i, &cp);
        if (quote && (c == '"' || c == '\\')) {
            out += '\\';
            out += (char)c;
        } else if (n == 0 || (from == From::Module && c != 0 && cp == 0)) {
            AppendEscaped(out, c);  // no UTF-8, or undefined in the code page
            n = 1;
        } else if (IsControl(cp)) {
            for (size_t k = 0; k < n; k++) AppendEscaped(out, (unsigned char)text[i + k]);
        } else if (from == From::Module) {
            AppendUtf8(out, cp);
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
}

}  // namespace

void Transcript(const char *kind, const std::string &rest) {
    // The lines of a step share its time: formatted once (the bits compared,
    // so that -0 and 0 keep their own stamps).
    static double stampOf = 0;
    static char stamp[40] = "";
    const double t = W().stampTime;
    if (!stamp[0] || memcmp(&t, &stampOf, sizeof t) != 0) {
        snprintf(stamp, sizeof stamp, "[%10.2f] ", t);
        stampOf = t;
    }
    std::string line = stamp;
    line.reserve(line.size() + 16 + rest.size());
    // Every line passes here: a text that no caller escaped (the world's own
    // messages) is checked once more, so the line stays one line of UTF-8.
    AppendText(line, kind, From::World, false);
    if (!rest.empty()) {
        line += ' ';
        AppendText(line, rest, From::World, false);
    }
    if (g_hold)
        g_held.push_back(line);
    else
        WriteLine(line);
}

void HoldTranscript(bool hold) { g_hold = hold; }

bool TranscriptHeld() { return g_hold; }

std::vector<std::string> TakeHeldTranscript() {
    std::vector<std::string> held;
    held.swap(g_held);
    return held;
}

void WriteTranscriptLine(const std::string &line) { WriteLine(line); }

std::string TranscriptName(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    AppendText(out, text, From::Module, true);
    return out;
}

std::string TerminalText(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    AppendText(out, text, From::World, false);
    return out;
}

std::string TranscriptPath(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    AppendText(out, text, From::World, true);
    return out;
}

std::string TranscriptWords(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    AppendText(out, text, From::Module, false);
    return out;
}

void SetVesselLineHook(std::function<void(bool created, const std::string &name)> hook) {
    g_vesselHook = std::move(hook);
}

void VesselLine(bool created, const std::string &name, const std::string &className) {
    // TranscriptName(name), and for a new vessel " " and TranscriptWords(className).
    std::string rest;
    rest.reserve(name.size() + (created ? 1 + className.size() : 0) + 8);
    AppendText(rest, name, From::Module, true);
    if (created) {
        rest += ' ';
        AppendText(rest, className, From::Module, false);
    }
    Transcript(created ? "create" : "delete", rest);
    if (g_vesselHook) g_vesselHook(created, name);
}

std::string QuoteText(const std::string &s) { return "\"" + TranscriptName(s) + "\""; }

}  // namespace sim
