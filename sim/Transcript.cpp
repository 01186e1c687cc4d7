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

void Transcript(const char *kind, const std::string &rest) {
    char stamp[40];
    snprintf(stamp, sizeof stamp, "[%10.2f] ", W().stampTime);
    std::string line = stamp;
    line += kind;
    if (!rest.empty()) {
        line += ' ';
        line += rest;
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

std::string QuoteText(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace sim
