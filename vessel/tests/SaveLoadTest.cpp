// The shelter's scenario block: what it writes and how a load restores it.
#include <string>

#include "crew/CrewAirlock.h"

#include "vessel/tests/ShelterFixture.h"

using namespace shelter_test;

class SaveLoadTest : public ShelterTest {
protected:
    static std::vector<std::string> ModuleLines(ShuttlePB *v) {
        // The module's own lines follow the host's standard ones.
        std::vector<std::string> all = sim::SaveVesselLines(v->GetHandle());
        std::vector<std::string> own;
        for (const std::string &l : all)
            if (l.compare(0, 7, "O2_TANK") == 0 || l.compare(0, 7, "SAVEVAR") == 0 || l.compare(0, 8, "ZEMOCREW") == 0)
                own.push_back(l);
        return own;
    }
};

TEST_F(SaveLoadTest, NewShelterSavesItsSetUpValues) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    std::vector<std::string> all = sim::SaveVesselLines(v->GetHandle());
    ASSERT_GE(all.size(), 2u);
    // Last two lines, after the host's own.
    EXPECT_EQ(all[all.size() - 2], "O2_TANK 100.00");
    EXPECT_EQ(all[all.size() - 1], "SAVEVAR00 0" + Mark() + "-0.20,1" + Mark() + "0,2" + Mark() + "0,");
}

TEST_F(SaveLoadTest, CrewLinesComeBetweenTheHostsAndTheRegistrys) {
    InstallCrewAddon();
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->crewManager.AddMember("Anna Berg", 34, 70, 60, "Capt"), 1);
    std::vector<std::string> all = sim::SaveVesselLines(v->GetHandle());
    ASSERT_GE(all.size(), 4u);
    // The host's own lines first, then the roster, then O2_TANK and SAVEVAR00.
    EXPECT_NE(all[0].compare(0, 8, "ZEMOCREW"), 0) << all[0];
    EXPECT_EQ(all[all.size() - 3].compare(0, 9, "ZEMOCREW "), 0) << all[all.size() - 3];
    EXPECT_EQ(all[all.size() - 2], "O2_TANK 100.00");
    EXPECT_EQ(all[all.size() - 1].compare(0, 10, "SAVEVAR00 "), 0) << all[all.size() - 1];
}

TEST_F(SaveLoadTest, LoadedCrewIsCountedAtOnce) {
    InstallCrewAddon();
    ShuttlePB *first = Create("First");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->crewManager.AddMember("Anna Berg", 34, 70, 60, "Capt"), 1);
    // Pulse 4: saved and loaded (a pulse of 0 is not), but not breathing.
    ASSERT_EQ(first->crewManager.AddMember("Carl Dunn", 41, 4, 75, ""), 1);
    sim::CreateOptions opt;
    opt.lines = ModuleLines(first);
    OBJHANDLE h = sim::CreateVessel("Second", SHELTER_CLASS, opt);
    ASSERT_TRUE(h);
    ShuttlePB *second = sim::As<ShuttlePB>(h);
    // No step yet: the load's own recount gives both aboard, one breathing.
    ASSERT_EQ(second->crewManager.GetCrewCount(), 2);
    EXPECT_EQ(second->crewAboard, 2);
    EXPECT_EQ(second->crewAlive, 1);
}

TEST_F(SaveLoadTest, SavedValuesKeepTwoDecimals) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    v->o2Level = 87.456;
    v->inflateLevel = 0.006;
    v->cryoActive = 1;
    v->destroyed = 0;
    EXPECT_EQ(ModuleLines(v), std::vector<std::string>({"O2_TANK 87.46", "SAVEVAR00 0" + Mark() + "0.01,1" + Mark() +
                                                                              "1,2" + Mark() + "0,"}));
}

