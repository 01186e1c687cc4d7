// Scenario files: the simulator's own files, errors with their line, the
// vessel's lines, and saving that reloads to the same file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

#include "sim/WorldState.h"
#include "sim/tests/Probe.h"

using probe::Probe;

namespace {
const double kPi = 3.14159265358979323846;

// The simulator's own scenario files are outside data, kept beside the
// project (REAL_SCENARIOS); the tests that read them skip when it is absent.
std::string Data(const std::string &name) { return std::string(REAL_SCENARIOS) + "/" + name; }
bool HaveRealScenarios() { return std::filesystem::is_directory(REAL_SCENARIOS); }
#define SKIP_WITHOUT_REAL_SCENARIOS() \
    if (!HaveRealScenarios()) GTEST_SKIP() << "no real scenario files at " << REAL_SCENARIOS

std::string Slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(SimRealScenarios, EveryFileLoadsWithItsVesselsAsPlainOnes) {
    SKIP_WITHOUT_REAL_SCENARIOS();
    struct Case {
        const char *file;
        std::vector<std::string> ships;
        const char *focus;
    } cases[] = {
        {"Challenge 2 - Lunar transfer.scn", {"Luna-OB1", "GL-1"}, "GL-1"},
        {"Challenge 4 - Entry and landing.scn", {"GL-1"}, "GL-1"},
        {"Docked at ISS.scn", {"ISS", "Mir", "Luna-OB1", "GL-01", "GL-02", "SH-01"}, "GL-02"},
        {"Surface impact model.scn", {"GL-01S"}, "GL-01S"},
    };
    for (const Case &c : cases) {
        probe::FreshWorld();
        sim::LoadOptions lo;
        lo.unknownClassesAsPlain = true;
        ASSERT_TRUE(sim::LoadScenario(Data(c.file), lo)) << sim::LastError();
        std::vector<std::string> names;
        for (OBJHANDLE h : sim::Vessels()) names.push_back(oapiGetVesselInterface(h)->GetName());
        EXPECT_EQ(c.ships, names) << c.file;
        char focus[32];
        oapiGetObjectName(oapiGetFocusObject(), focus, sizeof focus);
        EXPECT_STREQ(c.focus, focus);
    }
}

TEST(SimRealScenarios, StandardLinesKeepTheirMeaning) {
    SKIP_WITHOUT_REAL_SCENARIOS();
    probe::FreshWorld();
    sim::LoadOptions lo;
    lo.unknownClassesAsPlain = true;
    ASSERT_TRUE(sim::LoadScenario(Data("Docked at ISS.scn"), lo)) << sim::LastError();
    // "Mir" has no class of its own: its name stands for it.
    EXPECT_STREQ("Mir", oapiGetVesselInterface(probe::ByName("Mir"))->GetClassName());
    EXPECT_STREQ("ShuttleA", oapiGetVesselInterface(probe::ByName("SH-01"))->GetClassName());
    // STATUS Landed: at rest on the surface; Orbiting: free.
    EXPECT_TRUE(sim::Record(probe::ByName("SH-01"))->landed);
    EXPECT_TRUE(sim::Record(probe::ByName("GL-01"))->landed);
    EXPECT_NEAR(174.13 * kPi / 180, sim::Record(probe::ByName("GL-01"))->hdg, 1e-12);
    EXPECT_FALSE(sim::Record(probe::ByName("ISS"))->landed);
    EXPECT_EQ("586 466 0 0", sim::Record(probe::ByName("GL-02"))->navFreq);

    probe::FreshWorld();
    ASSERT_TRUE(sim::LoadScenario(Data("Challenge 2 - Lunar transfer.scn"), lo)) << sim::LastError();
    HostVesselData *wheel = sim::Record(probe::ByName("Luna-OB1"));
    EXPECT_TRUE(wheel->transponderEnabled);
    EXPECT_EQ(494u, wheel->transponderChannel);
    EXPECT_FALSE(wheel->landed);
    EXPECT_EQ(1775769.83, wheel->pos.x);
    EXPECT_EQ(-1544.868, wheel->vel.z);
    EXPECT_NEAR(10 * kPi / 180, wheel->vrot.z, 1e-15);
    EXPECT_NEAR(-80.91 * kPi / 180, sim::MatrixToEuler(wheel->rot).z, 1e-12);
}

TEST(SimRealScenarios, UnknownClassesAreReportedByNameAndLine) {
    SKIP_WITHOUT_REAL_SCENARIOS();
    struct Case {
        const char *file;
        const char *error;
    } cases[] = {
        // Every unknown class in one message, each once (DeltaGlider of
        // lines 69 and 77), at the line of the first.
        {"Challenge 2 - Lunar transfer.scn",
         ":47: unknown vessel classes Wheel (line 47: no class file Config\\Wheel.cfg), Deltaglider (line 56: no class "
         "file Config\\Deltaglider.cfg)"},
        {"Challenge 4 - Entry and landing.scn",
         ":39: unknown vessel class Deltaglider (no class file Config\\Deltaglider.cfg)"},
        {"Docked at ISS.scn",
         ":52: unknown vessel classes ProjectAlpha_ISS (line 52: no class file Config\\ProjectAlpha_ISS.cfg), Mir "
         "(line 58: no class file Config\\Mir.cfg), Wheel (line 63: no class file Config\\Wheel.cfg), DeltaGlider "
         "(line 69: no class file Config\\DeltaGlider.cfg), ShuttleA (line 87: no class file Config\\ShuttleA.cfg)"},
        {"Surface impact model.scn", ":46: unknown vessel class DG-S (no class file Config\\DG-S.cfg)"},
    };
    for (const Case &c : cases) {
        probe::FreshWorld();
        EXPECT_FALSE(sim::LoadScenario(Data(c.file)));
        EXPECT_EQ(Data(c.file) + c.error, sim::LastError());
        EXPECT_EQ(0u, oapiGetVesselCount());  // nothing half-loaded
    }
}

TEST(SimScenario, MalformedFilesNameTheLineAndWhatWasExpected) {
    const char nul[] = "BEGIN_ENVIRONMENT\n  System Sol\n\0l\nEND_ENVIRONMENT\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {std::string(nul, sizeof nul - 1), ":3: expected text, found a NUL byte"},
        {"BEGIN_SHIPS\nA:Probe\n  STATUS Landed Moon\n", ":2: expected END after the lines of A"},
        {"BEGIN_SHIPS\nA:Probe\nEND\n", ":1: expected END_SHIPS"},
        {"BEGIN_SHIPS\nA:Probe\nEND_SHIPS\n", ":3: expected END after the lines of A"},
        {"stray text\n", ":1: expected a BEGIN_ section"},
        {"BEGIN_ENVIRONMENT\n  Body Mars\nEND_ENVIRONMENT\n", ":2: expected Body Moon or Body Earth"},
        {"BEGIN_ENVIRONMENT\n  System Sol\n", ":1: expected END_ENVIRONMENT"},
        {"BEGIN_FOCUS\n  Ship B\nEND_FOCUS\nBEGIN_SHIPS\nA:Probe\nEND\nEND_SHIPS\n",
         ":2: expected the focus ship B in BEGIN_SHIPS"},
        {"BEGIN_SHIPS\n:Probe\nEND\nEND_SHIPS\n", ":2: expected NAME:CLASS"},
        {"BEGIN_DESC\nno end", ":1: expected END_DESC"},
        // The stand-in's own lines: a value that is not a finite number, or
        // not the line's form, is refused with its line.
        {"BEGIN_SHIPS\nA:Probe\n  STATUS Landed Moon\n  POS nan 0\nEND\nEND_SHIPS\n",
         ":4: expected POS LONGITUDE LATITUDE (degrees), got \"POS nan 0\""},
        {"BEGIN_SHIPS\nA:Probe\n  RPOS 1 inf 0\nEND\nEND_SHIPS\n", ":3: expected RPOS X Y Z (m), got \"RPOS 1 inf 0\""},
        {"BEGIN_SHIPS\nA:Probe\n  HEADING -nan\nEND\nEND_SHIPS\n", ":3: expected HEADING DEGREES, got \"HEADING -nan\""},
        {"BEGIN_SHIPS\nA:Probe\n  FUEL 1e999\nEND\nEND_SHIPS\n", ":3: expected FUEL LEVEL, got \"FUEL 1e999\""},
        {"BEGIN_SHIPS\nA:Probe\n  PRPLEVEL 0:nan\nEND\nEND_SHIPS\n",
         ":3: expected PRPLEVEL TANK:LEVEL ..., got \"PRPLEVEL 0:nan\""},
        {"BEGIN_SHIPS\nA:Probe\n  STATUS Flying Moon\nEND\nEND_SHIPS\n",
         ":3: expected STATUS Landed|Orbiting BODY, got \"STATUS Flying Moon\""},
        {"BEGIN_SHIPS\nA:Probe\n  XPDR -4\nEND\nEND_SHIPS\n", ":3: expected XPDR CHANNEL, got \"XPDR -4\""},
        // Finite, but beyond what a save brings back (a step at 1e308 m/s
        // saved RPOS nan; a heading of 1e308 degrees saved inf): refused
        // with the bounds.
        {"BEGIN_SHIPS\nA:Probe\n  RVEL 0 1e308 0\nEND\nEND_SHIPS\n",
         ":3: expected RVEL X Y Z (m/s) of at most 1e9 either way, got \"RVEL 0 1e308 0\""},
        {"BEGIN_SHIPS\nA:Probe\n  HEADING 1e308\nEND\nEND_SHIPS\n",
         ":3: expected HEADING DEGREES of at most 1e9 either way, got \"HEADING 1e308\""},
        {"BEGIN_SHIPS\nA:Probe\n  RPOS 1e100 0 0\nEND\nEND_SHIPS\n",
         ":3: expected RPOS X Y Z (m) of at most 1e15 either way, got \"RPOS 1e100 0 0\""},
        {"BEGIN_SHIPS\nA:Probe\n  STATUS Landed Moon\n  POS 0 -2e9\nEND\nEND_SHIPS\n",
         ":4: expected POS LONGITUDE LATITUDE (degrees) of at most 1e9 either way, got \"POS 0 -2e9\""},
        // A shelter's item the shelter could not write again (its two
        // decimals would not fit the item): refused, whatever its index.
        {"BEGIN_SHIPS\nA:Probe\n  SAVEVAR00 0\xA7" "1e308,1\xA7" "0,\nEND\nEND_SHIPS\n",
         ":3: expected SAVEVARnn items with values of at most 1e15 either way, got \"SAVEVAR00 0\xA7" "1e308,1\xA7"
         "0,\""},
        {"BEGIN_SHIPS\nA:Probe\n  savevar01 7\xA7" "0,2\xA7-2e15\nEND\nEND_SHIPS\n",
         ":3: expected SAVEVARnn items with values of at most 1e15 either way, got \"savevar01 7\xA7" "0,2\xA7-2e15\""},
        {"BEGIN_SHIPS\nA:Probe\n  AROT 0 0 " + std::string(70, '9') + "\nEND\nEND_SHIPS\n",
         ":3: expected AROT X Y Z (degrees) of at most 1e9 either way, got \"AROT 0 0 " + std::string(51, '9') +
             "...\""},
    };
    int n = 0;
    for (const Case &c : cases) {
        probe::FreshWorld();
        std::string path = probe::WriteScenario("bad" + std::to_string(n++) + ".scn", c.text);
        EXPECT_FALSE(sim::LoadScenario(path)) << c.text;
        EXPECT_EQ(0u, sim::LastError().find(path + c.error)) << sim::LastError();
    }
    probe::FreshWorld();
    EXPECT_FALSE(sim::LoadScenario("no-such-file.scn"));
    EXPECT_NE(std::string::npos, sim::LastError().find("no-such-file.scn"));
    // An empty file is no scenario: said so, nothing created.
    for (const char *text : {"", "\n  \r\n\t\n", "\xEF\xBB\xBF"}) {
        probe::FreshWorld();
        std::string path = probe::WriteScenario("empty.scn", text);
        EXPECT_FALSE(sim::LoadScenario(path));
        EXPECT_EQ(path + ": expected a scenario, the file is empty", sim::LastError());
        EXPECT_EQ(0u, oapiGetVesselCount());
    }
}

