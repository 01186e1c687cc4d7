// The command line of koba-sim: defaults, every refusal, number syntax and
// where a scenario name is looked up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/Options.h"

namespace fs = std::filesystem;

namespace {

// The list is taken by value, so putting the program name in front, where argv has it, leaves the
// caller's table unchanged. The result is the parser's error text, and an empty string means the
// line was accepted.
std::string Parse(std::vector<const char *> args, KobaSimOptions &o) {
    args.insert(args.begin(), "koba-sim");
    return ParseKobaSimOptions((int)args.size(), args.data(), o);
}

}  // namespace

TEST(ToolsOptions, DefaultsOfRun) {
    KobaSimOptions o;
    ASSERT_EQ(Parse({"run", "Shelter"}, o), "");
    EXPECT_EQ(o.mode, KobaSimOptions::MODE_RUN);
    EXPECT_EQ(o.scenario, "Shelter");
    EXPECT_DOUBLE_EQ(o.until, 60.0);
    EXPECT_DOUBLE_EQ(o.dt, 0.05);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_EQ(o.hudWidth, 1024);
    EXPECT_EQ(o.hudHeight, 768);
    EXPECT_FALSE(o.quiet);
    EXPECT_FALSE(o.plainUnknown);
    // An empty string is how a path that was not given is told apart from one that was.
    EXPECT_TRUE(o.timeline.empty() && o.root.empty() && o.save.empty() && o.hudDir.empty() &&
                o.telemetry.empty());
}

TEST(ToolsOptions, EveryOptionTakesItsValue) {
    // The scenario comes last here and first in other tests: its place among the options does not
    // matter. An end time of 0 is accepted, while BadArgumentsAreRefusedWithAReason expects -1 to
    // be refused.
    KobaSimOptions o;
    ASSERT_EQ(Parse({"run", "--until", "0", "--dt", "0.1", "--seed", "42", "--root", "r", "--save", "s.scn",
                     "--hud-dir", "h", "--hud-size", "800x600", "--telemetry", "t.csv", "--quiet", "--timeline",
                     "x.tml", "--plain-unknown", "My scenario"},
                    o),
              "");
    EXPECT_DOUBLE_EQ(o.until, 0.0);
    EXPECT_DOUBLE_EQ(o.dt, 0.1);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.root, "r");
    EXPECT_EQ(o.save, "s.scn");
    EXPECT_EQ(o.hudDir, "h");
    EXPECT_EQ(o.hudWidth, 800);
    EXPECT_EQ(o.hudHeight, 600);
    EXPECT_EQ(o.telemetry, "t.csv");
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.plainUnknown);
    EXPECT_EQ(o.timeline, "x.tml");
    EXPECT_EQ(o.scenario, "My scenario");
}

TEST(ToolsOptions, ValuesAfterAnEqualsSignAndShortForms) {
    KobaSimOptions o;
    ASSERT_EQ(Parse({"run", "S", "--until=5", "--timeline=a b.tml", "-q", "--out=o", "--hud-format=both"}, o), "");
    EXPECT_DOUBLE_EQ(o.until, 5.0);
    EXPECT_TRUE(o.untilGiven);
    EXPECT_EQ(o.timeline, "a b.tml");
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.outDir, "o");
    EXPECT_EQ(o.hudFormat, "both");
    // Without --until the run takes the timeline's end time, else 60 s.
    ASSERT_EQ(Parse({"run", "S", "--no-timeline"}, o), "");
    // The parse before set this to true in the same object, so a parse has to reset what an
    // earlier one left there.
    EXPECT_FALSE(o.untilGiven);
    EXPECT_TRUE(o.noTimeline);
    // Standard input for one of the files taken; standard output for one
    // output, and then the transcript must be off.
    ASSERT_EQ(Parse({"run", "-", "--save", "-", "-q"}, o), "");
    // A lone "-" counts as the scenario argument, not as an unknown option like "-x".
    EXPECT_EQ(o.scenario, "-");
    EXPECT_EQ(o.save, "-");
    ASSERT_EQ(Parse({"run", "S", "--timeline", "-", "--telemetry=-", "--quiet"}, o), "");
    EXPECT_EQ(o.timeline, "-");
}

