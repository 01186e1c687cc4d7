// The transcript: its lines, where they go, and the lines held back while an
// input box callback runs.
#include "sim/WorldState.h"

namespace sim {

namespace {

std::function<void(const std::string &)> g_sink;
FILE *g_transcriptFile = nullptr;
bool g_hold = false;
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

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

// Every line passes here: a control byte that no caller escaped (in a class
// name, a sound call's text, ...) is written \xNN, so that one event is one
// line and nothing reaches a terminal as an escape sequence.
void Transcript(const char *kind, const std::string &rest) {
    char stamp[40];
    snprintf(stamp, sizeof stamp, "[%10.2f] ", W().stampTime);
    std::string line = stamp;
    for (const char *k = kind; *k; ++k) {
        if (IsControl((unsigned char)*k))
            AppendEscaped(line, (unsigned char)*k);
        else
            line += *k;
    }
    if (!rest.empty()) {
        line += ' ';
        for (unsigned char c : rest) {
            if (IsControl(c))
                AppendEscaped(line, c);
            else
                line += (char)c;
        }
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

std::string TranscriptName(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (IsControl(c)) {
            AppendEscaped(out, c);
        } else {
            out += (char)c;
        }
    }
    return out;
}

std::string QuoteText(const std::string &s) { return "\"" + TranscriptName(s) + "\""; }

}  // namespace sim
