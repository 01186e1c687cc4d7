// Telemetry rows and the shelter's state read from its scenario lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/Progress.h"
#include "tools/Telemetry.h"

TEST(ToolsTelemetry, ShelterStateFromItsSavedLines) {
    const std::vector<std::string> lines = {
        "STATUS Landed Moon",
        "ZEMOCREW Capt-Ann_Lee-35-70-80",
        "ZEMOCREW -Bo-20-0-60",   // dead: pulse 0
        "ZEMOCREW Doc-Cy-40-5-70",  // pulse 5 counts as dead
        "ZEMOCREW Sci-Di-41-6-70",  // pulse 6 is alive
        "O2_TANK 87.46",
        "SAVEVAR00 0\xA7" "2.05,1\xA7" "1,2\xA7" "0,",
    };
    ShelterState s = ShelterStateFromLines(lines);
    EXPECT_TRUE(s.known);
    EXPECT_DOUBLE_EQ(s.o2Level, 87.46);
    EXPECT_DOUBLE_EQ(s.inflateLevel, 2.05);
    EXPECT_EQ(s.cryoActive, 1);
    EXPECT_EQ(s.destroyed, 0);
    EXPECT_EQ(s.aboard, 4);
    EXPECT_EQ(s.alive, 2);
    ASSERT_EQ(s.crew.size(), 4u);
    EXPECT_EQ(s.crew[0].code, "Capt");
    EXPECT_EQ(s.crew[0].name, "Ann_Lee");
    EXPECT_EQ(s.crew[1].code, "");
    EXPECT_EQ(s.crew[1].name, "Bo");
    EXPECT_EQ(s.crew[2].name, "Cy");
    EXPECT_EQ(s.crew[2].age, 40);
    EXPECT_EQ(s.crew[2].weight, 70);
    EXPECT_FALSE(s.crew[2].alive());
    EXPECT_TRUE(s.crew[3].alive());
}

TEST(ToolsTelemetry, ItemsInAnyOrderAndOverSeveralLines) {
    ShelterState s = ShelterStateFromLines({"SAVEVAR00 2\xA7" "1,0\xA7" "-0.20,", "SAVEVAR01 1\xA7" "0,",
                                            "O2_TANK 0.00"});
    EXPECT_TRUE(s.known);
    EXPECT_DOUBLE_EQ(s.o2Level, 0);
    EXPECT_DOUBLE_EQ(s.inflateLevel, -0.2);
    EXPECT_EQ(s.destroyed, 1);
    EXPECT_EQ(s.cryoActive, 0);
    EXPECT_EQ(s.aboard, 0);
}

TEST(ToolsTelemetry, LinesOfOtherKeysAreIgnored) {
    // O2_TANKX is not the oxygen key for a reader of our own: only the exact key counts.
    ShelterState s = ShelterStateFromLines({"O2_TANKX 3", "ZEMOCREWS x", "RPOS 1 2 3"});
    EXPECT_FALSE(s.known);
    EXPECT_EQ(s.aboard, 0);
}

