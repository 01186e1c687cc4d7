// Start-up of the crew system: Init and DeclareAirlock, the function table
// built from the add-on's file names, the suit mesh choice, the add-on's
// version and the notice on the debug line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crew/FunctionTable.h"
#include "crew/tests/CrewTestWorld.h"

namespace {

std::string Row(int i) {
    return std::string(functionCodes[i]) + "|" + functionMeshes[i] + "|" + functionRoles[i];
}

void WriteIdFile(const std::string &name) {
    ASSERT_TRUE(sim::WriteRootFile("Config/ZEMOIdConfig/" + name, "not read"));
}

// Builds the table by starting the first vessel's crew system.
OBJHANDLE StartFirstVessel() {
    OBJHANDLE h = MakeVessel("First");
    EXPECT_EQ(TestVessel(h)->crew.Init(h), 1);
    return h;
}

const char *const kBuiltInRows[16] = {
    "Capt|zemo/zemop|pilot",          "Ast|zemo/zemo|astronaut",
    "Sec|zemo/zemoSEC|security",      "Vip|zemo/zemoVIP|vip",
    "Sci|zemo/zemoSCI|scientist",     "Bio|zemo/zemoSCI|biologist",
    "Doc|zemo/zemoMED|doctor",        "Geo|zemo/zemoSCI|geologist",
    "Exo|zemo/zemoSCI|exobiologist",  "Clim|zemo/zemoSCI|climatologist",
    "APhy|zemo/zemoSCI|astrophysicist", "Chem|zemo/zemoSCI|chemist",
    "Eng|zemo/zemoTECH|engineer",     "Min|zemo/zemoTECH|miner",
    "Tech|zemo/zemoTECH|technician",  "Spe|zemo/zemoTECH|mission specialist",
};

TEST(CrewFunctionTable, BuiltInRowsWithoutFiles) {
    ASSERT_TRUE(StartCrewWorld());
    StartFirstVessel();
    ASSERT_EQ(functionCount, 17);
    EXPECT_EQ(Row(0), "|zemo/zemo|passenger");
    for (int i = 0; i < 16; i++) EXPECT_EQ(Row(i + 1), kBuiltInRows[i]) << i;

    CrewManager &crew = TestVessel(sim::FindVessel("First"))->crew;
    struct Case {
        const char *code, *mesh;
    } cases[] = {
        {"Sci", "zemo/zemoSCI"}, {"sCI", "zemo/zemoSCI"}, {"Capt", "zemo/zemop"},
        {"Spe", "zemo/zemoTECH"},  // the last row is reached
        {"Pax", "zemo/zemo"},    {"Crew", "zemo/zemo"},   {"", "zemo/zemo"},
        {nullptr, "zemo/zemo"},
    };
    for (const Case &c : cases) {
        snprintf(evaMeshName, sizeof(evaMeshName), "stale");
        crew.ChooseEvaMesh(c.code);
        EXPECT_STREQ(evaMeshName, c.mesh) << (c.code ? c.code : "null");
    }
}

TEST(CrewFunctionTable, FileRowComesFirstAndWins) {
    ASSERT_TRUE(StartCrewWorld());
    WriteIdFile("zemoSCI-astronomer-Ast.cfg");
    OBJHANDLE h = StartFirstVessel();
    ASSERT_EQ(functionCount, 18);
    EXPECT_EQ(Row(1), "Ast|zemo/zemoSCI|astronomer");
    for (int i = 0; i < 16; i++) EXPECT_EQ(Row(i + 2), kBuiltInRows[i]) << i;
    TestVessel(h)->crew.ChooseEvaMesh("ast");
    EXPECT_STREQ(evaMeshName, "zemo/zemoSCI");  // not the built-in zemo/zemo
}

// 13 file rows (14 in all) still get the built-in rows; 14 file rows do not.
TEST(CrewFunctionTable, BuiltInRowsOnlyWhileFewFileRows) {
    struct Case {
        int files, wantCount;
        const char *captMesh;
    } cases[] = {{13, 1 + 13 + 16, "zemo/zemop"}, {14, 1 + 14, "zemo/zemo"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files);
        ASSERT_TRUE(StartCrewWorld());
        functionCount = 0;
        for (int i = 0; i < c.files; i++) {
            char name[64];
            snprintf(name, sizeof(name), "suit%02d-role%02d-C%02d.cfg", i, i, i);
            WriteIdFile(name);
        }
        BuildFunctionTable();
        EXPECT_EQ(functionCount, c.wantCount);
        // The last file row: file number files - 1.
        char last[64];
        snprintf(last, sizeof(last), "C%02d|zemo/suit%02d|role%02d", c.files - 1, c.files - 1, c.files - 1);
        EXPECT_EQ(Row(c.files), last);
        CrewManager m;
        m.ChooseEvaMesh("Capt");
        EXPECT_STREQ(evaMeshName, c.captMesh);
    }
}

TEST(CrewFunctionTable, FileScanStopsAt253Rows) {
    ASSERT_TRUE(StartCrewWorld());
    for (int i = 0; i < 260; i++) {
        char name[64];
        snprintf(name, sizeof(name), "s%03d-r-C%03d.cfg", i, i);
        WriteIdFile(name);
    }
    BuildFunctionTable();
    EXPECT_EQ(functionCount, 253);
    EXPECT_EQ(Row(252), "C251|zemo/s251|r");  // files s000 .. s251 made rows 1 .. 252
    EXPECT_EQ(functionMeshes[253][0], '\0');
}

TEST(CrewFunctionTable, FileNames) {
    struct Case {
        const char *name;
        const char *row;  // null: no row
    } cases[] = {
        {"zemoSCI-geologist-Geo.cfg", "Geo|zemo/zemoSCI|geologist"},
        {"ABCDEFGHIJKLMNOPQR-r-Ab.cfg", "Ab|zemo/ABCDEFGHIJKLMNOPQR|r"},  // 18-character prefix
        {"ABCDEFGHIJKLMNOPQRS-r-Ab.cfg", nullptr},                        // 19
        {"zemoSCI-geologist.cfg", nullptr},                               // one "-"
        {"p-r-A.cfg", nullptr},                                           // 1-character code
        {"p-r-Ab.cfg", "Ab|zemo/p|r"},
        {"p-r-Abcd.cfg", "Abcd|zemo/p|r"},
        {"p-r-Abcde.cfg", nullptr},                                       // 5
        {"p-abcdefghijklmnopqrstuvwxyz-Ab.cfg", "Ab|zemo/p|abcdefghijklmnopqrstuvwx"},  // role cut to 24
        {"p-r-Ab", nullptr},                                              // no "." after the code
        {"p-r-Ab.x.cfg", "Ab|zemo/p|r"},
        {"-r-Ab.cfg", "Ab|zemo/|r"},
        {"p-r-a-b.cfg", "a-b|zemo/p|r"},
    };
    for (const Case &c : cases) {
        char code[5], mesh[25], role[25];
        int ok = ParseFunctionFileName(c.name, code, mesh, role);
        EXPECT_EQ(ok, c.row ? 1 : 0) << c.name;
        if (ok && c.row) {
            EXPECT_EQ(std::string(code) + "|" + mesh + "|" + role, c.row) << c.name;
        }
    }
}

TEST(CrewFunctionTable, RefusedNamesAreSkippedAndTheScanGoesOn) {
    ASSERT_TRUE(StartCrewWorld());
    // Listed in name order: a, b, c, d.
    WriteIdFile("a-bad.cfg");
    WriteIdFile("b-role-Bb.cfg");
    WriteIdFile("c-role-X.cfg");
    WriteIdFile("d-role-Dd.cfg");
    ASSERT_TRUE(sim::WriteRootFile("Config/ZEMOIdConfig/e-role-Ee.txt", ""));  // not *.cfg
    BuildFunctionTable();
    EXPECT_EQ(functionCount, 1 + 2 + 16);
    EXPECT_EQ(Row(1), "Bb|zemo/b|role");
    EXPECT_EQ(Row(2), "Dd|zemo/d|role");
    EXPECT_EQ(Row(3), kBuiltInRows[0]);
}

TEST(CrewFunctionTable, MissingFolderLeavesBuiltInRows) {
    ASSERT_TRUE(sim::ResetTestWorld());
    ASSERT_TRUE(sim::WriteRootFile("Modules/ZEmo.dll", "x"));
    BuildFunctionTable();
    EXPECT_EQ(functionCount, 17);
}

TEST(CrewStartup, InitSetsTheStartState) {
    ASSERT_TRUE(StartCrewWorld());
    EXPECT_EQ(TestVessel(MakeVessel("Null"))->crew.Init(nullptr), -1);
    EXPECT_EQ(crewManagerCount, 0);
    EXPECT_EQ(functionCount, 0);

    OBJHANDLE h = MakeVessel("Shelter");
    CrewManager &c = TestVessel(h)->crew;
    ASSERT_EQ(c.Init(h), 1);
    EXPECT_EQ(c.stateFlags, 1);
    EXPECT_EQ(c.airlockIndex, 0);
    EXPECT_EQ(crewManagerCount, 1);
    EXPECT_EQ(functionCount, 17);
    EXPECT_EQ(c.crewCount, 0);
    EXPECT_EQ(c.maxSeats, 8);
    EXPECT_EQ(c.crewLinesLoaded, -1);
    EXPECT_EQ(c.addCrewMass, 1);
    EXPECT_EQ(c.doorState, 1);
    EXPECT_EQ(c.evaRecordValue, 100);
    EXPECT_EQ(c.evaPosition.z, 3.0);
    EXPECT_EQ(c.vessel, h);
    EXPECT_EQ(c.versionNoticeUntil, 0.0);  // add-on current
    EXPECT_EQ(airlockTable[0].vesselHandle, h);

    EXPECT_EQ(c.SetEvaPlacement(_V(0, 1, 1.7), _V(0.1, 0, 0)), 0);  // not ready yet
    EXPECT_EQ(c.evaPosition.y, 0.0);
    EXPECT_EQ(c.DeclareAirlock(2, -1, 1, -1, 3, 1, 2.5f), 0);
    EXPECT_EQ(c.stateFlags, 1);
    ASSERT_EQ(c.DeclareAirlock(0, -1, 1, -1, 3, 1, 2.5f), 1);
    EXPECT_EQ(c.stateFlags, 3);
    EXPECT_EQ(c.doorState, 0);
    EXPECT_EQ(airlockTable[0].freeSeats, 8);
    EXPECT_EQ(airlockTable[0].deleteOnIngress, 0);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.z, 8.0);
    ASSERT_EQ(c.SetEvaPlacement(_V(0, 1, 1.7), _V(0.1, 0, 0)), 1);
    EXPECT_EQ(c.evaPosition.y, 1.0);
    EXPECT_EQ(c.evaRotation.x, 0.1);

