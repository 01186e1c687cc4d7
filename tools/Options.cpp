/*
 * Turns the koba-sim command line into a KobaSimOptions and the names on it into paths.
 * ParseKobaSimOptions picks the command, matches each argument against the kOptions table, hands
 * values to TakeValue with its strict number parsers, and last checks which options may stand
 * together. Errors come back as a sentence for the user, with the empty string for success, and
 * parsing opens no file. The path functions are a separate step: FindRootFile searches the disk
 * for an input, while OutputPath only computes where an output goes. Both take the current folder
 * as an argument instead of asking the system for it.
 */
#include "tools/Options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <vector>

#include "tools/RootFiles.h"
#include "tools/Utf8Path.h"

namespace fs = std::filesystem;

// Stands in when OutputPath is given an empty output folder.
const char kDefaultOutDir[] = "out";

// Defaults, limits and search folders are written out here as plain text, so a change to
// kDefaultOutDir, to a range check in TakeValue or to the order in FindRootFile has to be repeated
// here by hand.
const char *KobaSimUsage() {
    return "usage: koba-sim run SCENARIO [--timeline FILE | --no-timeline] [--until SECONDS]\n"
           "                    [--dt SECONDS] [--seed N] [--root DIR] [--out DIR] [--save FILE]\n"
           "                    [--hud-dir DIR] [--hud-size WxH] [--hud-format svg|png|both]\n"
           "                    [--telemetry FILE.csv] [-q | --quiet] [--progress SECONDS]\n"
           "                    [--plain-unknown]\n"
           "                    [--report FILE.html]\n"
           "       koba-sim serve SCENARIO [--timeline FILE | --no-timeline] [--start-now] [--port N]\n"
           "                    [--listen ADDR] [--record FILE [--force]] [--out DIR] [--seed N]\n"
           "                    [--dt SECONDS] [--root DIR] [--hud-size WxH]\n"
           "       koba-sim list [--root DIR]\n"
           "       koba-sim --help | --version\n"
           "\n"
           "run plays SCENARIO in the stand-in simulator and prints the transcript on standard output.\n"
           "  --timeline FILE       events to play (one 'TIME COMMAND ARGS...' a line), a path or a\n"
           "                        name found like a scenario (default: the scenario's own NAME.tml)\n"
           "  --no-timeline         play no timeline, not even the scenario's own\n"
           "  --until SECONDS       simulated time to run (default: the timeline's end, else 60;\n"
           "                        0 makes no step)\n"
           "  --dt SECONDS          real time of one step (default 0.05)\n"
           "  --seed N              seed of the simulator's random numbers, 0 to 2147483647\n"
           "                        (default 1)\n"
           "  --root DIR            simulator root folder (default: the build's root copy)\n"
           "  --out DIR             folder of every relative output path (default: out)\n"
           "  --save FILE           save the scenario at the end of the run\n"
           "  --hud-dir DIR         write the focus vessel's HUD whenever it changes, at most once a second\n"
           "  --hud-size WxH        HUD size in pixels (default 1024x768)\n"
           "  --hud-format F        svg (default), png or both; png needs rsvg-convert\n"
           "  --telemetry FILE.csv  one row per simulated second and vessel\n"
           "  -q, --quiet           no transcript\n"
           "  --plain-unknown       play ships whose class the root lacks as plain vessels\n"
           "  --progress SECONDS    wall time between progress lines on stderr (default: the\n"
           "                        first after 3 s, then every second; 0: after every step)\n"
           "A SCENARIO without a folder is looked up in ROOT/Scenarios and ROOT/Scenarios/KOBA;\n"
           "'KOBA/Shelter on the Moon' is found under ROOT/Scenarios. '-' reads a scenario or\n"
           "timeline from standard input; '--save -' and '--telemetry -' write to standard\n"
           "output (with -q). Options take their value as '--until 5' or '--until=5'.\n"
           "  --report FILE.html    one self-contained page of the run: HUD, story and plot\n"
           "serve plays SCENARIO live for a web page at http://127.0.0.1:PORT/ (Ctrl-C ends it);\n"
           "its own timeline plays as in run (--timeline, --no-timeline), the page's commands join it,\n"
           "the clock starts when the first page connects, and the page's saves go into the output folder:\n"
           "  --start-now           the clock starts at once, before any page connects\n"
           "  --port N              the page's port (default 8642; 0: any free one)\n"
           "  --listen ADDR         the address to listen on (default 127.0.0.1)\n"
           "  --record FILE         the session as a timeline that run plays back\n"
           "  --force               --record may replace a file that is there\n"
           "list prints the scenarios of the root with their descriptions, one a line.\n"
           "Exit status: 0 run completed, 1 the run stopped at a timeline event that could not\n"
           "be carried out, 2 bad argument, scenario or timeline (nothing else is written).\n";
}

