// The command line of koba-sim: what the user asked for, checked, with every
// path of the user resolved against the directory koba-sim was started in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KobaSimOptions {
    enum Mode { MODE_RUN, MODE_SERVE, MODE_LIST, MODE_HELP, MODE_VERSION };
    Mode mode = MODE_RUN;
    std::string scenario;   // as typed ("-": standard input); resolved by FindScenario
    std::string timeline;   // as typed ("-": standard input); empty: the scenario's own NAME.tml if any
    bool noTimeline = false;  // --no-timeline: not even the scenario's own
    std::string root;       // empty: the build's root copy
    std::string outDir;     // empty: kDefaultOutDir; relative output paths go under it
    std::string save;       // empty: none; "-": standard output
    std::string hudDir;     // empty: none
    std::string hudFormat = "svg";  // svg, png (needs rsvg-convert) or both
    std::string telemetry;  // empty: none; "-": standard output
    double until = 60.0;    // simulated seconds
    bool untilGiven = false;  // false: the timeline's end time, if it has one, else 60
    double dt = 0.05;       // real seconds per step
    uint32_t seed = 1;
    int hudWidth = 1024;
    int hudHeight = 768;
    bool quiet = false;
    bool plainUnknown = false;  // ship classes the root lacks play as plain vessels
    // Wall seconds before the first progress line and between lines; below 0:
    // the usual 3 s delay and 1 s interval; 0: a line after every step.
    double progressInterval = -1;
    std::string report;     // run: the HTML report of the run; empty: none
    // serve: the page's port (0: any free one), the address listened on, the
    // timeline the session is recorded to (empty: none). The scenario's own
    // timeline plays in serve as in run.
    int port = 8642;
    std::string listen = "127.0.0.1";
    std::string record;
    bool force = false;  // --record may replace an existing file
    bool startNow = false;  // the clock runs from the start, not from the first page
};

// The output folder when --out is not given, against the working folder (a
// checkout ignores it).
extern const char kDefaultOutDir[];

// Parses argv[1..argc-1]. Returns "" on success, else the one-line reason
// (without the "koba-sim: " prefix).
std::string ParseKobaSimOptions(int argc, const char *const *argv, KobaSimOptions &out);

// The help text printed by --help.
const char *KobaSimUsage();

// Strict number readers: the whole text must be the number. Decimal only
// (no hex, inf or nan), finite, within the int range for integers.
bool ParseStrictDouble(const std::string &text, double &value);
bool ParseStrictInt(const std::string &text, long long &value);

// path made absolute against dir when it is relative; "" stays "".
std::string AbsoluteAgainst(const std::string &dir, const std::string &path);

// The file for what the user typed, with extension ext (".scn", ".tml") added
// when that is what exists. A name without a folder is looked up in
// ROOT/Scenarios and ROOT/Scenarios/KOBA, letters matched exactly first and
// then regardless of case, then in the working folder. A relative name with a
// folder ("KOBA/Shelter on the Moon", "runs/a") is the user's file in the
// working folder first, then one under ROOT/Scenarios, as the simulator names
// its scenarios. An absolute name, or one starting with "./" or "../", is
// only the user's file. Returns "" when nothing was found; looked (when not
// null) gets the folders tried, in order.
std::string FindRootFile(const std::string &typed, const std::string &ext, const std::string &root,
                         const std::string &cwd, std::vector<std::string> *looked = nullptr);
std::string FindScenario(const std::string &typed, const std::string &root, const std::string &cwd,
                         std::vector<std::string> *looked = nullptr);

// Where an output path of the user goes: relative paths under outDir (itself
// taken against cwd), absolute ones as they are; "" and "-" stay.
std::string OutputPath(const std::string &cwd, const std::string &outDir, const std::string &path);