TEST(ToolsOptions, HelpAndVersion) {
    KobaSimOptions o;
    ASSERT_EQ(Parse({"--help"}, o), "");
    EXPECT_EQ(o.mode, KobaSimOptions::MODE_HELP);
    // Help asked for after a command, whatever else is on the line.
    ASSERT_EQ(Parse({"run", "Burn-up", "--help"}, o), "");
    // Help wins over the command, so the mode must not stay MODE_RUN although "run" was read
    // first.
    EXPECT_EQ(o.mode, KobaSimOptions::MODE_HELP);
    ASSERT_EQ(Parse({"run", "-h"}, o), "");
    EXPECT_EQ(o.mode, KobaSimOptions::MODE_HELP);
    ASSERT_EQ(Parse({"list"}, o), "");
    EXPECT_EQ(o.mode, KobaSimOptions::MODE_LIST);
    ASSERT_EQ(Parse({"list", "--root=r"}, o), "");
    EXPECT_EQ(o.root, "r");
    ASSERT_EQ(Parse({"--version"}, o), "");
    EXPECT_EQ(o.mode, KobaSimOptions::MODE_VERSION);
    // Unlike --help, --version stands alone: a further argument is an error.
    EXPECT_NE(Parse({"--version", "x"}, o), "");
}

// The text in mentions is only a part of the expected error, so the rest of the message can be
// reworded without touching the tables.
struct BadArgs {
    std::vector<const char *> args;
    const char *mentions;  // the reason names what was wrong
};

TEST(ToolsOptions, BadArgumentsAreRefusedWithAReason) {
    // The refusals cover the command, missing and malformed values, ranges, repeated options and
    // options that exclude each other. Limits are tried just past the edge, as with the seed
    // 2147483648, one above the greatest allowed. "0x768" is read as width 0 and height 768, not
    // as a hexadecimal number, and "8x8" is well formed but too small.
    const BadArgs cases[] = {
        {{}, "expected a command"},
        {{"play", "x"}, "'play'"},
        {{"run"}, "expected a SCENARIO"},
        {{"run", "a", "b"}, "second"},
        {{"run", "a", "--dt"}, "--dt: expected a value"},
        {{"run", "a", "--dt", "abc"}, "'abc'"},
        {{"run", "a", "--dt", "0"}, "--dt"},
        {{"run", "a", "--dt", "-0.05"}, "--dt"},
        {{"run", "a", "--dt", "nan"}, "--dt"},
        {{"run", "a", "--until", "-1"}, "--until"},
        {{"run", "a", "--until", "inf"}, "--until"},
        {{"run", "a", "--until", "1e999"}, "--until"},
        {{"run", "a", "--until", "10s"}, "'10s'"},
        {{"run", "a", "--seed", "-3"}, "--seed"},
        {{"run", "a", "--seed", "1.5"}, "--seed"},
        // A seed above the limit says the limit.
        {{"run", "a", "--seed", "99999999999"}, "from 0 to 2147483647, got '99999999999' (above the limit)"},
        {{"run", "a", "--seed", "2147483648"}, "2147483647"},
        {{"run", "a", "--hud-size", "1024"}, "--hud-size"},
        {{"run", "a", "--hud-size", "0x768"}, "--hud-size"},
        {{"run", "a", "--hud-size", "8x8"}, "--hud-size"},
        {{"run", "a", "--hud-size", "1024x-768"}, "--hud-size"},
        {{"run", "a", "--hud-size", "x768"}, "--hud-size"},
        {{"run", "a", "--frobnicate"}, "--frobnicate"},
        {{"run", "a", "--dt", "0.1", "--dt", "0.2"}, "twice"},
        {{"run", "a", "--save", ""}, "--save"},
        {{"run", "a", "--save="}, "--save: expected a value"},
        {{"run", "a", "--quiet=yes"}, "--quiet: expected no value"},
        {{"run", "a", "--until=1", "--until", "2"}, "twice"},
        {{"run", "a", "-x"}, "'-x'"},
        {{"run", "a", "--timeline", "t", "--no-timeline"}, "--no-timeline"},
        {{"run", "-", "--timeline", "-"}, "not both"},
        {{"run", "a", "--save", "-"}, "-q"},
        {{"run", "a", "--save", "-", "--telemetry", "-", "-q"}, "not both"},
        {{"run", "a", "--hud-format", "gif"}, "'gif'"},
        {{"run", "a", "--progress", "-1"}, "--progress"},
        {{"list", "a"}, "'a'"},
        {{"list", "--until", "5"}, "'--until'"},
    };
    for (const BadArgs &c : cases) {
        // Each case starts from fresh options, so no value from an earlier line can cause or hide
        // a refusal.
        KobaSimOptions o;
        std::string err = Parse(c.args, o);
        std::string shown;
        for (const char *a : c.args) shown += std::string(a) + " ";
        // This also catches a bad line that is accepted: its error is empty, and no text from the
        // table can be found in an empty string.
        EXPECT_NE(err.find(c.mentions), std::string::npos) << "args: " << shown << "\nerror: " << err;
        EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
    }
}

