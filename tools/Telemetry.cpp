#include "tools/Telemetry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "crew/CrewLine.h"
#include "state/SaveVarRegistry.h"
#include "vessel/SavedVariables.h"

namespace {

// The line starts with the key and a blank or the end: no other key that
// starts with it.
bool KeyAlone(const char *line, const char *key) {
    size_t n = strlen(key);
    return strncasecmp(line, key, n) == 0 && (!line[n] || line[n] == ' ' || line[n] == '\t');
}

std::string CsvField(const std::string &s) {
    bool quote = s.find_first_of(",\"\n\r") != std::string::npos;
    if (!quote) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

namespace {

// What one line says of the crew; read alone, without the lines around it.
ShelterLineMemo::Line ReadCrewOf(const std::string &raw) {
    ShelterLineMemo::Line out;
    out.text = raw;
    size_t b = raw.find_first_not_of(" \t");
    if (b == std::string::npos) {
        out.kind = ShelterLineMemo::BLANK;
        return out;
    }
    std::vector<char> line(raw.begin() + (long)b, raw.end());
    line.push_back('\0');
    char word[CREW_LINE_WORD_CHARS + 1];
    if (!IsExactCrewLine(line.data()) || !CrewLineWord(line.data(), word)) {
        out.kind = ShelterLineMemo::OTHER;
        return out;
    }
    if (!word[0]) {
        out.kind = ShelterLineMemo::BLANK;
        return out;
    }
    CrewLineFields f;
    ReadCrewFields(word, &f);
    if (f.dashes < 4) {
        out.kind = ShelterLineMemo::ABOARD;  // counted aboard, no record of the right form
        return out;
    }
    out.kind = ShelterLineMemo::PERSON;
    out.person.code = f.code;
    out.person.name = f.name;
    out.person.age = f.age;
    out.person.pulse = f.pulse;
    out.person.weight = f.weight;
    return out;
}

}  // namespace

ShelterState ShelterStateFromLines(const std::vector<std::string> &lines) { return ShelterStateFromLines(lines, nullptr); }

ShelterState ShelterStateFromLines(const std::vector<std::string> &lines, ShelterLineMemo *memo) {
    if (memo && memo->read && memo->lines.size() == lines.size()) {
        bool same = true;
        for (size_t i = 0; same && i < lines.size(); ++i) same = memo->lines[i].text == lines[i];
        if (same) return memo->state;
    }
    ShelterState st;
    // The module's own readers: its saved variables as it registers them
    // (vessel/SavedVariables.h), its crew lines as the roster reads them. The
    // registry is large and holds nothing but what is registered: it is set
    // up once a thread, reading into values put back before every read.
    struct Values {
        double o2Level, inflateLevel;
        int cryoActive, destroyed;
    };
    thread_local Values read;
    thread_local std::unique_ptr<SaveVarRegistry> vars;
    if (!vars) {
        vars.reset(new SaveVarRegistry());
        vars->Clear();
        RegisterShelterVariables(*vars, &read.o2Level, &read.inflateLevel, &read.cryoActive, &read.destroyed);
    }
    read = Values{st.o2Level, st.inflateLevel, st.cryoActive, st.destroyed};
    ShelterLineMemo scratch;
    std::vector<ShelterLineMemo::Line> &known = memo ? memo->lines : scratch.lines;
    if (known.size() > lines.size()) known.resize(lines.size());
    std::vector<char> line;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &raw = lines[i];
        // What a line says of the crew is its own: one like the line in its
        // place the last time says the same.
        if (i >= known.size())
            known.push_back(ReadCrewOf(raw));
        else if (known[i].text != raw)
            known[i] = ReadCrewOf(raw);
        const ShelterLineMemo::Line &k = known[i];
        if (k.kind == ShelterLineMemo::BLANK) continue;
        if (k.kind == ShelterLineMemo::ABOARD || k.kind == ShelterLineMemo::PERSON) {
            st.aboard++;
            if (k.kind == ShelterLineMemo::ABOARD) continue;
            if (k.person.alive()) st.alive++;
            st.crew.push_back(k.person);
            continue;
        }
        size_t b = raw.find_first_not_of(" \t");
        line.assign(raw.begin() + (long)b, raw.end());
        line.push_back('\0');
        if (strncasecmp(line.data(), "SAVEVAR", 7) == 0) {
            vars->ParseScenarioLine(line.data());
        } else if (KeyAlone(line.data(), "O2_TANK") && vars->ParseScenarioLine(line.data())) {
            st.known = true;
        }
    }
    st.o2Level = read.o2Level;
    st.inflateLevel = read.inflateLevel;
    st.cryoActive = read.cryoActive;
    st.destroyed = read.destroyed;
    if (memo) {
        memo->state = st;
        memo->read = true;
    }
    return st;
}

char BeaconLetter(bool active, double r, double g, double b) {
    if (!active) return '.';
    if (g >= 0.5 && r < 0.5 && b < 0.5) return 'G';
    if (r >= 0.5 && g < 0.5 && b < 0.5) return 'R';
    return 'W';
}

int InflationPercent(double inflateLevel) {
    if (inflateLevel >= 1) return 100;
    if (inflateLevel <= 0) return 0;
    char buf[16];
    snprintf(buf, sizeof buf, "%.0f", inflateLevel * 100);  // the HUD's own rounding
    return atoi(buf);
}

std::string TelemetryHeader() {
    return "time,vessel,class,altitude_m,airspeed_mps,pressure_pa,lights,oxygen_percent,aboard,alive,"
           "inflation_percent,cryogenic,state,heating_c,id\n";
}

std::string TelemetryLine(const TelemetryRow &r) {
    std::string s = Fixed(r.time, 2) + "," + CsvField(r.vessel) + "," + CsvField(r.className) + "," +
                    Fixed(r.altitude, 2) + "," + Fixed(r.airspeed, 3) + "," + Fixed(r.pressure, 4) + "," +
                    r.lights;
    if (r.shelter && r.state.known) {
        s += "," + Fixed(r.state.o2Level, 2) + "," + std::to_string(r.state.aboard) + "," +
             std::to_string(r.state.alive) + "," + std::to_string(InflationPercent(r.state.inflateLevel)) + "," +
             std::to_string(r.state.cryoActive) + "," + (r.state.destroyed ? "destroyed" : "intact") + "," +
             (r.hudDrawn ? Fixed(r.heating, 2) : std::string());
    } else {
        s += ",,,,,,,";
    }
    return s + "," + std::to_string(r.id) + "\n";
}