TEST(SimScenario, AByteOrderMarkIsRead) {
    probe::FreshWorld();
    std::string path =
        probe::WriteScenario("bom.scn", "\xEF\xBB\xBF" "BEGIN_SHIPS\r\nA:Probe\r\n  XPDR 12\r\nEND\r\nEND_SHIPS\r\n");
    ASSERT_TRUE(sim::LoadScenario(path)) << sim::LastError();
    EXPECT_EQ(12u, sim::Record(sim::FindVessel("A"))->transponderChannel);
}

TEST(SimScenario, TheBodyOfStatusIsHonouredOrRefused) {
    // Without a Body line the ships' STATUS says where the scenario plays.
    probe::FreshWorld("Moon");
    std::string path = probe::WriteScenario(
        "earth.scn", "BEGIN_SHIPS\nA:Probe\n  STATUS Orbiting Earth\n  RPOS 0 6471000 0\nEND\nEND_SHIPS\n");
    ASSERT_TRUE(sim::LoadScenario(path)) << sim::LastError();
    EXPECT_STREQ("Earth", sim::BodyName());
    EXPECT_NEAR(100000, oapiGetVesselInterface(sim::FindVessel("A"))->GetAltitude(), 1e-6);

    // A ship whose module runs is never moved to another body.
    struct Case {
        std::string text;
        const char *error;
    } cases[] = {
        {"BEGIN_ENVIRONMENT\n  Body Moon\nEND_ENVIRONMENT\nBEGIN_SHIPS\nA:Probe\n  STATUS Landed Earth\n  POS 0 0\nEND\n"
         "END_SHIPS\n",
         ":6: cannot simulate A: it is at the Earth, and this scenario plays at the Moon"},
        {"BEGIN_SHIPS\nA:Probe\n  STATUS Landed Mars\n  POS 0 0\nEND\nEND_SHIPS\n",
         ":3: cannot simulate A: it is at Mars, which the stand-in does not simulate"},
        {"BEGIN_SHIPS\nA:Probe\n  STATUS Orbiting Moon\n  ELEMENTS 2238000 0 90 0 0 0 51544.5\nEND\nEND_SHIPS\n",
         ":3: cannot simulate A: it is placed by orbital ELEMENTS, which the stand-in does not use"},
        {"BEGIN_SHIPS\nA:Probe\n  STATUS Landed Moon\n  BASE Brighton Beach:1\nEND\nEND_SHIPS\n",
         ":3: cannot simulate A: it is landed at a base (BASE), which the stand-in does not know"},
    };
    int n = 0;
    for (const Case &c : cases) {
        probe::FreshWorld();
        std::string p = probe::WriteScenario("body" + std::to_string(n++) + ".scn", c.text);
        EXPECT_FALSE(sim::LoadScenario(p));
        EXPECT_EQ(p + c.error, sim::LastError());
        EXPECT_EQ(0u, oapiGetVesselCount());
    }
}

