#include "tools/Options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

const char *KobaSimUsage() {
    return "usage: koba-sim run SCENARIO [--timeline FILE] [--until SECONDS] [--dt SECONDS]\n"
           "                    [--seed N] [--root DIR] [--save FILE] [--hud-dir DIR]\n"
           "                    [--hud-size WxH] [--telemetry FILE.csv] [--quiet]\n"
           "                    [--progress SECONDS]\n"
           "       koba-sim --help | --version\n"
           "\n"
           "Plays SCENARIO in the stand-in simulator and prints the transcript on standard output.\n"
           "  --timeline FILE       events to play (one 'TIME COMMAND ARGS...' a line)\n"
           "  --until SECONDS       simulated time to run (default 60; 0 makes no step)\n"
           "  --dt SECONDS          real time of one step (default 0.05)\n"
           "  --seed N              seed of the simulator's random numbers (default 1)\n"
           "  --root DIR            simulator root folder (default: the build's root copy)\n"
           "  --save FILE           save the scenario at the end of the run\n"
           "  --hud-dir DIR         write the focus vessel's HUD as SVG, at most once a second\n"
           "  --hud-size WxH        HUD size in pixels (default 1024x768)\n"
           "  --telemetry FILE.csv  one row per simulated second and vessel\n"
           "  --quiet               no transcript\n"
           "  --progress SECONDS    wall time between progress lines on stderr (default: the\n"
           "                        first after 3 s, then every second; 0: after every step)\n"
           "A SCENARIO without a folder is looked up in ROOT/Scenarios and ROOT/Scenarios/KOBA.\n"
           "Exit status: 0 run completed, 1 the run stopped at a timeline event that could not\n"
           "be carried out, 2 bad argument, scenario or timeline (nothing else is written).\n";
}

bool ParseStrictDouble(const std::string &text, double &value) {
    // [+-]digits[.digits][(e|E)[+-]digits], at least one digit before the exponent.
    size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) i++;
    size_t digits = 0;
    while (i < n && isdigit((unsigned char)text[i])) { i++; digits++; }
    if (i < n && text[i] == '.') {
        i++;
        while (i < n && isdigit((unsigned char)text[i])) { i++; digits++; }
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        i++;
        if (i < n && (text[i] == '+' || text[i] == '-')) i++;
        size_t expDigits = 0;
        while (i < n && isdigit((unsigned char)text[i])) { i++; expDigits++; }
        if (expDigits == 0) return false;
    }
    if (i != n) return false;
    errno = 0;
    double v = strtod(text.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseStrictInt(const std::string &text, long long &value) {
    size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) i++;
    if (i == n) return false;
    for (size_t k = i; k < n; k++)
        if (!isdigit((unsigned char)text[k])) return false;
    if (n - i > 10) return false;  // beyond any int
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (v < INT_MIN || v > INT_MAX) return false;
    value = v;
    return true;
}

namespace {

std::string Quote(const std::string &s) { return "'" + s + "'"; }

bool ParseHudSize(const std::string &text, int &w, int &h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    if (ws.empty() || hs.empty() || !isdigit((unsigned char)ws[0]) || !isdigit((unsigned char)hs[0]))
        return false;
    if (!ParseStrictInt(ws, a) || !ParseStrictInt(hs, b)) return false;
    // A HUD smaller than a few characters or larger than any screen is a typo.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = (int)a;
    h = (int)b;
    return true;
}

}  // namespace