    // A second vessel takes the next record and does not rebuild the table.
    WriteIdFile("late-role-Lt.cfg");
    OBJHANDLE h2 = MakeVessel("Second", _V(0, 0, 20));
    ASSERT_EQ(TestVessel(h2)->crew.Init(h2), 1);
    EXPECT_EQ(TestVessel(h2)->crew.airlockIndex, 1);
    EXPECT_EQ(functionCount, 17);
}

TEST(CrewStartup, MissingAddonShowsTheErrorOnEveryStep) {
    ASSERT_TRUE(StartCrewWorld(ADDON_MISSING));
    OBJHANDLE h = MakeVessel("Shelter");
    CrewManager &c = TestVessel(h)->crew;
    EXPECT_EQ(c.Init(h), -999);
    EXPECT_EQ(c.stateFlags, 0);
    EXPECT_EQ(crewManagerCount, 0);
    for (int step = 0; step < 3; step++) {
        oapiDebugString()[0] = '\0';
        c.UpdateVersionNotice("KOBA");
        EXPECT_STREQ(oapiDebugString(), "KOBA ERROR ZEMO 2.0 not properly initialised in your code.");
    }
}

TEST(CrewStartup, AddonVersion) {
    struct Case {
        const char *file;  // null: no version file
        float want;
    } cases[] = {
        {"2.0\n", 2.0f},
        {"2.1", 2.1f},
        {"1.5\r\n", 1.5f},
        {"  2.5 beta", 2.5f},
        {"abc", 0.0f},
        {"2.00000000000009", 2.0f},  // only 13 characters are read
        {"1234567890123456", 1234567890123.0f},
        {nullptr, -1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        ASSERT_TRUE(StartCrewWorld(ADDON_MISSING));
        crewAddonVersion = 0.0f;
        if (c.file) {
            ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", c.file));
        }
        EXPECT_EQ(ReadCrewAddonVersion(), c.want);
    }
    // A version once read stays; a missing file is tried again next time.
    ASSERT_TRUE(StartCrewWorld(ADDON_MISSING));
    crewAddonVersion = 0.0f;
    EXPECT_EQ(ReadCrewAddonVersion(), -1.0f);
    ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "1.5"));
    EXPECT_EQ(ReadCrewAddonVersion(), 1.5f);
    ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0"));
    EXPECT_EQ(ReadCrewAddonVersion(), 1.5f);
}

