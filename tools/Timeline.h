// The timeline: events the user plays into a run, one a line,
// "TIME COMMAND ARGS...". The whole file is read and checked before the run
// starts; an event then fires at the first step whose time reaches TIME.
#pragma once

#include <istream>
#include <string>
#include <vector>

// The commands, in the order of the command table (Timeline.cpp), which
// holds each one's word, how its arguments are read and what a run does.
enum class TimelineCommand {
    Key,
    Type,
    Escape,
    Walker,
    Enter,
    Dock,
    Undock,
    Create,
    TimeAccel,
    Atmosphere,
    Trigger,
    Focus,
    Hud,
    Save,
    End,
};

struct TimelineEvent {
    double time = 0;
    int line = 0;  // line number in the file, 1-based
    TimelineCommand command = TimelineCommand::Hud;
    std::string vessel;  // key, walker (target), enter (target), dock A, undock, create (near),
                         // atmosphere, trigger, focus
    std::string other;   // dock B; enter: the walker; create: the new vessel's name;
                         // walker: the walker's name
    std::string className;  // create
    std::string text;       // type: the answer; save: the file as written
    std::string savePath;   // save: the file resolved against the user's folder (koba-sim fills it)
    int keyCode = 0;        // key: DirectInput scan code
    bool shift = false, ctrl = false;
    int age = 0, pulse = 0, weight = 0;  // walker
    int area = 0;                         // trigger
    double x = 0, y = 0, z = 0;           // create: offset in the vessel's frame, m
    double timeAccel = 1;                 // timeaccel
    bool atmosphereOff = false;
    double pressure = 0, airspeed = 0;  // atmosphere, Pa and m/s
    std::string source;  // the line after its time, as written: what a recording writes again
};

// Reads a timeline. fileName is used in messages only. On success the events
// are in firing order: by time, events of the same time in file order.
// On failure returns false and err holds "FILE:LINE: expected ...".
bool ParseTimeline(const std::string &fileName, std::istream &in, std::vector<TimelineEvent> &events,
                   std::string &err);

// The scan code of a key name of the timeline ("1", "E", "KP7", "0x1F"), or -1.
int TimelineKeyCode(const std::string &name);

// The key's name as a timeline writes it ("M", "KP7"), "0xNN" for others.
std::string TimelineKeyName(int code);

// Whether an event of that time fires at a step of stepTime: the step's time
// reaches it, give or take the rounding of a sum of steps.
bool TimelineEventDue(double eventTime, double stepTime);

// A step's time as a recording writes it: the fewest decimals (up to 9) that
// still fire at that step and no earlier one ("42.65" for the step at
// 42.649999999999714).
std::string TimelineStepTimeText(double stepTime);

// The time of the timeline's "end" event, or -1 when it has none.
double TimelineEndTime(const std::vector<TimelineEvent> &events);

// The command's word as written in a timeline.
const char *TimelineCommandName(TimelineCommand c);

// Whether the command needs the crew add-on's steering exports.
bool TimelineCommandNeedsCrewAddon(TimelineCommand c);

// What a run does with each command (koba-sim's Run), one method a command:
// false when the event could not be carried out.
class TimelineActions {
public:
    virtual ~TimelineActions() {}
    virtual bool Key(const TimelineEvent &e) = 0;
    virtual bool Type(const TimelineEvent &e) = 0;
    virtual bool Escape(const TimelineEvent &e) = 0;
    virtual bool Walker(const TimelineEvent &e) = 0;
    virtual bool Enter(const TimelineEvent &e) = 0;
    virtual bool Dock(const TimelineEvent &e) = 0;
    virtual bool Undock(const TimelineEvent &e) = 0;
    virtual bool Create(const TimelineEvent &e) = 0;
    virtual bool TimeAccel(const TimelineEvent &e) = 0;
    virtual bool Atmosphere(const TimelineEvent &e) = 0;
    virtual bool Trigger(const TimelineEvent &e) = 0;
    virtual bool Focus(const TimelineEvent &e) = 0;
    virtual bool Hud(const TimelineEvent &e) = 0;
    virtual bool Save(const TimelineEvent &e) = 0;
    virtual bool End(const TimelineEvent &e) = 0;
};

// Carries out one event through the command table.
bool ApplyTimelineEvent(TimelineActions &actions, const TimelineEvent &e);