std::string ParseKobaSimOptions(int argc, const char *const *argv, KobaSimOptions &out) {
    out = KobaSimOptions();
    if (argc < 2) return "expected a command: run SCENARIO, --help or --version";
    std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        if (argc > 2) return std::string("--help: expected no further argument, got ") + Quote(argv[2]);
        out.mode = KobaSimOptions::MODE_HELP;
        return "";
    }
    if (first == "--version") {
        if (argc > 2) return std::string("--version: expected no further argument, got ") + Quote(argv[2]);
        out.mode = KobaSimOptions::MODE_VERSION;
        return "";
    }
    if (first != "run") return "expected a command: run SCENARIO, --help or --version; got " + Quote(first);
    out.mode = KobaSimOptions::MODE_RUN;

    bool seen[12] = {};
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            static const char *const names[] = {"--timeline", "--until", "--dt",        "--seed",
                                                "--root",     "--save",  "--hud-dir",   "--hud-size",
                                                "--telemetry", "--quiet", "--help",     "--progress"};
            int which = -1;
            for (int k = 0; k < 12; k++)
                if (a == names[k]) which = k;
            if (which < 0) return "expected an option of run, got " + Quote(a) + " (see --help)";
            if (which == 10) return "--help: expected as the only argument";
            if (seen[which]) return a + ": expected once, given twice";
            seen[which] = true;
            if (which == 9) {
                out.quiet = true;
                continue;
            }
            if (i + 1 >= argc) return a + ": expected a value";
            std::string v = argv[++i];
            switch (which) {
            case 0: out.timeline = v; break;
            case 1:
                if (!ParseStrictDouble(v, out.until) || out.until < 0)
                    return "--until: expected a number of seconds, 0 or more, got " + Quote(v);
                break;
            case 2:
                if (!ParseStrictDouble(v, out.dt) || !(out.dt > 0))
                    return "--dt: expected a number of seconds above 0, got " + Quote(v);
                break;
            case 3: {
                long long s = 0;
                if (!ParseStrictInt(v, s) || s < 0)
                    return "--seed: expected a whole number, 0 or more, got " + Quote(v);
                out.seed = (uint32_t)s;
                break;
            }
            case 4: out.root = v; break;
            case 5: out.save = v; break;
            case 6: out.hudDir = v; break;
            case 7:
                if (!ParseHudSize(v, out.hudWidth, out.hudHeight))
                    return "--hud-size: expected WIDTHxHEIGHT in pixels (16 to 16384), got " + Quote(v);
                break;
            case 8: out.telemetry = v; break;
            case 11:
                if (!ParseStrictDouble(v, out.progressInterval) || out.progressInterval < 0)
                    return "--progress: expected a number of wall seconds, 0 or more, got " + Quote(v);
                break;
            }
            if (v.empty()) return a + ": expected a value, got an empty one";
            continue;
        }
        if (!out.scenario.empty()) return "expected one SCENARIO, got a second one: " + Quote(a);
        if (a.empty()) return "expected a SCENARIO, got an empty name";
        out.scenario = a;
    }
    if (out.scenario.empty()) return "run: expected a SCENARIO";
    return "";
}

std::string AbsoluteAgainst(const std::string &dir, const std::string &path) {
    if (path.empty()) return path;
    fs::path p(path);
    if (p.is_absolute()) return p.lexically_normal().string();
    return (fs::path(dir) / p).lexically_normal().string();
}

namespace {

bool IsFile(const fs::path &p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The entry of dir whose name equals name regardless of case, or "".
fs::path FindNoCase(const fs::path &dir, const std::string &name) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return fs::path();
    std::vector<std::string> hits;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string entry = it->path().filename().string();
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) hits.push_back(entry);
    }
    if (hits.empty()) return fs::path();
    // Deterministic when several names differ only by case.
    std::string best = hits[0];
    for (const std::string &h : hits)
        if (h < best) best = h;
    return dir / best;
}

}  // namespace

std::string FindScenario(const std::string &typed, const std::string &root, const std::string &cwd) {
    if (typed.empty()) return "";
#if defined(_WIN32)
    bool hasFolder = typed.find_first_of("/\\") != std::string::npos;
#else
    bool hasFolder = typed.find('/') != std::string::npos;
#endif
    std::vector<std::string> names = {typed};
    if (fs::path(typed).extension() != ".scn") names.push_back(typed + ".scn");
    if (!hasFolder) {
        const fs::path dirs[] = {fs::path(root) / "Scenarios", fs::path(root) / "Scenarios" / "KOBA"};
        for (const fs::path &d : dirs)
            for (const std::string &n : names)
                if (IsFile(d / n)) return (d / n).string();
        for (const fs::path &d : dirs)
            for (const std::string &n : names) {
                fs::path p = FindNoCase(d, n);
                if (!p.empty() && IsFile(p)) return p.string();
            }
    }
    for (const std::string &n : names) {
        std::string p = AbsoluteAgainst(cwd, n);
        if (IsFile(p)) return p;
    }
    return "";
}