// With an outdated add-on the notice runs for the first 20 s of system time:
// the download line for 10 s of every 15, the short line for the other 5,
// blinking (0.75 s on, 0.25 s off) in the last 5 s, then gone for good.
TEST(CrewStartup, VersionNoticeOverTime) {
    ASSERT_TRUE(StartCrewWorld(ADDON_OUTDATED, 0.25));  // 0.25 s steps: exact times
    OBJHANDLE h = MakeReadyVessel("Shelter", 1, 4);
    CrewManager &c = TestVessel(h)->crew;
    ASSERT_EQ(c.versionNoticeUntil, oapiGetSysTime() + 20.0);
    ASSERT_EQ(oapiGetSysTime(), 0.0);
    const std::string download =
        "KOBA require \"Zemo\" ver 2.0 or higher. Download at " ZEMO_DOWNLOAD_ADDRESS " ";
    struct Case {
        double t;
        std::string line;
    } cases[] = {
        {0.25, download + "(20)"},                        // 19.75 left
        {9.75, download + "(10)"},                        // 10.25 left, 9.75 mod 15 below 10
        {10.0, "Your version of ZEMO is outdated (10)"},  // 10 mod 15 is not below 10
        {14.75, "Your version of ZEMO is outdated (5)"},  // 5.25 left
        {15.0, "Your version of ZEMO is outdated (5)"},   // 5 left: blinking, 0.0 into the second
        {15.5, "Your version of ZEMO is outdated (4)"},   // 4.5 left: printed to the even 4
        {15.75, ""},                                      // 0.75 into the second: dark
        {16.25, "Your version of ZEMO is outdated (4)"},  // 3.75 left
        {20.0, "Your version of ZEMO is outdated (0)"},   // the notice ends with the next step
        {20.25, ""},
    };
    size_t next = 0;
    while (next < sizeof(cases) / sizeof(cases[0])) {
        sim::Step();
        c.UpdateVersionNotice("KOBA");
        if (oapiGetSysTime() == cases[next].t) {
            EXPECT_EQ(std::string(oapiDebugString()), cases[next].line) << cases[next].t;
            next++;
        }
        ASSERT_LT(oapiGetSysTime(), 21.0);
    }
    EXPECT_EQ(c.versionNoticeUntil, -1.0);
    // Over: nothing more is written.
    snprintf(oapiDebugString(), OAPI_DEBUG_STRING_SIZE, "other");
    sim::Step();
    c.UpdateVersionNotice("KOBA");
    EXPECT_STREQ(oapiDebugString(), "other");
}