TEST(ToolsOptions, StrictNumbers) {
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // Plain decimal notation is accepted, with a sign, an exponent and a point at either end of
    // the digits. Refused are several forms that strtod would take in whole or in part:
    // hexadecimal, inf, nan, a leading blank, and trailing text as in "1.2.3". "1e400" is well
    // formed but beyond the range of a double, which ends near 1.8e308.
    const Case cases[] = {
        {"1", true, 1},       {"-2.5", true, -2.5}, {"1e3", true, 1000}, {".5", true, 0.5},
        {"5.", true, 5},      {"+7", true, 7},      {"", false, 0},      {"1e", false, 0},
        {"0x10", false, 0},   {"inf", false, 0},    {"nan", false, 0},   {"1.2.3", false, 0},
        {" 1", false, 0},     {"1 ", false, 0},     {"-", false, 0},     {".", false, 0},
        {"1e400", false, 0},
    };
    for (const Case &c : cases) {
        // No row has the value -99, so an accepted text whose number was never stored would fail
        // the comparison below.
        double v = -99;
        EXPECT_EQ(ParseStrictDouble(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    long long i = 0;
    // The result is a long long, but the accepted range is that of a 32-bit int: 2147483648 would
    // fit the variable and is still refused.
    EXPECT_TRUE(ParseStrictInt("2147483647", i));
    EXPECT_EQ(i, 2147483647LL);
    EXPECT_FALSE(ParseStrictInt("2147483648", i));
    EXPECT_TRUE(ParseStrictInt("-2147483648", i));
    EXPECT_FALSE(ParseStrictInt("12a", i));
    EXPECT_FALSE(ParseStrictInt("", i));
}

TEST(ToolsOptions, AbsolutePaths) {
    // A relative path is joined to the folder and then shortened: "/home/u" with "../b.csv" loses
    // "u" and gives "/home/b.csv". An absolute path ignores the folder, and an empty one stays
    // empty, so "not given" does not turn into the folder itself.
    EXPECT_EQ(AbsoluteAgainst("/home/u", "out/a.scn"), "/home/u/out/a.scn");
    EXPECT_EQ(AbsoluteAgainst("/home/u", "../b.csv"), "/home/b.csv");
    EXPECT_EQ(AbsoluteAgainst("/home/u", "/tmp/c"), "/tmp/c");
    EXPECT_EQ(AbsoluteAgainst("/home/u", ""), "");
}

// Each test gets its own tree on disk: root stands for the simulator's folder with its Scenarios,
// and cwd for the folder the user works in. "Top" exists twice under root, to show which one is
// preferred.
class ToolsScenarioLookup : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's tree.
        // Ids are reused, so remains under the same name are removed first.
        base = fs::temp_directory_path() / ("koba-tools-lookup-" + std::to_string(::getpid()));
        fs::remove_all(base);
        root = base / "root";
        cwd = base / "work";
        // The folders must exist before Touch runs, because an ofstream creates a file but not its
        // parent folders.
        fs::create_directories(root / "Scenarios" / "KOBA");
        fs::create_directories(cwd / "mine");
        Touch(root / "Scenarios" / "KOBA" / "Shelter on the Moon.scn");
        Touch(root / "Scenarios" / "Top.scn");
        Touch(root / "Scenarios" / "KOBA" / "Top.scn");  // Scenarios/ itself comes first
        Touch(cwd / "local.scn");
        Touch(cwd / "mine" / "deep.scn");
    }
    // The whole tree goes, so a test may add files of its own without removing them.
    void TearDown() override { fs::remove_all(base); }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before any lookup.
    static void Touch(const fs::path &p) { std::ofstream(p) << "BEGIN_SHIPS\nEND_SHIPS\n"; }
    std::string Find(const std::string &typed) { return FindScenario(typed, root.string(), cwd.string()); }
    fs::path base, root, cwd;
};

TEST_F(ToolsScenarioLookup, NamesWithoutAFolder) {
    const fs::path koba = root / "Scenarios" / "KOBA";
    EXPECT_EQ(Find("Shelter on the Moon"), (koba / "Shelter on the Moon.scn").string());
    // The extension is added only when it is missing, so both spellings find one file.
    EXPECT_EQ(Find("Shelter on the Moon.scn"), (koba / "Shelter on the Moon.scn").string());
    // Case is ignored in the search, but the path returned has the spelling of the file on disk.
    EXPECT_EQ(Find("shelter ON the moon"), (koba / "Shelter on the Moon.scn").string());
    EXPECT_EQ(Find("Top"), (root / "Scenarios" / "Top.scn").string());
    EXPECT_EQ(Find("local"), (cwd / "local.scn").string());  // not in the root: the working folder
    EXPECT_EQ(Find("Nowhere"), "");
}

TEST_F(ToolsScenarioLookup, NamesWithAFolder) {
    EXPECT_EQ(Find("mine/deep.scn"), (cwd / "mine" / "deep.scn").string());
    EXPECT_EQ(Find("mine/deep"), (cwd / "mine" / "deep.scn").string());
    // Not the user's: the simulator's own way of naming a scenario, under Scenarios/.
    const fs::path moon = root / "Scenarios" / "KOBA" / "Shelter on the Moon.scn";
    // The working folder has no KOBA folder, so the search goes on under Scenarios/.
    EXPECT_EQ(Find("KOBA/Shelter on the Moon"), moon.string());
    EXPECT_EQ(Find("koba/shelter on the moon.scn"), moon.string());
    EXPECT_EQ(Find((root / "Scenarios" / "Top.scn").string()), (root / "Scenarios" / "Top.scn").string());
    // "./" and "../" mean the user's file only.
    EXPECT_EQ(Find("./KOBA/Shelter on the Moon"), "");
    // From work this climbs to base and down into root, so the file is found by the path as typed,
    // with ".scn" added, and not by a search of the root.
    EXPECT_EQ(Find("../root/Scenarios/Top"), (root / "Scenarios" / "Top.scn").string());
    // ".." parts are never followed inside the root, so nothing outside it is
    // reached through a name of the root.
    EXPECT_EQ(Find("KOBA/../Top"), "");
}

TEST_F(ToolsScenarioLookup, WhereItLookedIsToldInOrder) {
    std::vector<std::string> looked;
    EXPECT_EQ(FindScenario("Nowhere", root.string(), cwd.string(), &looked), "");
    // For a bare name the root comes first: Scenarios itself, then its subfolder, and the working
    // folder last.
    EXPECT_EQ(looked, (std::vector<std::string>{(root / "Scenarios").string(), (root / "Scenarios" / "KOBA").string(),
                                                cwd.string()}));
    // The list still holds three folders from the call before. The exact comparison that follows
    // requires each call to start it afresh.
    EXPECT_EQ(FindScenario("runs/x", root.string(), cwd.string(), &looked), "");
    // With a folder in the name the order turns round: the user's own folder is tried before
    // Scenarios/.
    EXPECT_EQ(looked, (std::vector<std::string>{(cwd / "runs").string(), (root / "Scenarios" / "runs").string()}));
    EXPECT_EQ(FindScenario("./x", root.string(), cwd.string(), &looked), "");
    EXPECT_EQ(looked, (std::vector<std::string>{cwd.string()}));
}

TEST_F(ToolsScenarioLookup, TimelinesAreFoundLikeScenarios) {
    // The timeline is put beside the scenario of the same name, so the extension passed to
    // FindRootFile has to decide which of the two is returned.
    std::ofstream(root / "Scenarios" / "KOBA" / "Shelter on the Moon.tml") << "1 hud\n";
    const std::string tml = (root / "Scenarios" / "KOBA" / "Shelter on the Moon.tml").string();
    EXPECT_EQ(FindRootFile("Shelter on the Moon", ".tml", root.string(), cwd.string()), tml);
    EXPECT_EQ(FindRootFile("KOBA/Shelter on the Moon.tml", ".tml", root.string(), cwd.string()), tml);
    EXPECT_EQ(FindRootFile("Top", ".tml", root.string(), cwd.string()), "");  // Top.scn is no timeline
}

TEST(ToolsOptions, OutputPathsGoUnderTheOutputFolder) {
    // The expected path is built from kDefaultOutDir, so the default folder can be renamed without
    // changing this test.
    EXPECT_EQ(OutputPath("/home/u", "", "s.scn"), std::string("/home/u/") + kDefaultOutDir + "/s.scn");
    // The parts are applied from left to right, and an absolute part replaces all before it:
    // "runs/a" lands under /home/u, "/tmp/o" does not, and "/abs/s.scn" ignores both folders.
    EXPECT_EQ(OutputPath("/home/u", "runs/a", "hud"), "/home/u/runs/a/hud");
    EXPECT_EQ(OutputPath("/home/u", "/tmp/o", "t/x.csv"), "/tmp/o/t/x.csv");
    EXPECT_EQ(OutputPath("/home/u", "o", "/abs/s.scn"), "/abs/s.scn");
    EXPECT_EQ(OutputPath("/home/u", "o", "../s.scn"), "/home/u/s.scn");  // the user's own choice
    // "-" means standard output and must not become a file of that name in the output folder. The
    // empty name stays empty, for an output that was not asked for.
    EXPECT_EQ(OutputPath("/home/u", "o", "-"), "-");
    EXPECT_EQ(OutputPath("/home/u", "o", ""), "");
}

TEST(ToolsOptions, ServeTakesItsOwnOptions) {
    KobaSimOptions o;
    ASSERT_EQ(Parse({"serve", "Rescue on the Moon"}, o), "");
    EXPECT_EQ(o.mode, KobaSimOptions::MODE_SERVE);
    EXPECT_EQ(o.port, 8642);
    EXPECT_EQ(o.listen, "127.0.0.1");
    EXPECT_TRUE(o.record.empty() && o.outDir.empty());
    EXPECT_FALSE(o.startNow);
    EXPECT_TRUE(o.timeline.empty() && !o.noTimeline);  // the scenario's own, as run plays it
    ASSERT_EQ(Parse({"serve", "S", "--timeline", "t.tml", "--start-now"}, o), "");
    EXPECT_EQ(o.timeline, "t.tml");
    EXPECT_TRUE(o.startNow);
    // The same object held a timeline and a start-now flag from the parse before. The new line
    // must not be refused because of them.
    ASSERT_EQ(Parse({"serve", "S", "--no-timeline"}, o), "");
    EXPECT_TRUE(o.noTimeline);
    ASSERT_EQ(Parse({"serve", "S", "--port", "0", "--listen", "::1", "--record", "r.tml", "--out", "o", "--dt",
                     "0.02", "--seed", "7", "--root", "R", "--hud-size", "800x600"},
                    o),
              "");
    // Port 0 is valid and leaves the choice of a free port to the system, so the lowest refused
    // value in the table below is -1. At the other end 65536 is refused, one above the highest TCP
    // port.
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.listen, "::1");
    EXPECT_EQ(o.record, "r.tml");
    EXPECT_EQ(o.outDir, "o");
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.hudWidth, 800);
    // --report belongs to run; the table below expects serve to refuse it.
    ASSERT_EQ(Parse({"run", "S", "--report", "r.html"}, o), "");
    EXPECT_EQ(o.report, "r.html");

    const BadArgs cases[] = {
        {{"serve"}, "serve: expected a SCENARIO"},
        {{"serve", "S", "--port", "65536"}, "--port"},
        {{"serve", "S", "--port", "-1"}, "--port"},
        {{"serve", "S", "--port", "80x"}, "'80x'"},
        // What only a run does is no option of serve, and the other way round.
        {{"serve", "S", "--until", "10"}, "expected an option of serve, got '--until'"},
        {{"serve", "S", "--timeline", "t.tml", "--no-timeline"}, "--no-timeline: expected without --timeline"},
        {{"run", "S", "--start-now"}, "'--start-now'"},
        {{"serve", "S", "--report", "r.html"}, "'--report'"},
        {{"run", "S", "--port", "8000"}, "expected an option of run, got '--port'"},
        {{"run", "S", "--record", "r.tml"}, "'--record'"},
        {{"serve", "S", "--record", ""}, "--record"},
        {{"serve", "S", "--save", "x.scn"}, "'--save'"},
        {{"serve", "-"}, "not standard input"},
    };
    for (const BadArgs &c : cases) {
        // The options object is shared by all the cases and keeps what earlier lines stored, so
        // each refusal must depend on its own arguments alone.
        std::string err = Parse(c.args, o);
        // The message prints args[0], so each case in this table needs at least one argument; the
        // empty list used in BadArgumentsAreRefusedWithAReason would read past the end here.
        EXPECT_NE(err.find(c.mentions), std::string::npos) << c.args[0] << " ...\nerror: " << err;
    }
}
