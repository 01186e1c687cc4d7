// Reading timelines: every command and its arguments, the key names, the
// firing order, comments, and the one-line refusal of a malformed line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/Timeline.h"

namespace {

// Feeds the text to the parser under the fixed file name t.tml, which is why every refusal
// expected below starts with "t.tml:" and a line number. The events and the error pass straight
// through, so a test that reuses them sees what the last read left there.
bool Read(const std::string &text, std::vector<TimelineEvent> &ev, std::string &err) {
    std::istringstream in(text);
    return ParseTimeline("t.tml", in, ev, err);
}

// Reads one command and hands back its event. The checks are EXPECT because gtest's ASSERT macros
// return without a value and so only compile in a void function. With no event read, a default one
// is returned, so the caller's checks run without indexing an empty vector.
TimelineEvent One(const std::string &line) {
    std::vector<TimelineEvent> ev;
    std::string err;
    EXPECT_TRUE(Read(line + "\n", ev, err)) << err;
    EXPECT_EQ(ev.size(), 1u) << line;
    return ev.empty() ? TimelineEvent() : ev[0];
}

}  // namespace

TEST(ToolsTimeline, KeyNamesMapToScanCodes) {
    struct Case {
        const char *name;
        int code;
    };
    // Names match in either case, and 0x with one byte of hex reaches a key without a name: 0xff
    // is taken, 0x100 is not. Anything else gives -1, even the digit 3, since only some keys are
    // named.
    const Case cases[] = {
        {"1", 0x02},     {"2", 0x03},      {"5", 0x06},   {"E", 0x12},   {"S", 0x1F},   {"M", 0x32},
        {"KP7", 0x47},   {"KP8", 0x48},    {"KP9", 0x49}, {"KPMINUS", 0x4A},            {"KP4", 0x4B},
        {"KP5", 0x4C},   {"KP6", 0x4D},    {"KPPLUS", 0x4E},                            {"KP1", 0x4F},
        {"KP2", 0x50},   {"KP3", 0x51},    {"KP0", 0x52}, {"0x2A", 0x2A}, {"0X1d", 0x1D}, {"0xff", 0xFF},
        {"e", 0x12},     {"kp0", 0x52},
        // Not keys of the timeline.
        {"3", -1},       {"F1", -1},       {"0x", -1},    {"0x100", -1}, {"0xG1", -1},  {"KP10", -1},
        {"", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(TimelineKeyCode(c.name), c.code) << "key '" << c.name << "'";
}

TEST(ToolsTimeline, EveryCommandWithItsArguments) {
    TimelineEvent e = One("1.5 key KOBA1 E shift ctrl");
    EXPECT_EQ(e.command, TimelineCommand::Key);
    EXPECT_DOUBLE_EQ(e.time, 1.5);
    EXPECT_EQ(e.vessel, "KOBA1");
    EXPECT_EQ(e.keyCode, 0x12);
    EXPECT_TRUE(e.shift && e.ctrl);
    // One modifier alone, to show that ctrl does not bring shift with it.
    e = One("2 key KOBA1 5 ctrl");
    EXPECT_EQ(e.keyCode, 0x06);
    EXPECT_FALSE(e.shift);
    EXPECT_TRUE(e.ctrl);

    // The text is the rest of the line: blanks at both ends go, the two spaces inside stay, and so
    // does the #. Comments therefore can't be cut off before the command is known.
    e = One("3 type   Ann  Lee # not a comment here   ");
    EXPECT_EQ(e.command, TimelineCommand::Type);
    EXPECT_EQ(e.text, "Ann  Lee # not a comment here");
    EXPECT_EQ(One("3 escape").command, TimelineCommand::Escape);

    e = One("4 walker Bob 35 70 80 to KOBA1");
    EXPECT_EQ(e.command, TimelineCommand::Walker);
    EXPECT_EQ(e.other, "Bob");
    EXPECT_EQ(e.age, 35);
    EXPECT_EQ(e.pulse, 70);
    EXPECT_EQ(e.weight, 80);
    EXPECT_EQ(e.vessel, "KOBA1");

    e = One("5 enter ZEmo_Bob KOBA2");
    EXPECT_EQ(e.command, TimelineCommand::Enter);
    EXPECT_EQ(e.other, "ZEmo_Bob");
    EXPECT_EQ(e.vessel, "KOBA2");

    // The vessel field holds the one named first, which docks, and other holds its target.
    // Swapping them would still parse but would turn the command round.
    e = One("6 dock Rescue1 KOBA1");
    EXPECT_EQ(e.command, TimelineCommand::Dock);
    EXPECT_EQ(e.vessel, "Rescue1");
    EXPECT_EQ(e.other, "KOBA1");
    e = One("7 undock Rescue1");
    EXPECT_EQ(e.command, TimelineCommand::Undock);
    EXPECT_EQ(e.vessel, "Rescue1");

    // Here other is the new vessel's name and vessel is the existing one the offsets are measured
    // from. Offsets may be negative or carry an exponent: 3e1 is 30.
    e = One("8 create Rescue1 RescueShip near KOBA1 -20 0.5 3e1");
    EXPECT_EQ(e.command, TimelineCommand::Create);
    EXPECT_EQ(e.other, "Rescue1");
    EXPECT_EQ(e.className, "RescueShip");
    EXPECT_EQ(e.vessel, "KOBA1");
    EXPECT_DOUBLE_EQ(e.x, -20);
    EXPECT_DOUBLE_EQ(e.y, 0.5);
    EXPECT_DOUBLE_EQ(e.z, 30);
    e = One("8 create C1 TARN\\Bin\\KOBA_CargoLeft near KOBA1 0 0 0");
    EXPECT_EQ(e.className, "TARN\\Bin\\KOBA_CargoLeft");

    e = One("9 timeaccel 100");
    EXPECT_EQ(e.command, TimelineCommand::TimeAccel);
    EXPECT_DOUBLE_EQ(e.timeAccel, 100);

    e = One("10 atmosphere KOBA1 10 7000");
    EXPECT_EQ(e.command, TimelineCommand::Atmosphere);
    EXPECT_FALSE(e.atmosphereOff);
    EXPECT_DOUBLE_EQ(e.pressure, 10);
    EXPECT_DOUBLE_EQ(e.airspeed, 7000);
    // The word off stands in place of both numbers, so a reader must look at atmosphereOff before
    // pressure and airspeed.
    e = One("11 atmosphere KOBA1 off");
    EXPECT_TRUE(e.atmosphereOff);
    EXPECT_EQ(e.vessel, "KOBA1");

    e = One("12 trigger KOBA1 55");
    EXPECT_EQ(e.command, TimelineCommand::Trigger);
    EXPECT_EQ(e.area, 55);
    e = One("13 focus Rescue1");
    EXPECT_EQ(e.command, TimelineCommand::Focus);
    EXPECT_EQ(e.vessel, "Rescue1");
    EXPECT_EQ(One("14 hud").command, TimelineCommand::Hud);
    e = One("15 save out/mid.scn");
    EXPECT_EQ(e.command, TimelineCommand::Save);
    EXPECT_EQ(e.text, "out/mid.scn");
}

TEST(ToolsTimeline, FiringOrderIsByTimeThenFileOrder) {
    std::vector<TimelineEvent> ev;
    std::string err;
    ASSERT_TRUE(Read("# a rescue\n"
                     "\n"
                     "5 hud\n"
                     "  1 focus A   # trailing comment\n"
                     "5 escape\n"
                     "1 focus B\n"
                     "0 timeaccel 2\r\n",
                     ev, err))
        << err;
    // ASSERT here, because the lines below index five events and would read past the end of a
    // shorter list.
    ASSERT_EQ(ev.size(), 5u);
    // Line numbers count the comment and the blank line.
    const int lines[] = {7, 4, 6, 3, 5};
    for (int i = 0; i < 5; i++) EXPECT_EQ(ev[i].line, lines[i]) << i;
    EXPECT_EQ(ev[1].vessel, "A");
    EXPECT_EQ(ev[2].vessel, "B");
    EXPECT_DOUBLE_EQ(ev[0].timeAccel, 2);
}

// Lines end at LF, CR LF and a CR alone, each counted.
TEST(ToolsTimeline, EveryKindOfLineEndEndsALine) {
    std::vector<TimelineEvent> ev;
    std::string err;
    ASSERT_TRUE(Read("# an old editor's file\r5 hud\r\n6 focus A\r7 escape\n8 end\r", ev, err)) << err;
    ASSERT_EQ(ev.size(), 4u);
    const int lines[] = {2, 3, 4, 5};
    for (int i = 0; i < 4; i++) EXPECT_EQ(ev[i].line, lines[i]) << i;
    EXPECT_EQ(ev[1].vessel, "A");
    EXPECT_FALSE(Read("1 hud\r2 bogus\r", ev, err));
    EXPECT_EQ(err.find("t.tml:2: "), 0u) << err;
}

TEST(ToolsTimeline, MalformedLinesStopTheReadingWithTheirLine) {
    struct Case {
        const char *line;
        const char *mentions;
    };
    // Each line is paired with a fragment its refusal must contain. Numbers must use up the whole
    // word (1.5.2, 5x), and nan is refused although strtod would read it. The path a/../../x.scn
    // leaves the output folder only at its second "..", so checking how a path begins is not
    // enough.
    const Case cases[] = {
        {"abc hud", "a time"},
        {"1 save /etc/x.scn", "a file inside the output folder (--out), got '/etc/x.scn'"},
        {"1 save ../x.scn", "a file inside the output folder"},
        {"1 save a/../../x.scn", "a file inside the output folder"},
        {"1 save .", "a file inside the output folder"},
        {"-1 hud", "a time"},
        {"1.5.2 hud", "a time"},
        {"nan hud", "a time"},
        {"10", "a command"},
        {"10 jump KOBA1", "got 'jump'"},
        {"10 HUD", "got 'HUD'"},
        {"10 hud now", "'hud'"},
        {"10 escape x", "'escape'"},
        {"10 key KOBA1", "key VESSEL KEY"},
        {"10 key KOBA1 F1", "got 'F1'"},
        {"10 key KOBA1 E alt", "got 'alt'"},
        {"10 key KOBA1 E shift shift", "got 'shift'"},
        {"10 key KOBA1 E shift ctrl x", "key VESSEL KEY"},
        {"10 type", "no text"},
        {"10 type   ", "no text"},
        {"10 walker Bob 35 70 to KOBA1", "walker NAME AGE PULSE WEIGHT to VESSEL"},
        {"10 walker Bob old 70 80 to KOBA1", "an age"},
        {"10 walker Bob 35 70 80.5 to KOBA1", "weight"},
        {"10 walker Bob 35 70 80 into KOBA1", "'to'"},
        {"10 enter Bob", "enter WALKER VESSEL"},
        {"10 dock A", "dock A B"},
        {"10 dock A A", "two different vessels"},
        {"10 undock", "undock A"},
        {"10 create R RescueShip near KOBA1 0 0", "create NAME CLASS near VESSEL X Y Z"},
        {"10 create R RescueShip by KOBA1 0 0 0", "'near'"},
        {"10 create R RescueShip near KOBA1 0 x 0", "a y offset"},
        {"10 timeaccel 0", "above 0"},
        {"10 timeaccel -5", "above 0"},
        {"10 timeaccel fast", "got 'fast'"},
        {"10 atmosphere KOBA1 10", "atmosphere VESSEL PRESSURE AIRSPEED"},
        {"10 atmosphere KOBA1 -1 7000", "pressure of 0 Pa or more"},
        {"10 atmosphere KOBA1 10 -5", "airspeed of 0 m/s or more"},
        {"10 atmosphere KOBA1 10 fast", "an airspeed"},
        {"10 trigger KOBA1", "trigger VESSEL AREA"},
        {"10 trigger KOBA1 5x", "an action area"},
        {"10 focus", "focus VESSEL"},
        {"10 save", "save FILE"},
        {"10 save a b", "save FILE"},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so that the check for no events judges this read and not the one
        // before.
        std::vector<TimelineEvent> ev;
        std::string err;
        // A good line first, so that the bad one is line 2.
        std::string text = std::string("1 hud\n") + c.line + "\n3 hud\n";
        EXPECT_FALSE(Read(text, ev, err)) << c.line;
        // rfind with position 0 can only match at the start, so this tests a prefix.
        EXPECT_EQ(err.rfind("t.tml:2: expected ", 0), 0u) << c.line << " -> " << err;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.line << " -> " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << err;
        // The good first line was read before the bad one, yet its event must not come out: a
        // timeline is taken whole or not at all.
        EXPECT_TRUE(ev.empty()) << "a refused timeline gives no events: " << c.line;
    }
}

TEST(ToolsTimeline, ByteOrderMarkOfTheFirstLineIsSkipped) {
    std::vector<TimelineEvent> ev;
    std::string err;
    // The literal is split because a hex escape takes in every hex digit after it: \xBF1 would be
    // one number, too big for a char.
    ASSERT_TRUE(Read("\xEF\xBB\xBF" "1 hud\n2 hud\n", ev, err)) << err;
    EXPECT_EQ(ev.size(), 2u);
    // Only at the very start of the file.
    EXPECT_FALSE(Read("1 hud\n\xEF\xBB\xBF" "2 hud\n", ev, err));
    EXPECT_EQ(err.rfind("t.tml:2: expected a time", 0), 0u) << err;
}

TEST(ToolsTimeline, EmptyAndCommentOnlyFilesHaveNoEvents) {
    // A timeline without commands is not an error: the read succeeds and gives an empty list. A
    // tab before CR LF counts as blank.
    for (const char *text : {"", "\n\n", "# nothing\n   # more\n", "\t\r\n"}) {
        std::vector<TimelineEvent> ev;
        std::string err;
        EXPECT_TRUE(Read(text, ev, err)) << err;
        EXPECT_TRUE(ev.empty());
    }
}

TEST(ToolsTimeline, TheEndTimeIsTheRunsDefaultLength) {
    std::vector<TimelineEvent> ev;
    std::string err;
    // The end is found wherever its line stands, here between two others.
    ASSERT_TRUE(Read("1 hud\n90 end\n5 hud\n", ev, err)) << err;
    EXPECT_DOUBLE_EQ(TimelineEndTime(ev), 90.0);
    ASSERT_TRUE(Read("1 hud\n", ev, err)) << err;
    // -1 means no end was given. The list still held the 90 s end from the read above, so a read
    // must replace old events, not add to them.
    EXPECT_DOUBLE_EQ(TimelineEndTime(ev), -1.0);
    EXPECT_FALSE(Read("9 end\n10 end\n", ev, err));
    EXPECT_EQ(err, "t.tml:2: expected one 'end', got a second one (the first on line 1)");
    EXPECT_FALSE(Read("9 end now\n", ev, err));
    EXPECT_NE(err.find("t.tml:1: expected 'end'"), std::string::npos) << err;
}

TEST(ToolsTimeline, KeyNamesFromScanCodes) {
    EXPECT_EQ(TimelineKeyName(0x32), "M");
    EXPECT_EQ(TimelineKeyName(0x06), "5");
    EXPECT_EQ(TimelineKeyName(0x4A), "KPMINUS");
    // A code without a name comes back as 0x and two hex digits, a form TimelineKeyCode reads too.
    EXPECT_EQ(TimelineKeyName(0x1E), "0x1E");  // A: not one of the shelter's keys
}

TEST(ToolsTimeline, EachEventKeepsItsLineAfterTheTime) {
    std::vector<TimelineEvent> events;
    std::string err;
    std::istringstream in("  21   walker Bob 35 70 80 to KOBA1\r\n40.5 type Ann Lee  \n");
    ASSERT_TRUE(ParseTimeline("t.tml", in, events, err)) << err;
    ASSERT_EQ(events.size(), 2u);
    // The source starts at the command: the time, the blanks around the line and the CR are gone.
    EXPECT_EQ(events[0].source, "walker Bob 35 70 80 to KOBA1");
    EXPECT_EQ(events[1].source, "type Ann Lee");
}

TEST(ToolsTimeline, AStepTimeIsWrittenSoThatItFiresAtThatStep) {
    // Step times as a session reaches them: sums of 0.05, then of 5 (100x).
    double t = 0;
    std::vector<double> steps;
    // A running sum, not i * 0.05, so that the rounding errors pile up as they do in a session.
    for (int i = 0; i < 2000; i++) steps.push_back(t += 0.05);
    for (int i = 0; i < 200; i++) steps.push_back(t += 5.0);
    for (size_t i = 1; i < steps.size(); i++) {
        const std::string text = TimelineStepTimeText(steps[i]);
        const double back = strtod(text.c_str(), nullptr);
        // The short text can lie just above the step's own time, as 42.65 does for
        // 42.649999999999714. TimelineEventDue has to allow for that, or the event would fire one
        // step late, but by less than a step, or it would fire one early.
        EXPECT_TRUE(TimelineEventDue(back, steps[i])) << text;
        EXPECT_FALSE(TimelineEventDue(back, steps[i - 1])) << text;
        // At most 8 characters, which rules out writing all the digits of the sum.
        EXPECT_LE(text.size(), std::string("10100.00").size()) << text;
    }
    // 853 steps of 0.05 add up to 42.649999999999714.
    EXPECT_EQ(TimelineStepTimeText(steps[852]), "42.65");
    // The 20th sum is about 1, written without a point or trailing zeros. Small times keep their
    // digits and never turn to an exponent.
    EXPECT_EQ(TimelineStepTimeText(steps[19]), "1");
    EXPECT_EQ(TimelineStepTimeText(0.1 + 0.2), "0.3");
    EXPECT_EQ(TimelineStepTimeText(1e-7), "0.0000001");
}