TEST(ToolsTelemetry, AMemoOfTheLastLinesReadsTheSameAsReadingAfresh) {
    // One vessel's blocks read one after the other through one memo: lines
    // changed, moved by a line put in before them, taken out, of another form.
    const std::string ann = "ZEMOCREW Capt-Ann_Lee-35-70-80", bo = "ZEMOCREW -Bo-20-70-60";
    const std::string sv = "SAVEVAR00 0\xA7" "2.05,1\xA7" "1,2\xA7" "0,";
    struct Case {
        std::vector<std::string> lines;
        int aboard, alive;
        double o2;
    };
    const Case cases[] = {
        {{"STATUS Landed Moon", ann, bo, "O2_TANK 87.46", sv}, 2, 2, 87.46},
        {{"STATUS Landed Moon", ann, bo, "O2_TANK 87.45", sv}, 2, 2, 87.45},               // the oxygen only
        {{"STATUS Landed Moon", ann, "ZEMOCREW -Bo-20-0-60", "O2_TANK 87.45", sv}, 2, 1, 87.45},  // Bo dead
        {{"ZEMOCREW Doc-Cy-40-72-70", "STATUS Landed Moon", ann, bo, "O2_TANK 87.44", sv}, 3, 3, 87.44},  // moved down
        {{ann, "O2_TANK 87.44"}, 1, 1, 87.44},                                             // shorter
        {{"ZEMOCREW Bo-20", "ZEMOCREW  ", "  " + ann, "", "O2_TANK 50.00"}, 2, 1, 50.00},  // other forms, blanks
        {{"O2_TANK 50.00", "ZEMOCREW Bo-20", "ZEMOCREW  ", "  " + ann}, 2, 1, 50.00},     // the same, moved
        {{"STATUS Landed Moon", ann, bo, "O2_TANK 87.46", sv}, 2, 2, 87.46},               // back to the first
    };
    ShelterLineMemo memo;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        const ShelterState kept = ShelterStateFromLines(c.lines, &memo);
        const ShelterState fresh = ShelterStateFromLines(c.lines);
        EXPECT_EQ(c.aboard, kept.aboard) << "block " << i;
        EXPECT_EQ(c.alive, kept.alive) << "block " << i;
        EXPECT_DOUBLE_EQ(c.o2, kept.o2Level) << "block " << i;
        EXPECT_EQ(fresh.known, kept.known) << "block " << i;
        EXPECT_EQ(fresh.inflateLevel, kept.inflateLevel) << "block " << i;
        EXPECT_EQ(fresh.cryoActive, kept.cryoActive) << "block " << i;
        EXPECT_EQ(fresh.destroyed, kept.destroyed) << "block " << i;
        ASSERT_EQ(fresh.crew.size(), kept.crew.size()) << "block " << i;
        for (size_t k = 0; k < kept.crew.size(); ++k) {
            EXPECT_EQ(fresh.crew[k].code, kept.crew[k].code) << "block " << i;
            EXPECT_EQ(fresh.crew[k].name, kept.crew[k].name) << "block " << i;
            EXPECT_EQ(fresh.crew[k].age, kept.crew[k].age) << "block " << i;
            EXPECT_EQ(fresh.crew[k].pulse, kept.crew[k].pulse) << "block " << i;
            EXPECT_EQ(fresh.crew[k].weight, kept.crew[k].weight) << "block " << i;
        }
    }
}

TEST(ToolsTelemetry, RowsOfShelterAndPlainVessel) {
    EXPECT_EQ(TelemetryHeader(),
              "time,vessel,class,altitude_m,airspeed_mps,pressure_pa,lights,oxygen_percent,aboard,alive,"
              "inflation_percent,cryogenic,state,heating_c,id\n");
    TelemetryRow r;
    r.time = 12;
    r.vessel = "KOBA1";
    r.className = "KOBA";
    r.altitude = 0.326;
    r.airspeed = 0;
    r.pressure = 0;
    r.lights = "RR.R";
    r.shelter = true;
    r.state.known = true;
    r.state.o2Level = 99.5;
    r.state.aboard = 3;
    r.state.alive = 2;
    r.state.inflateLevel = 0.52;
    r.state.destroyed = 1;
    r.id = 1;
    // Its HUD not drawn: no heating value.
    EXPECT_EQ(TelemetryLine(r), "12.00,KOBA1,KOBA,0.33,0.000,0.0000,RR.R,99.50,3,2,52,0,destroyed,,1\n");
    r.hudDrawn = true;
    r.heating = 872.456;
    EXPECT_EQ(TelemetryLine(r), "12.00,KOBA1,KOBA,0.33,0.000,0.0000,RR.R,99.50,3,2,52,0,destroyed,872.46,1\n");
    TelemetryRow c;
    c.time = 0.05;
    c.vessel = "KOBA01";
    c.className = "TARN\\Bin\\KOBA_CargoLeft";
    c.altitude = 1.5;
    c.airspeed = 2.25;
    c.id = 2;
    EXPECT_EQ(TelemetryLine(c), "0.05,KOBA01,TARN\\Bin\\KOBA_CargoLeft,1.50,2.250,0.0000,,,,,,,,,2\n");
    c.vessel = "odd,\"name\"";
    EXPECT_EQ(TelemetryLine(c).substr(0, 22), "0.05,\"odd,\"\"name\"\"\",TA");
}