TEST_F(SaveLoadTest, InflatedShelterComesBackLitWithItsDoorOpen) {
    InstallCrewAddon();
    ShuttlePB *v = CreateFromLines({"O2_TANK 55.50", "SAVEVAR00 0" + Mark() + "2.00,1" + Mark() + "0,2" + Mark() + "0,"});
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->o2Level, 55.5);
    EXPECT_DOUBLE_EQ(v->inflateLevel, 2.0);
    EXPECT_EQ(v->deployLightsDone, 1);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
    // The animation gets the loaded value as it is, above 1 too.
    EXPECT_DOUBLE_EQ(Rec(v)->animations[v->inflateAnim].state, 2.0);
    EXPECT_EQ(v->crewManager.doorState, 1);
    EXPECT_EQ(v->cryoActive, 0);
    EXPECT_EQ(v->destroyed, 0);
}

TEST_F(SaveLoadTest, ShelterSavedWhileInflatingComesBackLitToo) {
    // Any level above 0 counts as started: the animation takes it and the
    // deploy actions are done at once.
    InstallCrewAddon();
    ShuttlePB *v = CreateFromLines({"SAVEVAR00 0" + Mark() + "0.50,"});
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->inflateLevel, 0.5);
    EXPECT_DOUBLE_EQ(Rec(v)->animations[v->inflateAnim].state, 0.5);
    EXPECT_EQ(v->deployLightsDone, 1);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
    EXPECT_EQ(v->crewManager.doorState, 1);
}

TEST_F(SaveLoadTest, SleepingCrewStaysAsleep) {
    ShuttlePB *v = CreateFromLines({"SAVEVAR00 0" + Mark() + "2.00,1" + Mark() + "1,2" + Mark() + "0,"});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->cryoActive, 1);
    EXPECT_NEAR(v->o2Rate, 0.00001285 / 6, 1e-20);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, false, true}));
    ExpectVec(*Beacon(v, 1).col, 1, 0, 0);
}

// Mended: a shelter loaded asleep is as shut to walkers as one put to sleep
// with key 5: its door is closed, and the airlock it publishes says so.
TEST_F(SaveLoadTest, SleepingCrewIsLoadedBehindAClosedDoor) {
    InstallCrewAddon();
    ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n"));
    ShuttlePB *v = CreateFromLines({"ZEMOCREW Capt-Ann-30-70-60",
                                    "SAVEVAR00 0" + Mark() + "2.00,1" + Mark() + "1,2" + Mark() + "0,"});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->cryoActive, 1);
    EXPECT_EQ(v->crewManager.doorState, 0);
    const sim::AttachmentRecord *point = nullptr;
    for (const sim::AttachmentRecord &a : Rec(v)->attachments)
        if (!a.toParent && a.label == ZEMO_AIRLOCK_ID) point = &a;
    ASSERT_TRUE(point);
    EXPECT_EQ(point->rot.x, 0.0);
    // Awake, the same shelter comes back open.
    ShuttlePB *awake = Create("Awake", [&] {
        sim::CreateOptions o;
        o.lines = {"SAVEVAR00 0" + Mark() + "2.00,1" + Mark() + "0,2" + Mark() + "0,"};
        return o;
    }());
    ASSERT_TRUE(awake);
    EXPECT_EQ(awake->crewManager.doorState, 1);
}

