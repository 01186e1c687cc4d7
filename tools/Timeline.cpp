/*
 * Turns timeline text into events sorted by time and later hands each one to the run.
 * ParseTimeline cuts the stream into lines and Split cuts a line into words; the kCommands row
 * matching the second word then supplies the reader that fills the event. ApplyTimelineEvent goes
 * back to the same table for the TimelineActions method to call. The first fault ends the parse
 * with a message, and the caller's list stays empty. The due test and the step-time text share one
 * rounding slack, so a recorded time fires again at its step.
 */
#include "tools/Timeline.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "tools/Options.h"
#include "tools/Utf8Path.h"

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

// A CR LF line reaches Split with its CR still on, so '\r' has to count as a blank or it would
// stick to the last word.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits into words at blanks; a word that begins with '#' starts a comment.
// For "type" the answer is the rest of the line after the command word.
struct Words {
    std::vector<std::string> w;
    // Runs parallel to w. For "3 type AB  CD" the offsets are 0, 2, 7 and 11: time, command, then
    // the arguments from index 2.
    std::vector<size_t> start;  // offset of each word in the line
};

Words Split(const std::string &line) {
    Words out;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && IsBlank(line[i])) i++;
        // Tested only where a word begins, so a '#' inside a word, as in "a#b", stays part of it.
        if (i >= n || line[i] == '#') break;
        size_t s = i;
        while (i < n && !IsBlank(line[i])) i++;
        out.w.push_back(line.substr(s, i - s));
        out.start.push_back(s);
    }
    return out;
}

// One line of the file being read: its words, and the message of the first
// fault found.
struct TimelineLine {
    // raw, ws and where belong to the current pass of ParseTimeline's loop, so a reader copies
    // what the event has to keep.
    const std::string &raw;
    const Words &ws;
    const std::string &where;                 // "FILE:LINE: "
    const std::vector<TimelineEvent> &parsed;  // the events of the lines before
    // Being a reference, it can be written by the const methods below.
    std::string &err;
    size_t nargs;  // words after the command

    // There is no range check: a reader calls Count or tests nargs before it asks for an argument.
    const std::string &Arg(size_t i) const { return ws.w[i + 2]; }  // 0-based after the command
    // The result is false in every case, so a reader can report a fault and leave in one return
    // statement.
    bool Fail(const std::string &what) const {
        err = where + "expected " + what;
        return false;
    }
    // With form "undock A" and no arguments the message ends in "expected 'undock A' (1 argument),
    // got 0".
    bool Count(size_t want, const char *form) const {
        if (nargs == want) return true;
        err = where + "expected '" + form + "' (" + std::to_string(want) + " argument" + (want == 1 ? "" : "s") +
              "), got " + std::to_string(nargs);
        return false;
    }
    bool Number(const std::string &t, const char *what, double &v) const {
        if (ParseStrictDouble(t, v)) return true;
        err = where + "expected " + what + ", got '" + t + "'";
        return false;
    }
    bool Integer(const std::string &t, const char *what, int &v) const {
        long long x = 0;
        if (ParseStrictInt(t, x)) {
            v = (int)x;
            return true;
        }
        err = where + "expected " + what + ", got '" + t + "'";
        return false;
    }
};

bool ReadKey(const TimelineLine &l, TimelineEvent &e) {
    if (l.nargs < 2 || l.nargs > 4)
        return l.Fail("'key VESSEL KEY [shift] [ctrl]', got " + std::to_string(l.nargs) + " arguments");
    e.vessel = l.Arg(0);
    e.keyCode = TimelineKeyCode(l.Arg(1));
    if (e.keyCode < 0)
        return l.Fail("a key (1 2 5 E S M, KP0..KP9, KPMINUS, KPPLUS or 0xNN), got '" + l.Arg(1) + "'");
    for (size_t k = 2; k < l.nargs; k++) {
        const std::string &a = l.Arg(k);
        // An unknown word also binds to ctrl here, but the test below refuses it before the flag
        // is set. A second "shift" finds its flag already true and is refused too.
        bool &flag = a == "shift" ? e.shift : e.ctrl;
        if ((a != "shift" && a != "ctrl") || flag) return l.Fail("shift or ctrl, each at most once, got '" + a + "'");
        flag = true;
    }
    return true;
}

// Takes the text from the raw line, not from the words, so inner runs of blanks and a later '#'
// survive: "3 type AB  CD" answers "AB  CD" with both blanks.
bool ReadType(const TimelineLine &l, TimelineEvent &e) {
    if (l.nargs < 1) return l.Fail("'type TEXT...', got no text");
    // The answer is the rest of the line, as typed, without trailing blanks.
    std::string rest = l.raw.substr(l.ws.start[2]);
    while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
    e.text = rest;
    return true;
}

bool ReadEscape(const TimelineLine &l, TimelineEvent &) { return l.Count(0, "escape"); }