// A passive ship where the stand-in cannot simulate it stays there and keeps
// every line; one it can simulate keeps its other lines, in their order.
TEST(SimScenario, PassiveShipsKeepTheirLines) {
    probe::FreshWorld();
    sim::RegisterPlainClass("Rock", 500, 2);
    std::string path = probe::WriteScenario(
        "keep.scn",
        "BEGIN_SHIPS\n"
        "P:Probe\n  STATUS Landed Moon\n  POS 1 2\nEND\n"
        "Far:Rock\n  STATUS Orbiting Earth\n  RPOS 1 2 3\n  SKIN BLUE\n  RVEL 4 5 6\nEND\n"
        "Near\n  GEAR 1 1.0\n  STATUS Orbiting Moon\n  RPOS 0 1737500 0\n  IDS 0:560 100\n  RVEL 0 -1 0\n  XPDR 7\nEND\n"
        "END_SHIPS\n");
    sim::LoadOptions lo;
    lo.unknownClassesAsPlain = true;
    ASSERT_TRUE(sim::LoadScenario(path, lo)) << sim::LastError();
    EXPECT_EQ((std::vector<std::string>{path + ": plays Near as plain vessel: the root has no class of this name",
                                        path + ":7: Far stays where it is, its lines kept as read: it is at the Earth, "
                                               "and this scenario plays at the Moon"}),
              sim::LoadWarnings());
    VECTOR3 farBefore = sim::Record(sim::FindVessel("Far"))->pos;
    sim::Step(20);  // 1 s: Near falls from 100 m at 1 m/s, with the Moon's 1.62 m/s2
    EXPECT_EQ(farBefore.x, sim::Record(sim::FindVessel("Far"))->pos.x);
    EXPECT_EQ((std::vector<std::string>{"STATUS Orbiting Earth", "RPOS 1 2 3", "SKIN BLUE", "RVEL 4 5 6"}),
              sim::SaveVesselLines(sim::FindVessel("Far")));
    std::vector<std::string> near = sim::SaveVesselLines(sim::FindVessel("Near"));
    // More than 1 m lower after a second falling at 1 m/s and faster.
    EXPECT_LT(sim::Record(sim::FindVessel("Near"))->pos.y, 1737499.0);
    // The status lines stand where the first of them stood (AROT added: the
    // stand-in always writes the attitude of a flying vessel; no VROT: it
    // does not turn).
    ASSERT_EQ(7u, near.size());
    EXPECT_EQ("GEAR 1 1.0", near[0]);
    EXPECT_EQ("STATUS Orbiting Moon", near[1]);
    EXPECT_EQ("RPOS", near[2].substr(0, 4));
    EXPECT_EQ("RVEL", near[3].substr(0, 4));
    EXPECT_EQ("AROT", near[4].substr(0, 4));
    // Its IDS names a port a plain vessel does not have: kept as read.
    EXPECT_EQ((std::vector<std::string>{"IDS 0:560 100", "XPDR 7"}), std::vector<std::string>(near.end() - 2, near.end()));

    // The file keeps the block's first line as it was: the name alone.
    std::string saved = std::filesystem::absolute("keep-saved.scn").string();
    ASSERT_TRUE(sim::SaveScenario(saved)) << sim::LastError();
    EXPECT_NE(std::string::npos, Slurp(saved).find("\nNear\n  GEAR 1 1.0\n"));
}

