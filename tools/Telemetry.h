// Telemetry: one CSV row per simulated second and vessel. For a shelter the
// life-support values come from the lines its module writes into a scenario
// (O2_TANK, the numbered SAVEVAR items, one ZEMOCREW line per person), the
// module's own public record of its state: koba-sim reads nothing inside it.
#pragma once

#include <string>
#include <vector>

struct ShelterState {
    bool known = false;       // at least the oxygen line was found
    double o2Level = 0;       // percent, two decimals as saved
    double inflateLevel = 0;  // -0.2 .. about 2, two decimals as saved
    int cryoActive = 0;
    int destroyed = 0;
    int aboard = 0;           // ZEMOCREW lines
    int alive = 0;            // of them with a pulse above 5
};

// Reads the module's lines of one vessel block ("KEY value", as written by
// the vessel's save callback). Lines of other keys are ignored.
ShelterState ShelterStateFromLines(const std::vector<std::string> &lines);

struct TelemetryRow {
    double time = 0;
    std::string vessel;
    std::string className;
    double altitude = 0, airspeed = 0, pressure = 0;
    std::string lights;    // one letter a beacon, in the order they were added (BeaconLetter)
    bool shelter = false;  // the state below only then
    ShelterState state;
};

// A beacon as one letter: '.' off, 'G' green, 'R' red, 'W' any other colour.
char BeaconLetter(bool active, double r, double g, double b);

// The header line and one row, each ending in "\n". Numbers are printed with
// fixed decimals so that two runs give the same file.
// Columns: time, vessel, class, altitude_m, airspeed_mps, pressure_pa, lights,
// then for shelters oxygen_percent, aboard, alive, inflation, cryogenic and
// state (intact or destroyed); empty for other vessels.
std::string TelemetryHeader();
std::string TelemetryLine(const TelemetryRow &row);