bool ReadHud(const TimelineLine &l, TimelineEvent &) { return l.Count(0, "hud"); }

// end: the run's recommended end time, --until's default.
bool ReadEnd(const TimelineLine &l, TimelineEvent &) {
    if (!l.Count(0, "end")) return false;
    // An event joins parsed only after its reader has returned, so a hit here is an earlier line
    // of the file, whatever its time.
    for (const TimelineEvent &earlier : l.parsed)
        if (earlier.command == TimelineCommand::End)
            return l.Fail("one 'end', got a second one (the first on line " + std::to_string(earlier.line) + ")");
    return true;
}

bool ReadWalker(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(6, "walker NAME AGE PULSE WEIGHT to VESSEL")) return false;
    e.other = l.Arg(0);
    if (!l.Integer(l.Arg(1), "an age in years", e.age)) return false;
    if (!l.Integer(l.Arg(2), "a pulse in beats per minute", e.pulse)) return false;
    if (!l.Integer(l.Arg(3), "a weight in whole kilograms", e.weight)) return false;
    if (l.Arg(4) != "to") return l.Fail("'to' before the vessel, got '" + l.Arg(4) + "'");
    e.vessel = l.Arg(5);
    return true;
}

bool ReadEnter(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(2, "enter WALKER VESSEL")) return false;
    e.other = l.Arg(0);
    e.vessel = l.Arg(1);
    return true;
}

bool ReadDock(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(2, "dock A B")) return false;
    e.vessel = l.Arg(0);
    e.other = l.Arg(1);
    if (e.vessel == e.other) return l.Fail("two different vessels to dock, got '" + e.vessel + "' twice");
    return true;
}

bool ReadUndock(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(1, "undock A")) return false;
    e.vessel = l.Arg(0);
    return true;
}

bool ReadFocus(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(1, "focus VESSEL")) return false;
    e.vessel = l.Arg(0);
    return true;
}

bool ReadCreate(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(7, "create NAME CLASS near VESSEL X Y Z")) return false;
    e.other = l.Arg(0);
    e.className = l.Arg(1);
    if (l.Arg(2) != "near") return l.Fail("'near' before the vessel, got '" + l.Arg(2) + "'");
    e.vessel = l.Arg(3);
    // The && stops at the first bad offset, so err names that one and is not overwritten by the
    // next.
    return l.Number(l.Arg(4), "an x offset in metres", e.x) && l.Number(l.Arg(5), "a y offset in metres", e.y) &&
           l.Number(l.Arg(6), "a z offset in metres", e.z);
}

bool ReadTimeAccel(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(1, "timeaccel X")) return false;
    if (!l.Number(l.Arg(0), "a time acceleration above 0", e.timeAccel)) return false;
    // Written as a negated "above 0" so that a NaN, for which every comparison is false, is
    // refused as well.
    if (!(e.timeAccel > 0)) return l.Fail("a time acceleration above 0, got '" + l.Arg(0) + "'");
    return true;
}

// atmosphere VESSEL PRESSURE AIRSPEED | atmosphere VESSEL off
bool ReadAtmosphere(const TimelineLine &l, TimelineEvent &e) {
    // This form is looked for first, as its two arguments would fail the count of three below.
    // Pressure and airspeed keep their default of 0.
    if (l.nargs == 2 && l.Arg(1) == "off") {
        e.vessel = l.Arg(0);
        e.atmosphereOff = true;
        return true;
    }
    if (l.nargs != 3) return l.Fail("'atmosphere VESSEL PRESSURE AIRSPEED' or 'atmosphere VESSEL off'");
    e.vessel = l.Arg(0);
    if (!l.Number(l.Arg(1), "a pressure in Pa", e.pressure) || !l.Number(l.Arg(2), "an airspeed in m/s", e.airspeed))
        return false;
    if (e.pressure < 0) return l.Fail("a pressure of 0 Pa or more, got '" + l.Arg(1) + "'");
    if (e.airspeed < 0) return l.Fail("an airspeed of 0 m/s or more, got '" + l.Arg(2) + "'");
    return true;
}

bool ReadTrigger(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(2, "trigger VESSEL AREA")) return false;
    e.vessel = l.Arg(0);
    return l.Integer(l.Arg(1), "an action area number", e.area);
}

bool ReadSave(const TimelineLine &l, TimelineEvent &e) {
    if (!l.Count(1, "save FILE")) return false;
    e.text = l.Arg(0);
    // A timeline may come with a scenario from anywhere: what it saves stays
    // in the output folder the user chose.
    if (!IsPathInsideFolder(e.text)) return l.Fail("a file inside the output folder (--out), got '" + e.text + "'");
    return true;
}