// A landed ship as the simulator saves it: its base, altitude and attitude
// lines, which the landed model does not write, stay as read, and a value
// its C runtime wrote for a number that is not finite is kept with a warning.
TEST(SimScenario, ALandedShipKeepsTheLinesTheStandInDoesNotModel) {
    probe::FreshWorld();
    const char *block[] = {"STATUS Landed Moon", "BASE Brighton Beach:1", "POS -33.4400000 41.1100000",
                           "HEADING 12.50",      "ALT 2.104",             "AROT 0.000 -4.200 90.000",
                           "VROT 0.0000 0.0000 0.1000", "PRPLEVEL 0:-1.#IO 1:0.5", "XPDR 3"};
    std::string text = "BEGIN_ENVIRONMENT\n  Body Moon\nEND_ENVIRONMENT\nBEGIN_SHIPS\nLander:Unknown\n";
    for (const char *l : block) text += std::string("  ") + l + "\n";
    std::string path = probe::WriteScenario("landed.scn", text + "END\nEND_SHIPS\n");
    sim::LoadOptions lo;
    lo.unknownClassesAsPlain = true;
    ASSERT_TRUE(sim::LoadScenario(path, lo)) << sim::LastError();
    ASSERT_EQ(2u, sim::LoadWarnings().size());
    EXPECT_EQ(path + ":13: Lander: 'PRPLEVEL 0:-1.#IO 1:0.5' holds the simulator's text of a number that is not "
                     "finite: kept as read, its value not used",
              sim::LoadWarnings()[0]);
    sim::Step(20);
    EXPECT_EQ(std::vector<std::string>(std::begin(block), std::end(block)),
              sim::SaveVesselLines(sim::FindVessel("Lander")));
}

TEST(SimScenario, TheVesselGetsExactlyTheLinesOfItsBlock) {
    probe::FreshWorld();
    std::string path = probe::WriteScenario("s.scn",
                                            "BEGIN_DESC\nEND\nEND_DESC\n\n"
                                            "BEGIN_ENVIRONMENT\n  System Sol\n  Date MJD ;\nEND_ENVIRONMENT\n"
                                            "BEGIN_SHIPS\n"
                                            "A:Probe\n"
                                            "  STATUS Landed Moon\n"
                                            "\t GEAR 1 1.0  \n"
                                            "  ZEMOCREW Capt-Bob 42 70 80\n"
                                            "END\n"
                                            "B:Probe\r\n  O2_TANK 50\r\nEND\r\n"
                                            "C:Probe\nEND\n"
                                            "END_SHIPS\n");
    ASSERT_TRUE(sim::LoadScenario(path)) << sim::LastError();
    EXPECT_EQ((std::vector<std::string>{"STATUS Landed Moon", "GEAR 1 1.0  ", "ZEMOCREW Capt-Bob 42 70 80"}),
              sim::As<Probe>(sim::FindVessel("A"))->loaded);
    EXPECT_EQ((std::vector<std::string>{"O2_TANK 50"}), sim::As<Probe>(sim::FindVessel("B"))->loaded);
    EXPECT_TRUE(sim::As<Probe>(sim::FindVessel("C"))->loaded.empty());
    // Every vessel is created before any is post-created; focus comes last.
    std::vector<std::string> order;
    for (const std::string &l : probe::Log())
        if (l.compare(0, 4, "caps") == 0 || l.compare(0, 4, "post") == 0) order.push_back(l);
    EXPECT_EQ((std::vector<std::string>{"caps A", "caps B", "caps C", "postcreation A", "postcreation B",
                                        "postcreation C"}),
              order);
    EXPECT_EQ(sim::FindVessel("A"), oapiGetFocusObject());
}

// koba-sim checks a scenario before the run and loads it after its other
// checks: the file is read once, and what was checked is what is loaded.
TEST(SimScenario, AHeldScenarioIsLoadedAsItWasChecked) {
    probe::FreshWorld();
    std::string path = probe::WriteScenario("held.scn",
                                            "BEGIN_SHIPS\nA:Probe\n  STATUS Landed Moon\nEND\n"
                                            "R:Stone\n  STATUS Landed Moon\nEND\nEND_SHIPS\n");
    sim::LoadOptions plain;
    plain.unknownClassesAsPlain = true;
    ASSERT_TRUE(sim::CheckScenario(path, plain, true)) << sim::LastError();
    const std::vector<std::string> warnings = sim::LoadWarnings();
    ASSERT_EQ(1u, warnings.size());  // Stone played as a plain vessel
    EXPECT_EQ(0u, oapiGetVesselCount());  // checking creates nothing
    // The file changes after the check: the held one is loaded, with its
    // options and its warning.
    probe::WriteScenario("held.scn", "BEGIN_SHIPS\nB:Probe\nEND\nEND_SHIPS\n");
    ASSERT_TRUE(sim::LoadCheckedScenario()) << sim::LastError();
    ASSERT_EQ(2u, oapiGetVesselCount());
    EXPECT_NE(nullptr, sim::FindVessel("A"));
    EXPECT_NE(nullptr, sim::FindVessel("R"));
    EXPECT_EQ(nullptr, sim::FindVessel("B"));
    EXPECT_EQ((std::vector<std::string>{"STATUS Landed Moon"}), sim::As<Probe>(sim::FindVessel("A"))->loaded);
    EXPECT_EQ(warnings, sim::LoadWarnings());
    // It is loaded once; a check without keep, or one that fails, holds nothing.
    EXPECT_FALSE(sim::LoadCheckedScenario());
    EXPECT_FALSE(sim::LastError().empty());
    probe::FreshWorld();
    path = probe::WriteScenario("held.scn", "BEGIN_SHIPS\nB:Probe\nEND\nEND_SHIPS\n");
    ASSERT_TRUE(sim::CheckScenario(path)) << sim::LastError();
    EXPECT_FALSE(sim::LoadCheckedScenario());
    ASSERT_TRUE(sim::CheckScenario(path, sim::LoadOptions(), true));
    EXPECT_FALSE(sim::CheckScenario(probe::WriteScenario("bad.scn", "BEGIN_SHIPS\nX:Probe\n"), sim::LoadOptions(), true));
    EXPECT_FALSE(sim::LoadCheckedScenario());
    EXPECT_EQ(0u, oapiGetVesselCount());
}