TEST(CrewStartup, NoNoticeForACurrentAddon) {
    ASSERT_TRUE(StartCrewWorld(ADDON_CURRENT));
    OBJHANDLE h = MakeReadyVessel("Shelter", 1, 4);
    CrewManager &c = TestVessel(h)->crew;
    EXPECT_EQ(c.versionNoticeUntil, 0.0);
    oapiDebugString()[0] = '\0';
    sim::Step();
    c.UpdateVersionNotice("KOBA");
    EXPECT_STREQ(oapiDebugString(), "");
}

TEST(CrewStartup, MissingVersionFileCountsAsOutdated) {
    ASSERT_TRUE(StartCrewWorld(ADDON_MISSING));
    ASSERT_TRUE(sim::WriteRootFile("Modules/ZEmo.dll", "stand-in"));
    OBJHANDLE h = MakeReadyVessel("Shelter", 1, 4);
    EXPECT_EQ(TestVessel(h)->crew.versionNoticeUntil, oapiGetSysTime() + 20.0);
}

// The notice ends 20 s of system time after the crew system started, not at
// 20 s of the clock.
TEST(CrewStartup, NoticeRunsFromTheStartOfTheCrewSystem) {
    struct Case {
        const char *version;  // null: no version file
        double until;         // at a start 0.5 s into the run; 0: no notice
    } cases[] = {
        {"1.5", 20.5}, {nullptr, 20.5}, {"1.99", 20.5}, {"2.0", 0.0}, {"2.1", 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version ? c.version : "none");
        ASSERT_TRUE(StartCrewWorld(ADDON_MISSING, 0.25));
        crewAddonVersion = 0.0f;
        ASSERT_TRUE(sim::WriteRootFile("Modules/ZEmo.dll", "stand-in"));
        if (c.version) {
            ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", c.version));
        }
        sim::Step(2);
        ASSERT_EQ(oapiGetSysTime(), 0.5);
        OBJHANDLE h = MakeReadyVessel("Shelter", 1, 4);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(TestVessel(h)->crew.versionNoticeUntil, c.until);
    }
}

}  // namespace
