// The value-only cockpit texts: the remaining-oxygen line, the EVA result
// messages and the age typed into the add-crew dialog.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <limits>
#include <string>

#include "cockpit/CockpitText.h"

namespace {

std::string Remaining(int alive, double level, double use, double dt) {
    char buf[512];
    memset(buf, 'x', sizeof buf);
    const int n = cockpit::FormatRemainingTime(buf, (int)sizeof buf, alive, level, use, dt);
    EXPECT_EQ(n, (int)strlen(buf));
    return buf;
}

// A consumption of 2^-20 percent in a 1 s step: o2Level = T x 2^-20 then gives
// back exactly T seconds, so the cases below sit exactly where they are meant.
const double kUse = 1.0 / 1048576.0;
double LevelFor(double seconds) { return ldexp(seconds, -20); }

struct RemainingCase {
    double seconds;
    int alive;
    const char *text;
};

TEST(CockpitRemainingTime, FormsByRemainingSeconds) {
    const RemainingCase cases[] = {
        // 18450 s = 5 h 7 min 30 s: 18450 / 3600 = 5.125, 18450 / 60 = 307.5 -> 307 - 300.
        {18450, 1, "05:07 hours O2 remaining (1 crews aboard)"},
        {0, 2, "00:00 hours O2 remaining (2 crews aboard)"},
        {59, 1, "00:00 hours O2 remaining (1 crews aboard)"},
        // 86399 s: 23 h (82800 s) and 1439 whole minutes, 1439 - 1380 = 59.
        {86399, 3, "23:59 hours O2 remaining (3 crews aboard)"},
        {86400, 1, "1 days O2 remaining (1 crews aboard)"},
        // 750000 s / 86400 = 8.68 days.
        {750000, 1, "8 days O2 remaining (1 crews aboard)"},
        // 2591999 s is one second short of a 30-day month: 29 days.
        {2591999, 2, "29 days O2 remaining (2 crews aboard)"},
        {2592000, 1, "1 month 0 days O2 remaining (1 crews aboard)"},
        // 45 days = 3888000 s: 1 month, 45 - 30 = 15 days.
        {45 * 86400.0, 1, "1 month 15 days O2 remaining (1 crews aboard)"},
        // One second short of 12 months: 11 months, 359 total days - 330 = 29.
        {12 * 2592000.0 - 1, 4, "11 month 29 days O2 remaining (4 crews aboard)"},
        {12 * 2592000.0, 1, "1 years O2 remaining (1 crews aboard)"},
        {24 * 2592000.0, 1, "2 years O2 remaining (1 crews aboard)"},
        {25 * 2592000.0, 2, "2 years 1 month O2 remaining (2 crews aboard)"},
        // The largest count of months an int holds minus one: 2147483646 months
        // = 178956970 years (2147483640 months) and 6 months.
        {2147483646.0 * 2592000.0, 1, "178956970 years 6 month O2 remaining (1 crews aboard)"},
        // The largest count of months an int holds, 2^31 - 1 = 2147483647: 7 above
        // the 2147483640 months of 178956970 years.
        {2147483647.0 * 2592000.0, 1, "178956970 years 7 month O2 remaining (1 crews aboard)"},
    };
    for (const RemainingCase &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Remaining(c.alive, LevelFor(c.seconds), kUse, 1.0), c.text);
    }
}

TEST(CockpitRemainingTime, OneLivingMemberAtTheNormalRate) {
    // 50 percent left; one person at 0.0004 / 6 percent per second in 0.05 s
    // steps uses 3.333e-6 per step, 6.667e-5 per second: T = 750000 s = 8.68 days.
    const double dt = 0.05;
    const double use = (0.0004 / 6.0) * dt;
    EXPECT_EQ(Remaining(1, 50.0, use, dt), "8 days O2 remaining (1 crews aboard)");
}

TEST(CockpitRemainingTime, NobodyBreathing) {
    // Dead crew or none: no consumption, whatever the last step measured.
    EXPECT_EQ(Remaining(0, 50.0, kUse, 1.0), "No one aboard - no consumption");
    EXPECT_EQ(Remaining(-1, 50.0, 0.0, 0.0), "No one aboard - no consumption");
}

TEST(CockpitRemainingTime, NoEstimateWithoutAFiniteCountableTime) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        double level, use, dt;
    } cases[] = {
        {100.0, 0.0, 0.0},                // before the first step
        {100.0, 0.0, 0.05},               // somebody came aboard after the step's bookkeeping
        {100.0, 1e-6, 0.0},               // a use without a step length
        {100.0, -1e-6, 0.05},             // no negative consumption
        {100.0, 1e-300, 1.0},             // 1e302 s: beyond any count of months
        {2147483648.0 * 2592000.0 / 1048576.0, kUse, 1.0},  // exactly 2^31 months, one past an int
        {100.0, 1e-6, 1e-320},            // 1 / dt is infinite
        {nan, kUse, 1.0},
        {inf, kUse, 1.0},
        {100.0, nan, 1.0},
        {100.0, kUse, nan},
        {100.0, inf, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.use << " " << c.dt);
        EXPECT_EQ(Remaining(2, c.level, c.use, c.dt), "O2 remaining not yet known (2 crews aboard)");
    }
}

TEST(CockpitEvaResult, MessagePerResult) {
    struct {
        int result;
        const char *text;
    } cases[] = {
        {1, "EVA OK - John Doe left the ship"},
        {2, "Transfer to docked ship Ok - John Doe transfered"},
        {0, "Error, no one on board, unable to EVA"},
        {-1, "Error, cryogenic program in function,, unable to EVA"},
        {-2, "Error, cryogenic program in function, unable to transfer"},
        {-3, "Error, docked ship is already full transfer failed"},
        {-4, "Error, no crew by this name in ship"},
        {-5, "Error, docked ship do not use ZEmo 2.0, ask author to add it"},
        {-6, "Misc error with ZEMO install it again"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        char buf[256] = "";
        EXPECT_TRUE(cockpit::FormatEvaResult(buf, (int)sizeof buf, c.result, "John Doe"));
        EXPECT_STREQ(buf, c.text);
    }
}

TEST(CockpitEvaResult, UnknownResultsLeaveTheLineAlone) {
    for (int result : {3, -7, 99, -999}) {
        char buf[256] = "earlier message";
        EXPECT_FALSE(cockpit::FormatEvaResult(buf, (int)sizeof buf, result, "John Doe")) << result;
        EXPECT_STREQ(buf, "earlier message") << result;
    }
}

TEST(CockpitCrewAge, ParsedAndHeldWithinFiveToHundred) {
    struct {
        const char *text;
        int age;
    } cases[] = {
        {"42", 42},     {"42 years", 42}, {"  42", 42},  {"\t 17", 17}, {"+42", 42},
        {"042", 42},    {"3", 5},         {"0", 5},      {"-7", 5},     {"abc", 5},
        {"", 5},        {"x42", 5},       {"- 42", 5},   {"4 2", 5},    {"5", 5},
        {"6", 6},       {"100", 100},     {"101", 100},  {"150", 100},  {"99", 99},
        // Far beyond an int: held at 100 (or 5), never an overflow.
        {"99999999999999999999", 100},    {"-99999999999999999999", 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(cockpit::ParseCrewAge(c.text), c.age) << '"' << c.text << '"';
    }
}

}  // namespace