// Checks the whole text against the grammar first and only then calls strtod, which by itself
// would also take leading spaces, hexadecimal, "inf" and "nan", and would stop quietly at trailing
// letters. value is written only on success.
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
    // The digits on both sides of the point count together, so "5." and ".5" pass while "." and
    // "+" alone do not.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        i++;
        if (i < n && (text[i] == '+' || text[i] == '-')) i++;
        size_t expDigits = 0;
        while (i < n && isdigit((unsigned char)text[i])) { i++; expDigits++; }
        // An exponent mark needs digits after it: "1e3" passes, "1e" and "1e+" do not.
        if (expDigits == 0) return false;
    }
    if (i != n) return false;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would refuse a good number. A text such as "1e999" has the right form and is refused only
    // here.
    errno = 0;
    double v = strtod(text.c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Takes an optional sign and decimal digits, nothing else, and keeps the result within int
// although value is wider, so callers may cast it to int. value is left alone on failure.
bool ParseStrictInt(const std::string &text, long long &value) {
    size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) i++;
    if (i == n) return false;
    for (size_t k = i; k < n; k++)
        if (!isdigit((unsigned char)text[k])) return false;
    // Ten digits are as many as 2147483647 has, and any ten fit a long long, so strtoll cannot
    // overflow. Leading zeros count as digits too. The range test below then catches ten-digit
    // numbers such as 2147483648.
    if (n - i > 10) return false;  // beyond any int
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (v < INT_MIN || v > INT_MAX) return false;
    value = v;
    return true;
}