TEST(SimScenario, AltPlacesAFlyingVesselUprightAbovePos) {
    probe::FreshWorld();
    std::string path = probe::WriteScenario("alt.scn",
                                            "BEGIN_SHIPS\n"
                                            "Up:Probe\n  STATUS Orbiting Moon\n  POS 90 0\n  HEADING 180\n  ALT 20\nEND\n"
                                            "Given:Probe\n  STATUS Orbiting Moon\n  RPOS 0 0 1737500\n  ALT 20\nEND\n"
                                            "END_SHIPS\n");
    ASSERT_TRUE(sim::LoadScenario(path)) << sim::LastError();
    VESSEL *up = oapiGetVesselInterface(sim::FindVessel("Up"));
    EXPECT_NEAR(20, up->GetAltitude(), 1e-6);
    EXPECT_FALSE(up->GroundContact());
    // Longitude 90: the local vertical is global +z; heading 180: nose south (-y).
    VECTOR3 yAxis, zAxis;
    up->GlobalRot(_V(0, 1, 0), yAxis);
    up->GlobalRot(_V(0, 0, 1), zAxis);
    EXPECT_NEAR(1, yAxis.z, 1e-9);
    EXPECT_NEAR(-1, zAxis.y, 1e-9);
    // RPOS wins over ALT: 1737500 - 1737400 = 100 m.
    EXPECT_NEAR(100, oapiGetVesselInterface(sim::FindVessel("Given"))->GetAltitude(), 1e-6);
}

TEST(SimScenario, ShipsMayShareAName) {
    probe::FreshWorld();
    std::string path = probe::WriteScenario("twins.scn",
                                            "BEGIN_SHIPS\nKOBA01:Probe\n  ONE\nEND\nKOBA01:Probe\n  TWO\nEND\nEND_SHIPS\n");
    ASSERT_TRUE(sim::LoadScenario(path)) << sim::LastError();
    ASSERT_EQ(2u, oapiGetVesselCount());
    // The name finds the first of them.
    EXPECT_EQ(oapiGetVesselByIndex(0), probe::ByName("KOBA01"));
    EXPECT_EQ((std::vector<std::string>{"TWO"}), sim::As<Probe>(oapiGetVesselByIndex(1))->loaded);
}

// A probe of a fresh world (its class set up by caps, when given), its
// standard lines read one at a time into vs.
struct LineReader {
    explicit LineReader(std::function<void(Probe *)> caps = nullptr) {
        probe::FreshWorld();
        probe::g_onClassCaps = caps;
        h = sim::CreateVessel("P", "Probe");
        v = oapiGetVesselInterface(h);
        memset(&vs, 0, sizeof vs);
        vs.version = 2;
    }
    bool Parse(const char *line) {
        std::vector<char> buf(line, line + strlen(line) + 1);
        return sim::ReadStandardLine(buf.data(), sim::Record(h), &vs) == sim::StandardLine::READ;
    }
    OBJHANDLE h;
    VESSEL *v;
    VESSELSTATUS2 vs;
};

TEST(SimScenario, ParsesTheStandardLines) {
    LineReader r;
    const OBJHANDLE h = r.h;
    const VESSELSTATUS2 &vs = r.vs;
    struct Case {
        const char *line;
        bool known;
    } cases[] = {
        {"STATUS Landed Moon", true}, {"POS 10.5 -20.25", true}, {"HEADING 90", true}, {"RPOS 1 2 3", true},
        {"RVEL 4 5 6", true},         {"AROT 180 0 0", true},    {"VROT 0 0 10", true}, {"ALT 250", true},
        {"XPDR 494", true},           {"IDS 0:560 100", true},   {"NAVFREQ 0 0", true}, {"FUEL 0.5", true},
        {"DOCKINFO 0:0,X", true},     {"O2_TANK 50", false},     {"BASE Habana:2", false}, {"POS 1", false},
        {"ELEMENTS 1 2 3", false},    {"RPOS 1 2 x", false},     {"", false},
        // Numbers a file may hold that must not reach an index or a cast.
        {"XPDR 1e300", false},        {"XPDR -1", false},        {"XPDR 99999999999", false},
        {"IDS 4294967297:560 100", false}, {"IDS 0:-5 100", false}, {"PRPLEVEL -1:0.5", false},
        {"PRPLEVEL 7:0.5", true},     {"DOCKINFO x:0,A", false}, {"RPOS nan 0 0", false},
        {"FUEL inf", false},
    };
    for (const Case &c : cases) EXPECT_EQ(c.known, r.Parse(c.line)) << c.line;
    EXPECT_EQ(1, vs.status);
    EXPECT_DOUBLE_EQ(10.5 * kPi / 180, vs.surf_lng);
    EXPECT_DOUBLE_EQ(-20.25 * kPi / 180, vs.surf_lat);
    EXPECT_DOUBLE_EQ(kPi / 2, vs.surf_hdg);
    EXPECT_EQ(3, vs.rpos.z);
    EXPECT_DOUBLE_EQ(kPi, vs.arot.x);
    EXPECT_EQ(494u, sim::Record(h)->transponderChannel);
    EXPECT_TRUE(sim::Record(h)->docks[0].idsEnabled);
    EXPECT_EQ(560u, sim::Record(h)->docks[0].idsChannel);
}