// The commands: each one's word, whether it needs the crew add-on, how its
// arguments are read and what a run does with it; in the enum's order.
struct CommandEntry {
    TimelineCommand command;
    const char *name;
    bool crewAddon;
    bool (*read)(const TimelineLine &l, TimelineEvent &e);
    bool (TimelineActions::*apply)(const TimelineEvent &e);
};

// Entry uses the enum value as the row index, so a new command needs its row at the same place as
// its enumerator, besides a reader and a TimelineActions method.
const CommandEntry kCommands[] = {
    {TimelineCommand::Key, "key", false, ReadKey, &TimelineActions::Key},
    {TimelineCommand::Type, "type", false, ReadType, &TimelineActions::Type},
    {TimelineCommand::Escape, "escape", false, ReadEscape, &TimelineActions::Escape},
    {TimelineCommand::Walker, "walker", true, ReadWalker, &TimelineActions::Walker},
    {TimelineCommand::Enter, "enter", true, ReadEnter, &TimelineActions::Enter},
    {TimelineCommand::Dock, "dock", false, ReadDock, &TimelineActions::Dock},
    {TimelineCommand::Undock, "undock", false, ReadUndock, &TimelineActions::Undock},
    {TimelineCommand::Create, "create", false, ReadCreate, &TimelineActions::Create},
    {TimelineCommand::TimeAccel, "timeaccel", false, ReadTimeAccel, &TimelineActions::TimeAccel},
    {TimelineCommand::Atmosphere, "atmosphere", false, ReadAtmosphere, &TimelineActions::Atmosphere},
    {TimelineCommand::Trigger, "trigger", true, ReadTrigger, &TimelineActions::Trigger},
    {TimelineCommand::Focus, "focus", false, ReadFocus, &TimelineActions::Focus},
    {TimelineCommand::Hud, "hud", false, ReadHud, &TimelineActions::Hud},
    {TimelineCommand::Save, "save", false, ReadSave, &TimelineActions::Save},
    {TimelineCommand::End, "end", false, ReadEnd, &TimelineActions::End},
};
const int kCommandCount = (int)(sizeof kCommands / sizeof kCommands[0]);
// Checks the number of rows, not their order: End has the value 14, so 15 rows are wanted. End has
// to stay the last enumerator for this to hold.
static_assert(sizeof kCommands / sizeof kCommands[0] == (size_t)TimelineCommand::End + 1,
              "one row a command, in the enum's order");

const CommandEntry &Entry(TimelineCommand c) { return kCommands[(int)c]; }

// "key, type, ..., end"
std::string CommandList() {
    std::string out;
    for (const CommandEntry &c : kCommands) out += std::string(out.empty() ? "" : ", ") + c.name;
    return out;
}

}  // namespace

const char *TimelineCommandName(TimelineCommand c) { return Entry(c).name; }

bool TimelineCommandNeedsCrewAddon(TimelineCommand c) { return Entry(c).crewAddon; }

// The table holds pointers to virtual methods, so the call runs the override of the actual object
// behind actions.
bool ApplyTimelineEvent(TimelineActions &actions, const TimelineEvent &e) { return (actions.*Entry(e.command).apply)(e); }

// Gives a text that TimelineKeyCode reads back: 0x1F becomes "S", while 0x60, which has no row,
// becomes "0x60". The mask keeps the number to two digits, so it fits the buffer.
std::string TimelineKeyName(int code) {
    for (const KeyName &k : kKeys)
        if (k.code == code) return k.name;
    char buf[8];
    snprintf(buf, sizeof buf, "0x%02X", (unsigned)code & 0xFFu);
    return buf;
}

// ParseTimeline refuses negative times and a second "end", so -1 can't be mistaken for a time and
// the first hit is the only one.
double TimelineEndTime(const std::vector<TimelineEvent> &events) {
    for (const TimelineEvent &e : events)
        if (e.command == TimelineCommand::End) return e.time;
    return -1;
}

// Names come first and ignore case, so "5" is the key of that name, code 0x06, and not the number
// 5. Otherwise "0x" with one or two hex digits is read: "0x1F" gives 1 * 16 + 15 = 31.
int TimelineKeyCode(const std::string &name) {
    for (const KeyName &k : kKeys)
        if (strcasecmp(k.name, name.c_str()) == 0) return k.code;
    if (name.size() >= 3 && name.size() <= 4 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        int v = 0;
        for (size_t i = 2; i < name.size(); i++) {
            char c = name[i];
            // The cast matters because the ctype functions are undefined for negative char values,
            // which bytes of UTF-8 text can be.
            if (!isxdigit((unsigned char)c)) return -1;
            v = v * 16 + (isdigit((unsigned char)c) ? c - '0' : (tolower((unsigned char)c) - 'a' + 10));
        }
        return v;  // 0x00 to 0xFF: the key-state array has 256 entries
    }
    return -1;
}