namespace {

std::string Quote(const std::string &s) { return "'" + s + "'"; }

// Splits at the first x of either case: "1024x768" gives "1024" and "768". In "10x20x30" the
// second part is "20x30", which the integer parser refuses. w and h are set only when both parts
// are good.
bool ParseHudSize(const std::string &text, int &w, int &h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    // The first character must be a digit because ParseStrictInt would accept a sign, as in
    // "+1024x768".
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

namespace {

// Each value is the index of its row in kOptions, so both lists must keep the same order; a new
// option goes at the same place in both, before OPT_COUNT, which sizes the table and the seen
// array.
enum OptionId {
    OPT_TIMELINE, OPT_NO_TIMELINE, OPT_UNTIL, OPT_DT, OPT_SEED, OPT_ROOT, OPT_OUT, OPT_SAVE, OPT_HUD_DIR,
    OPT_HUD_SIZE, OPT_HUD_FORMAT, OPT_TELEMETRY, OPT_QUIET, OPT_PROGRESS, OPT_PLAIN_UNKNOWN, OPT_HELP,
    OPT_REPORT, OPT_PORT, OPT_LISTEN, OPT_RECORD, OPT_FORCE, OPT_START_NOW, OPT_COUNT
};

struct OptionEntry {
    const char *name;
    const char *shortName;  // or null
    bool takesValue;
    bool ofList;  // also an option of list
    // Rows that leave this out belong to run alone. list does not look at it; it goes by ofList.
    const char *of = "r";  // the commands it belongs to: r run, s serve
};

// A row left out would still compile: the array would end in an entry with a null name, which the
// lookup loop would then compare with. A row in the wrong place would store its value under
// another option's id.
const OptionEntry kOptions[OPT_COUNT] = {
    {"--timeline", nullptr, true, false, "rs"}, {"--no-timeline", nullptr, false, false, "rs"},
    {"--until", nullptr, true, false},    {"--dt", nullptr, true, false, "rs"},
    {"--seed", nullptr, true, false, "rs"}, {"--root", nullptr, true, true, "rs"},
    {"--out", nullptr, true, false, "rs"}, {"--save", nullptr, true, false},
    {"--hud-dir", nullptr, true, false},  {"--hud-size", nullptr, true, false, "rs"},
    {"--hud-format", nullptr, true, false}, {"--telemetry", nullptr, true, false},
    {"--quiet", "-q", false, false},      {"--progress", nullptr, true, false},
    {"--plain-unknown", nullptr, false, false, "rs"},
    {"--help", "-h", false, true, "rs"},
    {"--report", nullptr, true, false},   {"--port", nullptr, true, false, "s"},
    {"--listen", nullptr, true, false, "s"}, {"--record", nullptr, true, false, "s"},
    {"--force", nullptr, false, false, "s"},
    {"--start-now", nullptr, false, false, "s"},
};

// The value of an option that takes one; "" when it is valid.
std::string TakeValue(OptionId which, const std::string &name, const std::string &v, KobaSimOptions &out) {
    // An empty value is refused for every option here, so an empty string in the stored text
    // fields can mean that the option was not given.
    if (v.empty()) return name + ": expected a value, got an empty one";
    switch (which) {
    case OPT_TIMELINE: out.timeline = v; break;
    case OPT_UNTIL:
        // The parser stores into out before the sign is tested, so out is not to be used once an
        // error has been returned. The same holds for --dt and --progress.
        if (!ParseStrictDouble(v, out.until) || out.until < 0)
            return "--until: expected a number of seconds, 0 or more, got " + Quote(v);
        // Recorded apart from the number, since 0 is a valid time to run and cannot mean that none
        // was given.
        out.untilGiven = true;
        break;
    case OPT_DT:
        if (!ParseStrictDouble(v, out.dt) || !(out.dt > 0))
            return "--dt: expected a number of seconds above 0, got " + Quote(v);
        break;
    case OPT_SEED: {
        long long s = 0;
        if (!ParseStrictInt(v, s) || s < 0) {
            // Only chooses the wording. A text of digits alone that failed, such as 2147483648,
            // gets the note about the limit; "-1" and "1.5" do not.
            bool digits = v.find_first_not_of("0123456789") == std::string::npos;
            return "--seed: expected a whole number from 0 to 2147483647, got " + Quote(v) +
                   (digits ? " (above the limit)" : "");
        }
        out.seed = (uint32_t)s;
        break;
    }
    case OPT_ROOT: out.root = v; break;
    case OPT_OUT: out.outDir = v; break;
    case OPT_SAVE: out.save = v; break;
    case OPT_HUD_DIR: out.hudDir = v; break;
    case OPT_HUD_SIZE:
        if (!ParseHudSize(v, out.hudWidth, out.hudHeight))
            return "--hud-size: expected WIDTHxHEIGHT in pixels (16 to 16384), got " + Quote(v);
        break;
    case OPT_HUD_FORMAT:
        if (v != "svg" && v != "png" && v != "both") return "--hud-format: expected svg, png or both, got " + Quote(v);
        out.hudFormat = v;
        break;
    case OPT_TELEMETRY: out.telemetry = v; break;
    case OPT_PROGRESS:
        if (!ParseStrictDouble(v, out.progressInterval) || out.progressInterval < 0)
            return "--progress: expected a number of wall seconds, 0 or more, got " + Quote(v);
        break;
    case OPT_REPORT: out.report = v; break;
    case OPT_PORT: {
        long long port = 0;
        if (!ParseStrictInt(v, port) || port < 0 || port > 65535)
            return "--port: expected a port number from 0 (any free one) to 65535, got " + Quote(v);
        out.port = (int)port;
        break;
    }
    case OPT_LISTEN: out.listen = v; break;
    case OPT_RECORD: out.record = v; break;
    // Options without a value do not get here, because the caller asks takesValue first.
    default: break;
    }
    return "";
}

}  // namespace

// Returns the first error met from left to right, or "" when out is complete. out is reset first,
// so nothing is left from an earlier call, but after an error it may be partly filled.
std::string ParseKobaSimOptions(int argc, const char *const *argv, KobaSimOptions &out) {
    out = KobaSimOptions();
    if (argc < 2) return "expected a command: run SCENARIO, serve SCENARIO, list, --help or --version";
    std::string first = argv[1];
    // --help and --version in first place are commands of their own and must stand alone; --help
    // after a command is handled in the loop below.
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
    if (first != "run" && first != "serve" && first != "list")
        return "expected a command: run SCENARIO, serve SCENARIO, list, --help or --version; got " + Quote(first);
    const bool list = first == "list";
    const bool serve = first == "serve";
    out.mode = list ? KobaSimOptions::MODE_LIST : serve ? KobaSimOptions::MODE_SERVE : KobaSimOptions::MODE_RUN;

    bool seen[OPT_COUNT] = {};
    bool help = false;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        // An option is two dashes with something after them, or one dash and one character. "-"
        // alone is therefore a scenario name, for standard input, and so are "--" and longer words
        // with one dash such as "-abc"; "-5" is an option, and an unknown one.
        const bool isOption = (a.size() > 2 && a[0] == '-' && a[1] == '-') || (a.size() == 2 && a[0] == '-' && a[1] != '-');
        if (isOption) {
            // --name=value as well as --name value.
            std::string name = a, value;
            bool inlineValue = false;
            // Only the first equals sign splits, so "--out=a=b" gives the value "a=b".
            size_t eq = a.find('=');
            if (a[1] == '-' && eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
            int which = -1;
            for (int k = 0; k < OPT_COUNT; k++)
                if (name == kOptions[k].name || (kOptions[k].shortName && name == kOptions[k].shortName)) which = k;
            // An option of another command is refused just like an unknown one: --port after run
            // and --save after serve both end here.
            if (which < 0 || (list && !kOptions[which].ofList) || (!list && !strchr(kOptions[which].of, serve ? 's' : 'r')))
                return "expected an option of " + first + ", got " + Quote(a) + " (see --help)";
            const OptionEntry &option = kOptions[which];
            // Help is only noted, so a faulty argument elsewhere on the line is still reported
            // instead. It skips the check for duplicates and may be repeated.
            if (which == OPT_HELP) {
                help = true;
                continue;
            }
            if (seen[which]) return std::string(option.name) + ": expected once, given twice";
            seen[which] = true;
            if (!option.takesValue) {
                if (inlineValue) return std::string(option.name) + ": expected no value, got " + Quote(value);
                if (which == OPT_QUIET) out.quiet = true;
                if (which == OPT_NO_TIMELINE) out.noTimeline = true;
                if (which == OPT_PLAIN_UNKNOWN) out.plainUnknown = true;
                if (which == OPT_FORCE) out.force = true;
                if (which == OPT_START_NOW) out.startNow = true;
                continue;
            }
            if (!inlineValue) {
                if (i + 1 >= argc) return std::string(option.name) + ": expected a value";
                // The next argument is the value whatever it looks like, which is what makes
                // "--save -" work and lets "--until -5" reach its range check. Moving i keeps it
                // from being read again as an option or a scenario.
                value = argv[++i];
            }
            std::string err = TakeValue((OptionId)which, option.name, value, out);
            if (!err.empty()) return err;
            continue;
        }
        if (list) return "list: expected no SCENARIO, got " + Quote(a);
        if (!out.scenario.empty()) return "expected one SCENARIO, got a second one: " + Quote(a);
        // An empty name has to be refused here, because an empty out.scenario means that none has
        // been seen yet.
        if (a.empty()) return "expected a SCENARIO, got an empty name";
        out.scenario = a;
    }
    // "run SCENARIO --help" asks for the help, whatever else is on the line.
    if (help) {
        out.mode = KobaSimOptions::MODE_HELP;
        return "";
    }
    // What follows concerns run and serve only. These checks wait until the loop is over because
    // options may come in any order and before or after the scenario.
    if (list) return "";
    if (out.scenario.empty()) return first + ": expected a SCENARIO";
    if (serve && out.scenario == "-") return "serve: expected a SCENARIO file, not standard input";
    if (out.noTimeline && !out.timeline.empty()) return "--no-timeline: expected without --timeline";
    // Standard input can be read only once, so it cannot serve both.
    if (out.scenario == "-" && out.timeline == "-")
        return "'-': expected standard input for the scenario or the timeline, not both";
    if (out.save == "-" && out.telemetry == "-")
        return "'-': expected standard output for --save or --telemetry, not both";
    // The transcript goes to standard output too and would be mixed into the saved scenario or the
    // telemetry rows.
    if ((out.save == "-" || out.telemetry == "-") && !out.quiet)
        return std::string(out.save == "-" ? "--save" : "--telemetry") +
               " -: standard output holds the transcript; expected -q as well";
    return "";
}

// Works on the text alone and asks nothing of the disk: "../a.svg" against "/work/out" gives
// "/work/a.svg", whether or not these exist, and symbolic links are not followed. The result is
// absolute only if dir or path is. An empty path stays empty, so "not given" survives the call.
std::string AbsoluteAgainst(const std::string &dir, const std::string &path) {
    if (path.empty()) return path;
    fs::path p = PathOf(path);
    if (p.is_absolute()) return TextOf(p.lexically_normal());
    return TextOf((PathOf(dir) / p).lexically_normal());
}

namespace {

// The error code form does not throw; a missing or unreadable path simply counts as no file.
bool IsFile(const fs::path &p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The entry of dir whose name equals name regardless of case, or "".
fs::path FindNoCase(const fs::path &dir, const std::string &name) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // A folder that cannot be opened counts as one without a match, so a root that lacks it is no
    // error.
    if (ec) return fs::path();
    std::vector<std::string> hits;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string entry = TextOf(it->path().filename());
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) hits.push_back(entry);
    }
    // The order in which a folder lists its entries is not fixed. Taking the lowest name makes
    // "Koba.scn" win over "koba.scn" every time, as capitals sort first.
    if (hits.empty()) return fs::path();
    // Deterministic when several names differ only by case.
    std::string best = hits[0];
    for (const std::string &h : hits)
        if (h < best) best = h;
    return dir / PathOf(best);
}

}  // namespace