// Words are split at blanks (space, tab, CR, LF) only, the key in any case;
// a value is the whole of its word, never a part of it nor the next word;
// a line of several items is taken whole or not at all.
TEST(SimScenario, StandardLinesAreReadWordByWord) {
    LineReader r;
    const OBJHANDLE h = r.h;
    struct Case {
        const char *line;
        bool known;
        double lng;  // degrees, after the line
    } cases[] = {
        {"pos 1 2", true, 1},
        {"  POS\t3\t4\r\n", true, 3},
        {"POS 5 6 and more", true, 5},
        {"POSX 7 8", false, 5},
        {"POS 7x 8", false, 5},
        {"POS 7", false, 5},
        {"POS 7 8x", false, 5},
        {"POS\v 9 10", false, 5},   // a vertical tab is part of a word: "POS\v" is no key
        {"POS \v9 10", true, 9},    // and a number may start with it, as strtod reads it
        {"PRPLEVEL 0: 0.5", false, 9},  // an empty level, not the next word's
        {"PRPLEVEL 0:0.5 1:", false, 9},
        {"PRPLEVEL 0:0.5:1", false, 9},
        {"IDS 0: 560 100", false, 9},
        {"XPDR 12 extra", true, 9},
        {"STATUS landed Moon", true, 9},
        {"STATUS Landedx Moon", false, 9},
        {"IDS 0:561 100", true, 9},
        {"IDS 0:77 100 0:x 100", false, 9},  // the first beacon is not taken either
        {"DOCKINFO 0:0,A 1", false, 9},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.known, r.Parse(c.line)) << c.line;
        EXPECT_DOUBLE_EQ(c.lng * kPi / 180, r.vs.surf_lng) << c.line;
    }
    EXPECT_EQ(12u, sim::Record(h)->transponderChannel);
    EXPECT_EQ(561u, sim::Record(h)->docks[0].idsChannel);
    EXPECT_TRUE(sim::Record(h)->pendingDockInfo.empty());
}

// A level line of many tanks: every level taken, in order, or none when one
// item is bad, however long the line.
TEST(SimScenario, TankLevelsOfALongLine) {
    LineReader r([](Probe *p) {
        for (int i = 0; i < 12; ++i) p->CreatePropellantResource(100, 50);
    });
    auto masses = [&] {
        std::vector<double> out;
        for (const sim::PropellantRecord &p : sim::Record(r.h)->propellants) out.push_back(p.mass);
        return out;
    };
    EXPECT_FALSE(r.Parse("PRPLEVEL 0:0 1:0 2:0 3:0 4:0 5:0 6:0 7:0 8:0 9:0 10:0 11:x"));
    EXPECT_EQ(std::vector<double>(12, 50.0), masses());
    // Tank 3 named twice: the later level holds. 12 is no tank; 11 is not named.
    EXPECT_TRUE(r.Parse("PRPLEVEL 0:0.125 1:0.25 2:0.375 3:0.5 4:0.625 5:0.75 6:0.875 7:1 8:0 9:0.5 "
                      "3:0.25 10:1.5 12:0.5"));
    EXPECT_EQ((std::vector<double>{12.5, 25, 37.5, 25, 62.5, 75, 87.5, 100, 0, 50, 100, 50}), masses());
}

// A small world with everything the standard lines describe.
void BuildWorld() {
    probe::g_onClassCaps = [](Probe *p) {
        p->CreatePropellantResource(100);
        p->CreatePropellantResource(40, 10);
    };
    sim::CreateOptions landed;
    landed.lng = -33.4375;
    landed.lat = 41.11842;
    landed.hdg = 65;
    OBJHANDLE k = sim::CreateVessel("KOBA1", "Probe", landed);
    sim::CreateOptions flying;
    flying.landed = false;
    flying.altitude = 15000;
    flying.lng = 1;
    flying.velocity = _V(-3.25, 1.5, 1600.125);
    OBJHANDLE r = sim::CreateVessel("Rescue1", "Probe", flying);
    flying.lng = 1.0001;
    OBJHANDLE mate = sim::CreateVessel("Mate", "Probe", flying);
    flying.lng = 2;
    OBJHANDLE s = sim::CreateVessel("Spin", "Probe", flying);
    sim::Record(s)->vrot = _V(0.01, -0.02, 0.3);
    sim::Record(s)->rot = sim::EulerToMatrix(_V(-1e-17, 0.5, 2.5));  // a tiny negative that prints as 0
    VESSEL *kv = oapiGetVesselInterface(k);
    kv->EnableTransponder(true);
    kv->SetTransponderChannel(494);
    kv->EnableIDS(kv->GetDockHandle(0), true);
    kv->SetIDSChannel(kv->GetDockHandle(0), 560);
    sim::As<Probe>(k)->ownLines = {"O2_TANK 87.5", std::string("SAVEVAR01 a\xA7" "b")};
    ASSERT_EQ(0, sim::DockVessels(r, mate));
    sim::SetFocus(k);
}

TEST(SimScenario, SavingWritesTheStandardLines) {
    probe::FreshWorld();
    BuildWorld();
    EXPECT_EQ((std::vector<std::string>{"STATUS Landed Moon", "POS -33.4375000 41.1184200", "HEADING 65.00",
                                        "PRPLEVEL 0:1.000000 1:0.250000", "XPDR 494", "IDS 0:560 100",
                                        "O2_TANK 87.5", std::string("SAVEVAR01 a\xA7" "b")}),
              sim::SaveVesselLines(sim::FindVessel("KOBA1")));
    std::vector<std::string> rescue = sim::SaveVesselLines(sim::FindVessel("Rescue1"));
    ASSERT_EQ(6u, rescue.size());
    EXPECT_EQ("STATUS Orbiting Moon", rescue[0]);
    EXPECT_EQ("RVEL -3.2500 1.5000 1600.1250", rescue[2]);
    EXPECT_EQ("AROT", rescue[3].substr(0, 4));
    EXPECT_EQ("DOCKINFO 0:0,Mate", rescue[5]);
    std::vector<std::string> spin = sim::SaveVesselLines(sim::FindVessel("Spin"));
    // 0.3 rad/s = 17.1887 deg/s
    EXPECT_EQ("VROT 0.5730 -1.1459 17.1887", spin[4]);
    EXPECT_EQ("AROT 0.000 28.648 143.239", spin[3]);
}