TEST_F(SaveLoadTest, AsleepButFoldedIsNotRestored) {
    // The program needs an inflated shelter: a folded or half-grown one
    // comes back awake, breathing at the awake rate, its door as the load
    // left it, and saves itself awake.
    InstallCrewAddon();
    struct Case {
        const char *level;
        int doorOpen;
    };
    const Case cases[] = {{"-0.20", 0}, {"0.50", 1}, {"0.99", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        for (OBJHANDLE h : sim::Vessels()) ASSERT_TRUE(sim::DeleteVessel(h));
        ShuttlePB *v = CreateFromLines({"SAVEVAR00 0" + Mark() + c.level + ",1" + Mark() + "1,"});
        ASSERT_TRUE(v);
        EXPECT_EQ(v->cryoActive, 0);
        EXPECT_NEAR(v->o2Rate, 0.0004 / 6, 1e-20);
        EXPECT_EQ(v->crewManager.doorState, c.doorOpen);
        EXPECT_EQ(BeaconsOn(v)[3], false);  // no red sleep light
        std::vector<std::string> saved = ModuleLines(v);
        ASSERT_FALSE(saved.empty());
        EXPECT_NE(saved.back().find(",1" + Mark() + "0,"), std::string::npos) << saved.back();
    }
}

TEST_F(SaveLoadTest, DestroyedShelterIsDestroyedAgain) {
    ShuttlePB *v = CreateFromLines({"SAVEVAR00 5" + Mark() + "1,2" + Mark() + "1,"});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->destroyed, 1);
    EXPECT_STREQ(v->message, "destroyed, all aboard died");
    EXPECT_EQ(Rec(v)->meshes.size(), 2u);
    EXPECT_EQ(Rec(v)->meshes[1].visibility, MESHVIS_ALWAYS);
    EXPECT_EQ(Rec(v)->meshes[0].visibility, MESHVIS_NEVER);
    EXPECT_TRUE(Rec(v)->propellants.empty());
    // The wreck does not step.
    sim::Step();
    EXPECT_DOUBLE_EQ(v->inflateLevel, -0.2);
    EXPECT_EQ(v->cargoReleased, 0);
}

TEST_F(SaveLoadTest, BarelyInflatingCountsAsFolded) {
    // 0.004 is saved as 0.00 and comes back as 0: no lights, no animation.
    ShuttlePB *first = Create("First");
    ASSERT_TRUE(first);
    first->inflateLevel = 0.004;
    std::vector<std::string> saved = ModuleLines(first);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], "SAVEVAR00 0" + Mark() + "0.00,1" + Mark() + "0,2" + Mark() + "0,");
    sim::CreateOptions opt;
    opt.lines = saved;
    OBJHANDLE h = sim::CreateVessel("Second", SHELTER_CLASS, opt);
    ASSERT_TRUE(h);
    ShuttlePB *second = sim::As<ShuttlePB>(h);
    EXPECT_DOUBLE_EQ(second->inflateLevel, 0.0);
    EXPECT_EQ(second->deployLightsDone, 0);
    EXPECT_EQ(Rec(second)->animations[second->inflateAnim].state, 0.0);
    EXPECT_EQ(BeaconsOn(second), std::vector<bool>({false, false, false, false}));
}

TEST_F(SaveLoadTest, UnknownLinesGoToTheHost) {
    // A standard line among the module's: the host reads it, the module's
    // values still load.
    ShuttlePB *v = CreateFromLines({"O2_TANK 12.5", "XPDR 494", "savevar00 0" + Mark() + "2.00,1" + Mark() + "1,"});
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->o2Level, 12.5);
    EXPECT_EQ(v->cryoActive, 1);
}

TEST_F(SaveLoadTest, SaveLoadSaveGivesTheSameModuleLines) {
    ShuttlePB *first = Create("First");
    ASSERT_TRUE(first);
    first->o2Level = 33.33;
    first->inflateLevel = 1.75;
    first->SetCryogenic(1);
    std::vector<std::string> saved = ModuleLines(first);
    sim::CreateOptions opt;
    opt.lines = saved;
    OBJHANDLE h = sim::CreateVessel("Second", SHELTER_CLASS, opt);
    ASSERT_TRUE(h);
    EXPECT_EQ(ModuleLines(sim::As<ShuttlePB>(h)), saved);
}

