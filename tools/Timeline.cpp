#include "tools/Timeline.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "tools/Options.h"

namespace {

struct KeyName {
    const char *name;
    int code;
};

// DirectInput scan codes of the keys the shelter listens to.
const KeyName kKeys[] = {
    {"1", 0x02},    {"2", 0x03},    {"5", 0x06},    {"E", 0x12},      {"S", 0x1F},
    {"M", 0x32},    {"KP7", 0x47},  {"KP8", 0x48},  {"KP9", 0x49},    {"KPMINUS", 0x4A},
    {"KP4", 0x4B},  {"KP5", 0x4C},  {"KP6", 0x4D},  {"KPPLUS", 0x4E}, {"KP1", 0x4F},
    {"KP2", 0x50},  {"KP3", 0x51},  {"KP0", 0x52},
};

const char *const kCommandNames[] = {"key",        "type",    "escape", "walker", "enter",
                                     "dock",       "undock",  "create", "timeaccel",
                                     "atmosphere", "trigger", "focus",  "hud",    "save",
                                     "end"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits into words at blanks; a word that begins with '#' starts a comment.
// For "type" the answer is the rest of the line after the command word.
struct Words {
    std::vector<std::string> w;
    std::vector<size_t> start;  // offset of each word in the line
};

Words Split(const std::string &line) {
    Words out;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && IsBlank(line[i])) i++;
        if (i >= n || line[i] == '#') break;
        size_t s = i;
        while (i < n && !IsBlank(line[i])) i++;
        out.w.push_back(line.substr(s, i - s));
        out.start.push_back(s);
    }
    return out;
}

}  // namespace

const char *TimelineCommandName(TimelineCommand c) { return kCommandNames[(int)c]; }

std::string TimelineKeyName(int code) {
    for (const KeyName &k : kKeys)
        if (k.code == code) return k.name;
    char buf[8];
    snprintf(buf, sizeof buf, "0x%02X", (unsigned)code & 0xFFu);
    return buf;
}

double TimelineEndTime(const std::vector<TimelineEvent> &events) {
    for (const TimelineEvent &e : events)
        if (e.command == TimelineCommand::End) return e.time;
    return -1;
}

int TimelineKeyCode(const std::string &name) {
    for (const KeyName &k : kKeys)
        if (strcasecmp(k.name, name.c_str()) == 0) return k.code;
    if (name.size() >= 3 && name.size() <= 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        int v = 0;
        for (size_t i = 2; i < name.size(); i++) {
            char c = name[i];
            if (!isxdigit((unsigned char)c)) return -1;
            v = v * 16 + (isdigit((unsigned char)c) ? c - '0' : (tolower((unsigned char)c) - 'a' + 10));
        }
        return v;  // 0x00 to 0xFF: the key-state array has 256 entries
    }
    return -1;
}