TEST(SimScenario, SaveLoadSaveGivesTheSameFile) {
    probe::FreshWorld();
    BuildWorld();
    sim::Step(3);
    std::vector<std::string> &lines = sim::CaptureTranscript();
    // The worlds below each live in their own root.
    std::string firstPath = std::filesystem::absolute("first.scn").string();
    ASSERT_TRUE(sim::SaveScenario(firstPath, "out/first.scn")) << sim::LastError();
    EXPECT_EQ("[      0.15] saved out/first.scn", lines.back());
    std::string first = Slurp(firstPath);
    EXPECT_NE(std::string::npos, first.find("\nKOBA1:Probe\n  STATUS Landed Moon\n"));
    EXPECT_NE(std::string::npos, first.find(std::string("  SAVEVAR01 a\xA7" "b\n")));

    probe::FreshWorld();
    probe::g_onClassCaps = [](Probe *p) {
        p->CreatePropellantResource(100);
        p->CreatePropellantResource(40, 10);
    };
    ASSERT_TRUE(sim::LoadScenario(firstPath)) << sim::LastError();
    // The module's own lines came back to it, the 0xA7 byte unchanged.
    EXPECT_EQ((std::vector<std::string>{"O2_TANK 87.5", std::string("SAVEVAR01 a\xA7" "b")}),
              std::vector<std::string>(sim::As<Probe>(sim::FindVessel("KOBA1"))->loaded.end() - 2,
                                       sim::As<Probe>(sim::FindVessel("KOBA1"))->loaded.end()));
    sim::As<Probe>(sim::FindVessel("KOBA1"))->ownLines = {"O2_TANK 87.5", std::string("SAVEVAR01 a\xA7" "b")};
    EXPECT_EQ(sim::FindVessel("Mate"), oapiGetVesselInterface(sim::FindVessel("Rescue1"))->GetDockStatus(
                                           oapiGetVesselInterface(sim::FindVessel("Rescue1"))->GetDockHandle(0)));
    ASSERT_TRUE(sim::SaveScenario("second.scn")) << sim::LastError();
    EXPECT_EQ(first, Slurp("second.scn"));
}

TEST(SimScenario, WrittenValuesPassByteForByte) {
    probe::FreshWorld();
    OBJHANDLE h = sim::CreateVessel("P", "Probe");
    std::string odd = "x\xA7\xFF\x01y";
    sim::As<Probe>(h)->ownLines = {"K " + odd};
    std::vector<std::string> saved = sim::SaveVesselLines(h);
    EXPECT_EQ("K " + odd, saved.back());
}

}  // namespace

namespace {

// A full disk, simulated through the file layer: the save fails, and the file
// that was there is whole, with nothing left beside it.
TEST(SimScenario, AFailedSaveLeavesTheFileThatWasThere) {
    probe::FreshWorld();
    ASSERT_TRUE(sim::CreateVessel("P", "Probe"));
    namespace fs = std::filesystem;
    const std::string path = fs::absolute("kept.scn").string();
    {
        std::ofstream f(path, std::ios::binary);
        f << "three people\n";
    }
    std::vector<std::string> &lines = sim::CaptureTranscript();
    lines.clear();
    sim::SetDiskSpaceLeft(100);
    EXPECT_FALSE(sim::SaveScenario(path));
    EXPECT_EQ(path + ": cannot write the scenario file: " + strerror(ENOSPC), sim::LastError());
    EXPECT_EQ("three people\n", Slurp(path));
    EXPECT_TRUE(lines.empty());  // no "saved" line for a failed save
    EXPECT_FALSE(fs::exists(path + ".saving"));

    sim::SetDiskSpaceLeft(-1);
    ASSERT_TRUE(sim::SaveScenario(path)) << sim::LastError();
    EXPECT_EQ(0u, Slurp(path).find("BEGIN_ENVIRONMENT\n"));
    EXPECT_TRUE(sim::SaveWarnings().empty());
}

// What a killed save leaves at the temporary names, and what somebody plants
// there: every one is removed and named, nothing is written through a link,
// and the save is a plain file of its own.
TEST(SimScenario, ASaveRemovesWhatIsLeftAtItsTemporaryNames) {
    probe::FreshWorld();
    ASSERT_TRUE(sim::CreateVessel("P", "Probe"));
    namespace fs = std::filesystem;
    const std::string path = fs::absolute("left.scn").string();
    const std::string outside = fs::absolute("outside.txt").string();
    const std::string missing = fs::absolute("not-there.txt").string();
    struct Case {
        const char *what;
        int files;           // .saving, .saving1, ...
        const char *linkTo;  // the first one a link to this file, null: a file
    } cases[] = {
        {"one file of a killed save", 1, nullptr},
        {"all hundred names taken", 100, nullptr},
        {"a link to a file elsewhere", 1, "outside"},
        {"a link to a file not made yet", 1, "missing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream f(outside, std::ios::binary);
            f << "not yours\n";
        }
        for (int n = 0; n < c.files; ++n) {
            const std::string name = path + ".saving" + (n ? std::to_string(n) : std::string());
            if (n == 0 && c.linkTo) {
                fs::create_symlink(std::string(c.linkTo) == "outside" ? outside : missing, name);
            } else {
                std::ofstream f(name, std::ios::binary);
                f << "BEGIN_ENVIRONMENT\n";
            }
        }
        ASSERT_TRUE(sim::SaveScenario(path)) << sim::LastError();
        EXPECT_EQ((size_t)c.files, sim::SaveWarnings().size());
        EXPECT_EQ(path + ".saving: removed, left by a save that did not finish", sim::SaveWarnings().at(0));
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(0u, Slurp(path).find("BEGIN_ENVIRONMENT\n  System"));
        EXPECT_EQ("not yours\n", Slurp(outside));
        EXPECT_FALSE(fs::exists(missing));
        for (int n = 0; n < c.files; ++n)
            EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".saving" + (n ? std::to_string(n) : std::string()))));
    }
    // A folder of the name is nobody's save: it stays, and the next name is taken.
    fs::create_directory(path + ".saving");
    ASSERT_TRUE(sim::SaveScenario(path)) << sim::LastError();
    EXPECT_TRUE(sim::SaveWarnings().empty());
    EXPECT_TRUE(fs::is_directory(path + ".saving"));
    EXPECT_FALSE(fs::exists(path + ".saving1"));
}

}  // namespace