// A shelter without a crew system cannot take its people aboard, but their
// lines must survive the next save unchanged; the debug line keeps the
// add-on's notice as it stands.
TEST_F(SaveLoadTest, WithoutTheCrewAddonTheCrewLinesAreKept) {
    // No Modules/ZEmo.dll in this root.
    // (a tab after the key is a blank as well)
    const std::vector<std::string> crew = {"ZEMOCREW Capt-Ann_Lee-35-70-80", "zemocrew -Bo-20-0-60",
                                           "ZEMOCREW\tGeo-Dan_Lee-41-72-75"};
    std::vector<std::string> lines = crew;
    lines.push_back("O2_TANK 50.00");
    ShuttlePB *v = CreateFromLines(lines);
    ASSERT_TRUE(v);
    EXPECT_NE(v->crewManager.stateFlags, 3);
    EXPECT_EQ(v->crewAboard, 0);
    EXPECT_DOUBLE_EQ(v->o2Level, 50.0);
    std::vector<std::string> own = ModuleLines(v);
    ASSERT_EQ(own.size(), 5u);
    // Written back as read (the key in the case the module writes).
    EXPECT_EQ(own[0], "ZEMOCREW Capt-Ann_Lee-35-70-80");
    EXPECT_EQ(own[1], "ZEMOCREW -Bo-20-0-60");
    EXPECT_EQ(own[2], "ZEMOCREW Geo-Dan_Lee-41-72-75");
    EXPECT_EQ(own[3], "O2_TANK 50.00");

    sim::Step();
    // The add-on's notice as it stands: the kept people are not its business.
    EXPECT_STREQ(oapiDebugString(), "KOBA ERROR ZEMO 2.0 not properly initialised in your code.");
}

TEST_F(SaveLoadTest, WithoutCrewLinesTheDebugLineIsTheModulesAlone) {
    ShuttlePB *v = CreateFromLines({"O2_TANK 50.00"});
    ASSERT_TRUE(v);
    sim::Step();
    EXPECT_STREQ(oapiDebugString(), "KOBA ERROR ZEMO 2.0 not properly initialised in your code.");
}

TEST_F(SaveLoadTest, KeptCrewLinesStopAtTheSeatsAndTakeOnlyTheKey) {
    // Five people in a hand-edited file: a shelter with a crew system would
    // take four, so four are kept; a longer key is another line.
    ShuttlePB *v = CreateFromLines({"ZEMOCREW -A-20-70-60", "ZEMOCREW -B-20-70-60", "ZEMOCREWX -X-20-70-60",
                                    "ZEMOCREW -C-20-70-60", "ZEMOCREW -D-20-70-60", "ZEMOCREW -E-20-70-60"});
    ASSERT_TRUE(v);
    std::vector<std::string> own = ModuleLines(v);
    ASSERT_EQ(own.size(), 6u);
    EXPECT_EQ(own[0], "ZEMOCREW -A-20-70-60");
    EXPECT_EQ(own[3], "ZEMOCREW -D-20-70-60");
    EXPECT_EQ(own[4], "O2_TANK 100.00");
}

// The 101st living shelter finds every crew airlock record taken: it keeps
// its crew lines too, and nobody is aboard.
TEST_F(SaveLoadTest, TheShelterWithoutAnAirlockRecordKeepsItsCrew) {
    InstallCrewAddon();
    for (int i = 0; i < AIRLOCK_RECORDS; i++) {
        sim::CreateOptions opt;
        opt.lng = i * 0.001;
        ASSERT_TRUE(Create("S" + std::to_string(i), opt)) << i;
    }
    sim::CreateOptions opt;
    opt.lines = {"ZEMOCREW Capt-Ann_Lee-35-70-80"};
    ShuttlePB *late = Create("Late", opt);
    ASSERT_TRUE(late);
    EXPECT_NE(late->crewManager.stateFlags, 3);
    EXPECT_EQ(ModuleLines(late)[0], "ZEMOCREW Capt-Ann_Lee-35-70-80");
    sim::Step();
    EXPECT_STREQ(oapiDebugString(), "KOBA ERROR ZEMO 2.0 not properly initialised in your code.");
    EXPECT_EQ(late->crewAboard, 0);
}