namespace {

// The rounding a sum of steps may carry, in seconds.
double DueSlack(double stepTime) { return 1e-9 * (stepTime > 1 ? stepTime : 1); }

}  // namespace

// An event at 42.65 is due at a step of 42.649999999999714, as the gap is far below the slack of
// about 4e-8. It remains due at all later steps, so the caller has to keep track of what has
// fired.
bool TimelineEventDue(double eventTime, double stepTime) { return eventTime <= stepTime + DueSlack(stepTime); }

std::string TimelineStepTimeText(double stepTime) {
    // Half the slack: the text fires at this step, and no earlier step (at
    // least a step's length before) is within reach of it.
    char buf[64];
    // For that same step "43" and "42.6" are too far off and "42.65" is returned.
    for (int decimals = 0; decimals <= 9; decimals++) {
        snprintf(buf, sizeof buf, "%.*f", decimals, stepTime);
        if (std::fabs(strtod(buf, nullptr) - stepTime) <= DueSlack(stepTime) / 2) return buf;
    }
    // Nine decimals are at most 5e-10 off, the size of the smallest half slack, so this text
    // serves even if the last comparison just misses.
    return buf;
}

bool ParseTimeline(const std::string &fileName, std::istream &in, std::vector<TimelineEvent> &events,
                   std::string &err) {
    // Events are gathered in parsed and copied out only at the very end, so a failure leaves this
    // list empty and not half filled.
    events.clear();
    std::string raw;
    int lineNo = 0;
    std::vector<TimelineEvent> parsed;
    // Lines end at LF, CR LF or a CR alone (an old editor's file would
    // otherwise be one line, read as one comment).
    std::string pending;
    bool more = true;
    // Puts the next line into raw and returns false at the end of the input. pending holds what
    // getline read and has not been used up yet, which is more than one line when CRs stand inside
    // it.
    auto nextLine = [&]() {
        while (pending.empty() && more) {
            more = static_cast<bool>(std::getline(in, pending));
            // The added '\n' keeps an empty line from looking like an empty pending, so it is
            // still returned and counted.
            if (more) pending += '\n';
        }
        if (pending.empty()) return false;
        size_t end = pending.find('\r');
        // Only a CR right before the closing '\n' is part of a CR LF; an earlier one ends a line
        // by itself. Without a CR, end is npos already and stays so.
        if (end + 1 == pending.size() - 1 && pending[end + 1] == '\n') end = std::string::npos;  // CR LF
        if (end == std::string::npos) {
            raw = pending.substr(0, pending.size() - 1);
            pending.clear();
        } else {
            raw = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (pending == "\n") pending.clear();
        }
        return true;
    };
    while (nextLine()) {
        lineNo++;
        // Editors on Windows may start a UTF-8 file with a byte-order mark.
        if (lineNo == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        std::string where = fileName + ":" + std::to_string(lineNo) + ": ";
        auto fail = [&](const std::string &what) {
            err = where + "expected " + what;
            return false;
        };
        // Key names are compared as C strings, which stop at a NUL, so the bytes after one would
        // go unnoticed.
        if (raw.find('\0') != std::string::npos) return fail("a line of text, got a NUL byte");
        Words ws = Split(raw);
        // Blank and comment lines are skipped only after lineNo has counted them, so messages give
        // the line an editor shows.
        if (ws.w.empty()) continue;
        TimelineEvent e;
        e.line = lineNo;
        if (!ParseStrictDouble(ws.w[0], e.time) || e.time < 0)
            return fail("a time in seconds (0 or more) at the start of the line, got '" + ws.w[0] + "'");
        if (ws.w.size() < 2) return fail("a command after the time");
        const std::string &cmd = ws.w[1];
        int which = -1;
        for (int k = 0; k < kCommandCount; k++)
            if (cmd == kCommands[k].name) which = k;
        if (which < 0) return fail("a command (" + CommandList() + "), got '" + cmd + "'");
        e.command = kCommands[which].command;
        // The subtraction can't wrap, as the line is known to have at least two words here.
        TimelineLine l = {raw, ws, where, parsed, err, ws.w.size() - 2};
        if (!kCommands[which].read(l, e)) return false;
        // Starts at the command, without the time, so that a recording can put its own time in
        // front.
        e.source = raw.substr(ws.start[1]);
        while (!e.source.empty() && IsBlank(e.source.back())) e.source.pop_back();
        parsed.push_back(e);
    }
    // getline stops the same way at the end of the file and on a read error; only the bad bit
    // tells a file cut short from a complete one.
    if (in.bad()) {
        err = fileName + ": expected a readable timeline file";
        return false;
    }
    // Has to be a stable sort: events of equal time keep their file order, so "5 key", "2 hud", "5
    // save" fire as hud, key, save.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const TimelineEvent &l, const TimelineEvent &r) { return l.time < r.time; });
    events = parsed;
    return true;
}