namespace {

// The saved numbers, written without printf, against what "%.*f" makes of the
// rounded value, over the ranges the standard lines hold: surface
// coordinates (7 decimals), headings (2), positions in metres (3), speeds (4),
// angles (3), turn rates (4) and tank levels (6), with the halfway values
// where rounding turns.
std::string PrintfFixed(double x, int digits) {
    double scale = pow(10.0, digits);
    double r = std::round(x * scale) / scale;
    if (r == 0) r = 0;
    char buf[64];
    snprintf(buf, sizeof buf, "%.*f", digits, r);
    return buf;
}

TEST(SimScenario, SavedNumbersAsPrintfWritesThem) {
    struct Range {
        int digits;
        double limit;
    } ranges[] = {{7, 360.0}, {2, 360.0}, {3, 1e9}, {4, 1e5}, {3, 180.0}, {4, 1e3}, {6, 1.0}, {1, 1e15}, {9, 1e6}};
    std::mt19937_64 rng(18);
    int differ = 0, shown = 0;
    for (const Range &r : ranges) {
        std::uniform_real_distribution<double> any(-r.limit, r.limit);
        const double unit = pow(10.0, -r.digits);
        for (int i = 0; i < 20000; ++i) {
            double x = any(rng);
            // x itself, and the value halfway between two printed ones near it.
            double half = (std::floor(x / unit) + 0.5) * unit;
            for (double v : {x, half, nextafter(half, 0.0), nextafter(half, 2 * r.limit), -half}) {
                std::string want = PrintfFixed(v, r.digits), got = sim::FixedDecimal(v, r.digits);
                if (want == got) continue;
                ++differ;
                if (shown++ < 5) ADD_FAILURE() << v << " to " << r.digits << ": " << want << " vs " << got;
            }
        }
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {0.0, -0.0, -1e-12, 1e-12, 0.5, -0.5, 2251799813685247.0, 4.6e15, 1e300, -1e300, inf, -inf,
                     std::numeric_limits<double>::quiet_NaN()})
        for (int digits : {0, 1, 2, 3, 4, 6, 7, 9, 12})
            EXPECT_EQ(PrintfFixed(v, digits), sim::FixedDecimal(v, digits)) << v << " to " << digits;
    EXPECT_EQ(differ, 0);
}

// The short decimal reader against strtod: a text it takes is the whole of
// what strtod reads, to the same double bit for bit (the sign of a zero
// included). Over the numbers the standard lines hold as they are written
// ("%.*f" of the ranges above), over digit strings of every length up to 15
// with the point anywhere (values near halfway between two doubles among
// them), and texts of other forms, which it leaves to strtod.
bool SameAsStrtod(const std::string &text, bool *taken) {
    double got = 0;
    *taken = sim::ReadShortDecimal(text.data(), text.size(), &got);
    if (!*taken) return true;
    char *end = nullptr;
    const double want = strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && memcmp(&want, &got, sizeof got) == 0;
}

TEST(SimScenario, ShortDecimalsReadAsStrtodReadsThem) {
    std::mt19937_64 rng(18);
    int differ = 0, shown = 0;
    auto check = [&](const std::string &text, bool mustTake) {
        bool taken = false;
        bool same = SameAsStrtod(text, &taken);
        if (same && (taken || !mustTake)) return;
        ++differ;
        if (shown++ < 5) ADD_FAILURE() << "\"" << text << "\": " << (taken ? "another value" : "not taken");
    };
    struct Range {
        int digits;
        double limit;
    } ranges[] = {{7, 360.0}, {2, 360.0}, {3, 1e9}, {4, 1e5}, {3, 180.0}, {4, 1e3}, {6, 1.0}, {2, 100.0}};
    for (const Range &r : ranges) {
        std::uniform_real_distribution<double> any(-r.limit, r.limit);
        for (int i = 0; i < 20000; ++i) {
            char buf[64];
            snprintf(buf, sizeof buf, "%.*f", r.digits, any(rng));
            check(buf, true);
        }
    }
    std::uniform_int_distribution<int> length(1, 15), digit(0, 9), coin(0, 2);
    for (int i = 0; i < 200000; ++i) {
        std::string digits;
        for (int n = length(rng); n > 0; --n) digits += (char)('0' + digit(rng));
        std::uniform_int_distribution<size_t> at(1, digits.size());
        digits.insert(at(rng), 1, '.');
        if (digits.back() == '.' && coin(rng) == 0) digits.pop_back();
        check((coin(rng) == 0 ? "-" : coin(rng) == 0 ? "+" : "") + digits, true);
        // Sixteen digits and more are strtod's.
        check(digits + "7", false);
    }
    EXPECT_EQ(differ, 0);

    struct Case {
        const char *text;
        bool taken;
    } cases[] = {
        {"0", true},    {"-0", true},   {"+0.0", true},   {"5.", true},    {"-0.00", true},
        {"999999999999999", true},      {"0.00000000000001", true},        {"123456789012345.", true},
        {"00000000000000.5", true},     {"9999999999999999", false},       {"0.000000000000001", false},
        {".5", false},  {"-.5", false}, {"1e5", false},   {"0x10", false}, {"inf", false},
        {"nan", false}, {"", false},    {"-", false},     {"+", false},    {"1.2.3", false},
        {"1,5", false}, {" 1", false},  {"1 ", false},    {"--1", false},  {"1-", false},
    };
    for (const Case &c : cases) {
        bool taken = false;
        EXPECT_TRUE(SameAsStrtod(c.text, &taken)) << c.text;
        EXPECT_EQ(c.taken, taken) << c.text;
    }
}

}  // namespace
