// Telemetry: one CSV row per simulated second and vessel. For a shelter the
// life-support values come from the lines its module writes into a scenario
// (O2_TANK, the numbered SAVEVAR items, one ZEMOCREW line per person), the
// module's own public record of its state: koba-sim reads nothing inside it.
#pragma once

#include <string>
#include <vector>

// One person of a ZEMOCREW line, CODE-NAME-AGE-PULSE-WEIGHT.
struct CrewRecord {
    std::string code;  // function code, may be empty
    std::string name;  // as saved: '_' for blanks
    int age = 0, pulse = 0, weight = 0;
    bool alive() const { return pulse > 5; }
};

struct ShelterState {
    bool known = false;       // at least the oxygen line was found
    double o2Level = 0;       // percent, two decimals as saved
    double inflateLevel = 0;  // -0.2 .. about 2, two decimals as saved
    int cryoActive = 0;
    int destroyed = 0;
    int aboard = 0;           // ZEMOCREW lines
    int alive = 0;            // of them with a pulse above 5
    std::vector<CrewRecord> crew;  // the ZEMOCREW lines of the right form, in order
    // Without a crew system the lines are people kept in the scenario, not
    // aboard: how many (aboard and crew are then empty), and why.
    int kept = 0;
    std::string keptWhy;
};

// What the reader below keeps of a vessel's lines from one read to the next:
// each line's text and what it says of the crew.
struct ShelterLineMemo {
    enum Kind {
        BLANK,   // nothing: an empty line, or a crew line with an empty value
        OTHER,   // no crew line: read again every time (the saved values)
        ABOARD,  // a crew line of another form: a person aboard, no record
        PERSON,  // a crew line: a person aboard, and their record
    };
    struct Line {
        std::string text;
        Kind kind = OTHER;
        CrewRecord person;  // PERSON only
    };
    std::vector<Line> lines;  // by the line's place in the block
    bool read = false;        // state is what lines say
    ShelterState state;
};

// Reads the module's lines of one vessel block ("KEY value", as written by
// the vessel's save callback). Lines of other keys are ignored. With a memo
// (kept for one vessel from read to read), the same lines as the last time
// are not read at all, and a crew line like the one in its place the last
// time is not read again: the result is the same.
ShelterState ShelterStateFromLines(const std::vector<std::string> &lines);
ShelterState ShelterStateFromLines(const std::vector<std::string> &lines, ShelterLineMemo *memo);

struct TelemetryRow {
    double time = 0;
    std::string vessel;
    std::string className;
    double altitude = 0, airspeed = 0, pressure = 0;
    std::string lights;    // one letter a beacon, in the order they were added (BeaconLetter)
    bool shelter = false;  // the state below only then
    ShelterState state;
    bool hudDrawn = false;  // its HUD was drawn in this step (it has the focus)
    double heating = 0;     // the HUD's reentry temperature warning, 0 without one
    unsigned id = 0;        // the simulator's serial number of the vessel: the two covers share a name
};

// The inflation as the HUD shows it: 100 x the level, rounded, 0 below 0,
// and 100 once the shelter is up (level 1 or more).
int InflationPercent(double inflateLevel);

// A beacon as one letter: '.' off, 'G' green, 'R' red, 'W' any other colour.
char BeaconLetter(bool active, double r, double g, double b);

// The header line and one row, each ending in "\n". Numbers are printed with
// fixed decimals so that two runs give the same file.
// Columns: time, vessel, class, altitude_m, airspeed_mps, pressure_pa, lights,
// then for shelters oxygen_percent, aboard, alive, inflation_percent,
// cryogenic, state (intact or destroyed) and heating_c (empty when its HUD
// was not drawn); these are empty for other vessels; last the id.
std::string TelemetryHeader();
std::string TelemetryLine(const TelemetryRow &row);