TEST(ToolsTelemetry, InflationAsTheHudShowsIt) {
    struct Case {
        double level;
        int percent;
    };
    // Negative levels show 0; 0.996 already rounds to 100; 1 and more are the
    // inflated pages, 100.
    const Case cases[] = {{-0.2, 0}, {0, 0}, {0.04, 4}, {0.94, 94}, {0.996, 100}, {1.0, 100}, {2.05, 100}};
    for (const Case &c : cases) EXPECT_EQ(InflationPercent(c.level), c.percent) << c.level;
}

TEST(ToolsTelemetry, BeaconLetters) {
    struct Case {
        bool on;
        double r, g, b;
        char letter;
    };
    const Case cases[] = {{false, 0, 1, 0, '.'}, {true, 0, 1, 0, 'G'}, {true, 1, 0, 0, 'R'},
                          {true, 1, 1, 0, 'W'},  {true, 0, 0, 1, 'W'}, {false, 1, 0, 0, '.'}};
    for (const Case &c : cases) EXPECT_EQ(BeaconLetter(c.on, c.r, c.g, c.b), c.letter);
}

TEST(ToolsProgress, ReportsAfterTheDelayThenOnceAnInterval) {
    ProgressLine p(3.0, 1.0);
    struct Case {
        double wall;
        bool due;
    };
    // 10.2 comes after a long step: one report, and the next is due at 11.
    const Case cases[] = {{0.0, false}, {2.99, false}, {3.0, true},  {3.5, false},
                          {4.0, true},  {10.2, true},  {10.9, false}, {11.0, true}};
    for (const Case &c : cases) EXPECT_EQ(p.Due(c.wall), c.due) << c.wall;
}

TEST(ToolsProgress, AZeroIntervalReportsAtEveryCall) {
    ProgressLine p(0.0, 0.0);
    for (double wall : {0.0, 0.0, 0.001, 5.0}) EXPECT_TRUE(p.Due(wall)) << wall;
}

TEST(ToolsProgress, Text) {
    // 100 s simulated in 4 s of wall time: 25 times real time.
    EXPECT_EQ(ProgressLine::Text(100, 4), "koba-sim: 100.00 s simulated, 25.0x real time");
    EXPECT_EQ(ProgressLine::Text(47304000, 20), "koba-sim: 47304000.00 s simulated, 2365200x real time");
    EXPECT_EQ(ProgressLine::Text(5, 0), "koba-sim: 5.00 s simulated, 0.0x real time");
}

TEST(ToolsProgress, ShareDoneAndTimeLeftWhenTheEndIsKnown) {
    // 1000 of 4000 s in 4 s: 250x, 25 %, 3000 / 250 = 12 s left.
    EXPECT_EQ(ProgressLine::Text(1000, 4, 4000), "koba-sim: 1000.00 of 4000.00 s simulated (25%), 250x real time, 12 s left");
    // 3000 s to go at 10x: 300 s, 5 min.
    EXPECT_EQ(ProgressLine::Text(100, 10, 3100), "koba-sim: 100.00 of 3100.00 s simulated (3%), 10.0x real time, 5 min 00 s left");
    // 11700000 s at 1000x, 700000 done: 11000 s left = 3 h 03 min 20 s.
    EXPECT_EQ(ProgressLine::Text(700000, 700, 11700000),
              "koba-sim: 700000.00 of 11700000.00 s simulated (6%), 1000x real time, 3 h 03 min left");
    // No speed yet: no time left.
    EXPECT_EQ(ProgressLine::Text(0, 0, 60), "koba-sim: 0.00 of 60.00 s simulated (0%), 0.0x real time");
}
