// The live page's commands: each form becomes the timeline line it stands
// for; anything malformed, unknown or reaching outside is refused with a
// reason and yields nothing to apply.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tools/PageCommand.h"

namespace {

// Feeds JSON texts to ParsePageCommand and checks its three results: the bool, the PageCommand and
// the error text. An accepted event carries the exact timeline line in pc.line and the fields read
// from that line in pc.event; a refused command leaves a one-line reason in err. Rules() hands out
// a fresh set of limits at each call, two classes and a save folder, so a test can add to its own
// copy without touching the others. TimelineTimeText is tested apart from commands: the text it
// writes for a time must give the same double back through strtod.
PageCommandRules Rules() {
    PageCommandRules r;
    r.classes = {"KOBA", "RescueShip"};
    r.saveFolder = "/out";
    return r;
}

}  // namespace

TEST(ToolsPageCommand, EachFormIsTheTimelineLineItStandsFor) {
    struct Case {
        const char *json;
        const char *line;
    };
    // The order of the words is that of the timeline, not of the JSON keys: "near" comes before x,
    // y and z in a create line, and "to" closes a walker line after age, pulse and weight. A flag
    // that is false leaves no word, so KP7 with "shift":false gives the same line as without it.
    // Numbers appear in their short form, -1.5 and 25, not -1.500 or 25.0.
    const Case cases[] = {
        {R"({"cmd":"key","vessel":"KOBA1","key":"5"})", "key KOBA1 5"},
        {R"({"cmd":"key","vessel":"KOBA1","key":"M","shift":true,"ctrl":true})", "key KOBA1 M shift ctrl"},
        {R"({"cmd":"key","vessel":"KOBA1","key":"KP7","shift":false})", "key KOBA1 KP7"},
        {R"({"cmd":"type","text":"Ann Lee"})", "type Ann Lee"},
        {R"({"cmd":"escape"})", "escape"},
        {R"({"cmd":"walker","name":"Bob","age":35,"pulse":70,"weight":80,"vessel":"KOBA1"})",
         "walker Bob 35 70 80 to KOBA1"},
        {R"({"cmd":"enter","walker":"ZEmo_Bob","vessel":"KOBA1"})", "enter ZEmo_Bob KOBA1"},
        {R"({"cmd":"dock","vessel":"Rescue1","to":"KOBA1"})", "dock Rescue1 KOBA1"},
        {R"({"cmd":"undock","vessel":"Rescue1"})", "undock Rescue1"},
        {R"({"cmd":"create","name":"Rescue1","class":"RescueShip","near":"KOBA1","x":0,"y":-1.5,"z":25})",
         "create Rescue1 RescueShip near KOBA1 0 -1.5 25"},
        {R"({"cmd":"trigger","vessel":"KOBA1","area":2})", "trigger KOBA1 2"},
        {R"({"cmd":"atmosphere","vessel":"KOBA1","pressure":101325,"airspeed":7800.5})",
         "atmosphere KOBA1 101325 7800.5"},
        {R"({"cmd":"atmosphere","vessel":"KOBA1","off":true})", "atmosphere KOBA1 off"},
        {R"({"cmd":"focus","vessel":"KOBA2"})", "focus KOBA2"},
        // A name in any script, as a timeline names it.
        {R"({"cmd":"key","vessel":"Müller","key":"S"})", "key Müller S"},
        {R"({"cmd":"dock","vessel":"Rettung-月","to":"Müller"})", "dock Rettung-月 Müller"},
        {R"({"cmd":"save","name":"live.scn"})", "save live.scn"},
        {R"({"cmd":"timeaccel","x":100000})", "timeaccel 100000"},
        {R"({"cmd":"timeaccel","x":1})", "timeaccel 1"},
    };
    for (const Case &c : cases) {
        PageCommand pc;
        std::string err;
        // An ASSERT, unlike the EXPECTs below it, ends the test at the first refused form, since
        // kind and line mean nothing after a failed parse.
        ASSERT_TRUE(ParsePageCommand(c.json, Rules(), pc, err)) << c.json << ": " << err;
        EXPECT_EQ(pc.kind, PageCommand::EVENT) << c.json;
        EXPECT_EQ(pc.line, c.line) << c.json;
    }
}

