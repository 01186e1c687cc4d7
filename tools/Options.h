// The command line of koba-sim: what the user asked for, checked, with every
// path of the user resolved against the directory koba-sim was started in.
#pragma once

#include <cstdint>
#include <string>

struct KobaSimOptions {
    enum Mode { MODE_RUN, MODE_HELP, MODE_VERSION };
    Mode mode = MODE_RUN;
    std::string scenario;   // as typed; resolved by FindScenario
    std::string timeline;   // empty: none
    std::string root;       // empty: the build's root copy
    std::string save;       // empty: none
    std::string hudDir;     // empty: none
    std::string telemetry;  // empty: none
    double until = 60.0;    // simulated seconds
    double dt = 0.05;       // real seconds per step
    uint32_t seed = 1;
    int hudWidth = 1024;
    int hudHeight = 768;
    bool quiet = false;
    // Wall seconds before the first progress line and between lines; below 0:
    // the usual 3 s delay and 1 s interval; 0: a line after every step.
    double progressInterval = -1;
};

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

// The scenario file for what the user typed. A name without a folder is looked
// up in ROOT/Scenarios and ROOT/Scenarios/KOBA, as given and with ".scn"
// added, letters matched exactly first and then regardless of case; when none
// of these exists, in the working directory. A name with a folder is taken
// against the working directory (with ".scn" added when that is what exists).
// Returns "" when nothing was found.
std::string FindScenario(const std::string &typed, const std::string &root, const std::string &cwd);