// Returns the path of the first match, or "" when there is none. The order depends on how the name
// is typed: a bare name is sought in the root's scenario folders before the current folder, a name
// with a folder the other way round. looked may be null; otherwise it is cleared and receives the
// folders searched.
std::string FindRootFile(const std::string &typed, const std::string &ext, const std::string &root,
                         const std::string &cwd, std::vector<std::string> *looked) {
    if (looked) looked->clear();
    if (typed.empty()) return "";
#if defined(_WIN32)
    const char *seps = "/\\";
#else
    const char *seps = "/";
#endif
    const bool hasFolder = typed.find_first_of(seps) != std::string::npos;
    // Absolute names and those starting with a dot folder point at the user's own files, so the
    // root is not searched for them.
    const bool usersOnly = PathOf(typed).is_absolute() || typed.rfind("./", 0) == 0 || typed.rfind("../", 0) == 0 ||
                           typed.rfind(".\\", 0) == 0 || typed.rfind("..\\", 0) == 0;
    // The name as typed comes before the one with the extension. For ".scn", "Shelter" also tries
    // "Shelter.scn", and "v1.2" tries "v1.2.scn" because its extension is ".2".
    std::vector<std::string> names = {typed};
    if (PathOf(typed).extension() != ext) names.push_back(typed + ext);
    auto note = [&](const fs::path &dir) {
        if (looked) looked->push_back(TextOf(dir.lexically_normal()));
    };
    auto inCwd = [&]() -> std::string {
        // The folder comes from the joined path, so for "sub/a" it is the sub folder of cwd that
        // is noted, not cwd itself.
        note(PathOf(AbsoluteAgainst(cwd, typed)).parent_path());
        for (const std::string &n : names) {
            std::string p = AbsoluteAgainst(cwd, n);
            if (IsFile(PathOf(p))) return p;
        }
        return "";
    };
    if (usersOnly) return inCwd();
    const fs::path scenarios = PathOf(root) / "Scenarios";
    if (!hasFolder) {
        const fs::path dirs[] = {scenarios, scenarios / "KOBA"};
        for (const fs::path &d : dirs) note(d);
        // Exact spelling is tried in both folders before case is ignored in either, so an exact
        // match in KOBA wins over one in Scenarios that differs in case.
        for (const fs::path &d : dirs)
            for (const std::string &n : names)
                if (IsFile(d / PathOf(n))) return TextOf(d / PathOf(n));
        for (const fs::path &d : dirs)
            for (const std::string &n : names) {
                fs::path p = FindNoCase(d, n);
                if (!p.empty() && IsFile(p)) return TextOf(p);
            }
        return inCwd();
    }
    // With a folder in the name the user's own file goes first; only when it is missing is the
    // same relative path tried under Scenarios, as for "KOBA/Shelter on the Moon".
    std::string mine = inCwd();
    if (!mine.empty()) return mine;
    note((scenarios / PathOf(typed)).parent_path());
    for (const std::string &n : names) {
        std::string p = RootFileNoCase(TextOf(scenarios), n);
        // The check for a regular file keeps a folder of that name from being returned as a
        // scenario.
        if (!p.empty() && IsFile(PathOf(p))) return p;
    }
    return "";
}

std::string FindScenario(const std::string &typed, const std::string &root, const std::string &cwd,
                         std::vector<std::string> *looked) {
    return FindRootFile(typed, ".scn", root, cwd, looked);
}

// "-" passes through untouched, as it stands for standard output, and an empty path stays empty.
// Otherwise two joins are made: with cwd "/work", an empty outDir and "run.csv", the inner one
// gives "/work/out" and the outer one "/work/out/run.csv". An absolute outDir makes cwd
// irrelevant.
std::string OutputPath(const std::string &cwd, const std::string &outDir, const std::string &path) {
    if (path.empty() || path == "-") return path;
    if (PathOf(path).is_absolute()) return TextOf(PathOf(path).lexically_normal());
    return AbsoluteAgainst(AbsoluteAgainst(cwd, outDir.empty() ? std::string(kDefaultOutDir) : outDir), path);
}
