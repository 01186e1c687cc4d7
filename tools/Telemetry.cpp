#include "tools/Telemetry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The value text after a key of exactly keyLen characters and its separator.
bool KeyValue(const std::string &line, const char *key, std::string &value) {
    size_t n = strlen(key);
    if (line.size() < n || strncasecmp(line.c_str(), key, n) != 0) return false;
    if (line.size() > n && line[n] != ' ' && line[n] != '\t') return false;
    value = line.size() > n ? line.substr(n + 1) : std::string();
    return true;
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

ShelterState ShelterStateFromLines(const std::vector<std::string> &lines) {
    ShelterState st;
    for (const std::string &raw : lines) {
        size_t b = raw.find_first_not_of(" \t");
        if (b == std::string::npos) continue;
        std::string line = raw.substr(b);
        std::string v;
        if (KeyValue(line, "O2_TANK", v)) {
            st.o2Level = strtod(v.c_str(), nullptr);
            st.known = true;
        } else if (line.size() >= 9 && strncasecmp(line.c_str(), "SAVEVAR", 7) == 0) {
            // Items "INDEX<0xA7>VALUE," one after the other.
            std::string items = line.substr(9);
            size_t p = 0;
            while (p < items.size()) {
                size_t comma = items.find(',', p);
                std::string item = items.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
                size_t mark = item.find('\xA7');
                if (mark == std::string::npos) break;
                int index = atoi(item.c_str());
                const char *value = item.c_str() + mark + 1;
                if (index == 0) st.inflateLevel = strtod(value, nullptr);
                if (index == 1) st.cryoActive = atoi(value);
                if (index == 2) st.destroyed = atoi(value);
                if (comma == std::string::npos) break;
                p = comma + 1;
            }
        } else if (KeyValue(line, "ZEMOCREW", v)) {
            // CODE-NAME-AGE-PULSE-WEIGHT; the name has no '-' (only letters,
            // digits and '_'), the code none either.
            size_t b2 = v.find_first_not_of(" \t");
            if (b2 == std::string::npos) continue;
            std::string word = v.substr(b2, v.find_first_of(" \t", b2) - b2);
            size_t d[4];
            size_t from = 0;
            bool ok = true;
            for (int k = 0; k < 4; k++) {
                d[k] = word.find('-', from);
                if (d[k] == std::string::npos) {
                    ok = false;
                    break;
                }
                from = d[k] + 1;
            }
            st.aboard++;
            if (!ok) continue;
            CrewRecord c;
            c.code = word.substr(0, d[0]);
            c.name = word.substr(d[0] + 1, d[1] - d[0] - 1);
            c.age = atoi(word.c_str() + d[1] + 1);
            c.pulse = atoi(word.c_str() + d[2] + 1);
            c.weight = atoi(word.c_str() + d[3] + 1);
            if (c.alive()) st.alive++;
            st.crew.push_back(c);
        }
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