TEST(ToolsPageCommand, TheEventIsWhatTheTimelineReaderMakesOfTheLine) {
    PageCommand pc;
    std::string err;
    // pc and err are used again for the parses that follow, so each check reads only what the
    // parse just before it had to set.
    ASSERT_TRUE(ParsePageCommand(R"({"cmd":"key","vessel":"KOBA1","key":"E","shift":true})", Rules(), pc, err));
    EXPECT_EQ(pc.event.command, TimelineCommand::Key);
    EXPECT_EQ(pc.event.vessel, "KOBA1");
    EXPECT_EQ(pc.event.keyCode, 0x12);  // E's scan code
    EXPECT_TRUE(pc.event.shift);
    EXPECT_FALSE(pc.event.ctrl);

    // The answer keeps its inner blanks; the leading ones go, as a replay reads them.
    ASSERT_TRUE(ParsePageCommand(R"({"cmd":"type","text":"  Ann  Lee #1 "})", Rules(), pc, err));
    // The trailing blank goes as well, and the two blanks between the words stay. A '#' after
    // other text belongs to the answer here, while "#1" alone is refused as no text in
    // RefusalsSayWhy.
    EXPECT_EQ(pc.event.text, "Ann  Lee #1");

    // A save goes into the output folder, its label the name as given.
    ASSERT_TRUE(ParsePageCommand(R"({"cmd":"save","name":"a.scn"})", Rules(), pc, err));
    EXPECT_EQ(pc.event.text, "a.scn");
    EXPECT_EQ(pc.event.savePath, "/out/a.scn");

    // Never onto what the session reads or records, also when the output
    // folder is spelled another way.
    PageCommandRules rules = Rules();
    // Each entry pairs a path with the words the refusal uses for it. The save path for
    // "session.tml" is /out/session.tml, which equals the kept /out/./session.tml only once both
    // are brought to one spelling; a plain comparison of strings would let the save through.
    rules.kept = {{"/out/./session.tml", "the recording (--record)"}, {"/out/played.scn", "the scenario played"}};
    EXPECT_FALSE(ParsePageCommand(R"({"cmd":"save","name":"session.tml"})", rules, pc, err));
    EXPECT_EQ(err, "save: 'session.tml' is the recording (--record); choose another name");
    EXPECT_FALSE(ParsePageCommand(R"({"cmd":"save","name":"played.scn"})", rules, pc, err));
    EXPECT_EQ(err, "save: 'played.scn' is the scenario played; choose another name");
    // Only the whole file name counts: session.scn shares its stem with the kept session.tml and
    // is still free to use.
    EXPECT_TRUE(ParsePageCommand(R"({"cmd":"save","name":"session.scn"})", rules, pc, err)) << err;
}

TEST(ToolsPageCommand, PauseAndResumeAreNoWorldEvents) {
    PageCommand pc;
    std::string err;
    ASSERT_TRUE(ParsePageCommand(R"({"cmd":"pause"})", Rules(), pc, err));
    // Only the kind is checked, because these two carry nothing for the timeline; the caller must
    // tell them from EVENT before it looks at pc.event.
    EXPECT_EQ(pc.kind, PageCommand::PAUSE);
    ASSERT_TRUE(ParsePageCommand(R"({"cmd":"resume"})", Rules(), pc, err));
    EXPECT_EQ(pc.kind, PageCommand::RESUME);
}

TEST(ToolsPageCommand, RefusalsSayWhy) {
    struct Case {
        std::string json;
        // A fragment to be found anywhere in the error. The words around it may change freely, but
        // a change to the fragment itself breaks its case.
        const char *mentions;
    };
    // In these raw strings a backslash reaches the JSON reader as it stands, so \n in a vessel's
    // name becomes a real line break only after decoding, and the check on names has to come after
    // that. A weight of 8000000000 is whole but above 2147483647, the largest 32-bit int, and is
    // refused with the same words as 35.5. The time acceleration is tried just outside its range,
    // at 0.5 and 100001, while the first test accepts the ends 1 and 100000.
    const Case cases[] = {
        {"", "JSON object"},
        {"[1,2]", "JSON object"},
        {R"({"cmd":"key","vessel":"KOBA1",)", "JSON object"},
        {R"({"vessel":"KOBA1"})", "no \"cmd\""},
        {R"({"cmd":5})", "no \"cmd\""},
        {R"({"cmd":"fly"})", "unknown command 'fly'"},
        {R"({"cmd":"key","vessel":"KOBA1","key":"5","force":1})", "unknown field 'force'"},
        {R"({"cmd":"key","vessel":"KOBA1"})", "'key' is missing"},
        {R"({"cmd":"key","vessel":"KOBA1","key":"X"})", "must be one of"},
        {R"({"cmd":"key","vessel":"KOBA1","key":"0x1F"})", "must be one of"},
        {R"({"cmd":"key","vessel":"KOBA1","key":5})", "must be a text"},
        {R"({"cmd":"key","vessel":"KOBA1","key":"5","shift":"yes"})", "true or false"},
        // A name that would make a second event, or a comment, of the line.
        {R"({"cmd":"key","vessel":"KOBA1\n1 save x","key":"5"})", "without blanks"},
        {R"({"cmd":"focus","vessel":"KOBA 1"})", "without blanks"},
        {R"({"cmd":"focus","vessel":"#KOBA1"})", "without blanks"},
        {R"({"cmd":"focus","vessel":"KOBA\u00851"})", "without blanks"},  // a C1 control (NEL)
        {R"({"cmd":"focus","vessel":""})", "without blanks"},
        {R"({"cmd":"type","text":"Ann\nLee"})", "'text' must be"},
        {R"({"cmd":"type","text":"   "})", "'text' must be"},
        {R"({"cmd":"type","text":"#1"})", "no text"},
        {R"({"cmd":"walker","name":"Bob Lee","age":35,"pulse":70,"weight":80,"vessel":"KOBA1"})", "'name' must be"},
        {R"({"cmd":"walker","name":"Bob","age":35.5,"pulse":70,"weight":80,"vessel":"KOBA1"})", "whole number"},
        {R"({"cmd":"walker","name":"Bob","age":35,"pulse":70,"weight":8000000000,"vessel":"KOBA1"})", "whole number"},
        {R"({"cmd":"create","name":"R1","class":"..\\..\\x","near":"KOBA1","x":0,"y":0,"z":0})", "vessel class"},
        {R"({"cmd":"create","name":"R1","class":"Shuttle","near":"KOBA1","x":0,"y":0,"z":0})",
         "(KOBA, RescueShip)"},
        {R"({"cmd":"atmosphere","vessel":"KOBA1","pressure":100})", "'airspeed'"},
        {R"({"cmd":"atmosphere","vessel":"KOBA1","off":true,"pressure":100})", "'off'"},
        {R"({"cmd":"atmosphere","vessel":"KOBA1","pressure":-1,"airspeed":0})", "0 Pa or more"},
        {R"({"cmd":"timeaccel","x":0.5})", "from 1 to 100000"},
        {R"({"cmd":"timeaccel","x":100001})", "from 1 to 100000"},
        {R"({"cmd":"save","name":"../x.scn"})", "output folder"},
        {R"({"cmd":"save","name":"/etc/x.scn"})", "output folder"},
        {R"({"cmd":"save","name":"sub/x.scn"})", "output folder"},
        {R"({"cmd":"save","name":"a\\b.scn"})", "output folder"},
        {R"({"cmd":"save","name":".hidden"})", "output folder"},
        {R"({"cmd":"save","name":"x..scn"})", "output folder"},
        {R"({"cmd":"dock","vessel":"KOBA1","to":"KOBA1"})", "two different vessels"},
    };
    for (const Case &c : cases) {
        PageCommand pc;
        std::string err;
        EXPECT_FALSE(ParsePageCommand(c.json, Rules(), pc, err)) << c.json;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.json << "\nerror: " << err;
        // Holds for the cases with a line break in their input too: an error that quoted such a
        // value as it is would run over two lines.
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    }
}

TEST(ToolsPageCommand, TimesAreWrittenSoThatTheyReadBackExactly) {
    // 0.05 added 41 times is not 2.05 in binary: the text must be the
    // number's own, not a rounded one.
    double t = 0;
    // The sum must be built step by step, since each addition rounds and the small errors pile up;
    // 41 * 0.05 in one go need not give the same double.
    for (int i = 0; i < 41; i++) t += 0.05;
    const double samples[] = {0, 1, 2.05, t, 0.1 + 0.2, 11700000.5, 1e-7};
    for (double v : samples) {
        std::string text = TimelineTimeText(v);
        // 1e-7 is the sample that matters here: the usual short form of such a small number has an
        // exponent, so it must be written out in plain decimals.
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        // The exact comparison of doubles is meant: a tolerance would accept the rounded text this
        // test is there to rule out.
        EXPECT_EQ(strtod(text.c_str(), nullptr), v) << text;
    }
    EXPECT_EQ(TimelineTimeText(2.5), "2.5");
    EXPECT_EQ(TimelineTimeText(100000), "100000");
    // "2.05" would read back as the double nearest to 2.05, a neighbour of t, so the longer text
    // is needed.
    EXPECT_NE(TimelineTimeText(t), "2.05");
}