bool ParseTimeline(const std::string &fileName, std::istream &in, std::vector<TimelineEvent> &events,
                   std::string &err) {
    events.clear();
    std::string raw;
    int lineNo = 0;
    std::vector<TimelineEvent> parsed;
    while (std::getline(in, raw)) {
        lineNo++;
        // Editors on Windows may start a UTF-8 file with a byte-order mark.
        if (lineNo == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
        auto fail = [&](const std::string &what) {
            err = where + "expected " + what;
            return false;
        };
        if (raw.find('\0') != std::string::npos) return fail("a line of text, got a NUL byte");
        Words ws = Split(raw);
        if (ws.w.empty()) continue;
        TimelineEvent e;
        e.line = lineNo;
        if (!ParseStrictDouble(ws.w[0], e.time) || e.time < 0)
            return fail("a time in seconds (0 or more) at the start of the line, got '" + ws.w[0] + "'");
        if (ws.w.size() < 2) return fail("a command after the time");
        const std::string &cmd = ws.w[1];
        int which = -1;
        for (int k = 0; k < (int)(sizeof kCommandNames / sizeof kCommandNames[0]); k++)
            if (cmd == kCommandNames[k]) which = k;
        if (which < 0)
            return fail("a command (key, type, escape, walker, enter, dock, undock, create, timeaccel, "
                        "atmosphere, trigger, focus, hud, save, end), got '" + cmd + "'");
        e.command = (TimelineCommand)which;
        const std::vector<std::string> &a = ws.w;
        size_t nargs = a.size() - 2;
        auto count = [&](size_t want, const char *form) {
            if (nargs == want) return true;
            err = where + "expected '" + form + "' (" + std::to_string(want) + " argument" +
                  (want == 1 ? "" : "s") + "), got " + std::to_string(nargs);
            return false;
        };
        auto number = [&](const std::string &t, const char *what, double &v) {
            if (ParseStrictDouble(t, v)) return true;
            err = where + "expected " + what + ", got '" + t + "'";
            return false;
        };
        auto integer = [&](const std::string &t, const char *what, int &v) {
            long long x = 0;
            if (ParseStrictInt(t, x)) {
                v = (int)x;
                return true;
            }
            err = where + "expected " + what + ", got '" + t + "'";
            return false;
        };
        switch (e.command) {
        case TimelineCommand::Key: {
            if (nargs < 2 || nargs > 4)
                return fail("'key VESSEL KEY [shift] [ctrl]', got " + std::to_string(nargs) + " arguments");
            e.vessel = a[2];
            e.keyCode = TimelineKeyCode(a[3]);
            if (e.keyCode < 0)
                return fail("a key (1 2 5 E S M, KP0..KP9, KPMINUS, KPPLUS or 0xNN), got '" + a[3] + "'");
            for (size_t k = 4; k < a.size(); k++) {
                bool &flag = a[k] == "shift" ? e.shift : e.ctrl;
                if ((a[k] != "shift" && a[k] != "ctrl") || flag)
                    return fail("shift or ctrl, each at most once, got '" + a[k] + "'");
                flag = true;
            }
            break;
        }
        case TimelineCommand::Type: {
            if (nargs < 1) return fail("'type TEXT...', got no text");
            // The answer is the rest of the line, as typed, without trailing blanks.
            std::string rest = raw.substr(ws.start[2]);
            while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
            e.text = rest;
            break;
        }
        case TimelineCommand::Escape:
        case TimelineCommand::Hud:
            if (!count(0, e.command == TimelineCommand::Hud ? "hud" : "escape")) return false;
            break;
        case TimelineCommand::End:
            if (!count(0, "end")) return false;
            for (const TimelineEvent &earlier : parsed)
                if (earlier.command == TimelineCommand::End)
                    return fail("one 'end', got a second one (the first on line " + std::to_string(earlier.line) + ")");
            break;
        case TimelineCommand::Walker:
            if (!count(6, "walker NAME AGE PULSE WEIGHT to VESSEL")) return false;
            e.other = a[2];
            if (!integer(a[3], "an age in years", e.age)) return false;
            if (!integer(a[4], "a pulse in beats per minute", e.pulse)) return false;
            if (!integer(a[5], "a weight in whole kilograms", e.weight)) return false;
            if (a[6] != "to") return fail("'to' before the vessel, got '" + a[6] + "'");
            e.vessel = a[7];
            break;
        case TimelineCommand::Enter:
            if (!count(2, "enter WALKER VESSEL")) return false;
            e.other = a[2];
            e.vessel = a[3];
            break;
        case TimelineCommand::Dock:
            if (!count(2, "dock A B")) return false;
            e.vessel = a[2];
            e.other = a[3];
            if (e.vessel == e.other) return fail("two different vessels to dock, got '" + e.vessel + "' twice");
            break;
        case TimelineCommand::Undock:
        case TimelineCommand::Focus:
            if (!count(1, e.command == TimelineCommand::Undock ? "undock A" : "focus VESSEL")) return false;
            e.vessel = a[2];
            break;
        case TimelineCommand::Create:
            if (!count(7, "create NAME CLASS near VESSEL X Y Z")) return false;
            e.other = a[2];
            e.className = a[3];
            if (a[4] != "near") return fail("'near' before the vessel, got '" + a[4] + "'");
            e.vessel = a[5];
            if (!number(a[6], "an x offset in metres", e.x) || !number(a[7], "a y offset in metres", e.y) ||
                !number(a[8], "a z offset in metres", e.z))
                return false;
            break;
        case TimelineCommand::TimeAccel:
            if (!count(1, "timeaccel X")) return false;
            if (!number(a[2], "a time acceleration above 0", e.timeAccel)) return false;
            if (!(e.timeAccel > 0)) return fail("a time acceleration above 0, got '" + a[2] + "'");
            break;
        case TimelineCommand::Atmosphere:
            if (nargs == 2 && a[3] == "off") {
                e.vessel = a[2];
                e.atmosphereOff = true;
                break;
            }
            if (nargs != 3) return fail("'atmosphere VESSEL PRESSURE AIRSPEED' or 'atmosphere VESSEL off'");
            e.vessel = a[2];
            if (!number(a[3], "a pressure in Pa", e.pressure) || !number(a[4], "an airspeed in m/s", e.airspeed))
                return false;
            if (e.pressure < 0) return fail("a pressure of 0 Pa or more, got '" + a[3] + "'");
            if (e.airspeed < 0) return fail("an airspeed of 0 m/s or more, got '" + a[4] + "'");
            break;
        case TimelineCommand::Trigger:
            if (!count(2, "trigger VESSEL AREA")) return false;
            e.vessel = a[2];
            if (!integer(a[3], "an action area number", e.area)) return false;
            break;
        case TimelineCommand::Save:
            if (!count(1, "save FILE")) return false;
            e.text = a[2];
            break;
        }
        parsed.push_back(e);
    }
    if (in.bad()) {
        err = fileName + ": expected a readable timeline file";
        return false;
    }
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const TimelineEvent &l, const TimelineEvent &r) { return l.time < r.time; });
    events = parsed;
    return true;
}
