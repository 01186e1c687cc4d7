// Start state, cargo covers and inflation of a new shelter.
#include <cstdio>
#include <cstring>

#include "crew/CrewAirlock.h"
#include "vessel/tests/ShelterFixture.h"

using namespace shelter_test;

class StartStateTest : public ShelterTest {};

TEST_F(StartStateTest, NewShelterIsFoldedDarkAndFull) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->o2Level, 100.0);
    EXPECT_DOUBLE_EQ(v->inflateLevel, -0.2);
    EXPECT_EQ(v->cryoActive, 0);
    EXPECT_EQ(v->destroyed, 0);
    EXPECT_EQ(v->crewAboard, 0);
    EXPECT_EQ(v->crewAlive, 0);
    EXPECT_EQ(v->deployLightsDone, 0);
    EXPECT_EQ(v->cargoReleased, 0);
    EXPECT_EQ(v->selectedSlot, 0);
    EXPECT_EQ(v->addCrewInput.addCrewStep, 0);
    EXPECT_STREQ(v->message, "");
    // Emptied through the message line, which restarts its timer.
    EXPECT_DOUBLE_EQ(v->messageTimer, 5.0);
    EXPECT_DOUBLE_EQ(v->o2Endurance, 6.0);
    EXPECT_DOUBLE_EQ(v->o2Rate, 0.0004 / 6.0);
    EXPECT_DOUBLE_EQ(v->o2StepUse, 0.0);
    EXPECT_DOUBLE_EQ(v->reentryTemp, 0.0);
    EXPECT_DOUBLE_EQ(v->verticalSpeed, 0.0);
    EXPECT_DOUBLE_EQ(v->lastStepDt, 0.0);
    EXPECT_EQ(v->soundId, -1);  // no sound add-on in this root
}

struct BeaconRow {
    int slot;
    VECTOR3 pos, col;
    double period, duration;
};

TEST_F(StartStateTest, FourBeaconsDefinedAndOff) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    const BeaconRow rows[] = {
        {1, {0.303, 0.918, 1.39}, {0, 1, 0}, 1.0, 0.1},
        {2, {-0.303, 0.369, 1.39}, {0, 1, 0}, 1.0, 0.1},
        {3, {0.072, 0.54, -1.39}, {0, 1, 0}, 0.0, 0.0},
        {4, {-0.065, 0.54, -1.39}, {1, 0, 0}, 0.0, 0.0},
    };
    HostVesselData *r = Rec(v);
    ASSERT_EQ(r->beacons.size(), 4u);
    for (const BeaconRow &row : rows) {
        SCOPED_TRACE(row.slot);
        // Registered with the host in slot order.
        const BEACONLIGHTSPEC *b = r->beacons[row.slot - 1];
        EXPECT_EQ(b, &v->beacons.specs[row.slot]);
        EXPECT_FALSE(b->active);
        EXPECT_EQ(b->shape, BEACONSHAPE_STAR);
        EXPECT_DOUBLE_EQ(b->size, 0.1);
        ExpectVec(*b->pos, row.pos.x, row.pos.y, row.pos.z);
        ExpectVec(*b->col, row.col.x, row.col.y, row.col.z);
        EXPECT_DOUBLE_EQ(b->period, row.period);
        EXPECT_DOUBLE_EQ(b->duration, row.duration);
        EXPECT_DOUBLE_EQ(b->tofs, 0.0);
    }
}

namespace {

// The crew add-on's shared block of action areas, as its module holds it.
ActionAreaBlock startActionBlock;
ActionAreaBlock *GetStartBlock() { return &startActionBlock; }

}  // namespace

TEST_F(StartStateTest, DescribesItsAirlockSeatsAndWakeUpArea) {
    InstallCrewAddon();
    ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n"));
    memset(&startActionBlock, 0, sizeof startActionBlock);
    sim::RegisterNativeModule("Zemo.dll", {{ZEMO_ACTION_EXPORT, reinterpret_cast<void *>(&GetStartBlock)}});
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    const CrewManager &m = v->crewManager;
    ASSERT_EQ(m.stateFlags, 3);
    ASSERT_GE(m.airlockIndex, 0);
    // The box x -1..1, y -1..3, z 1..2.5, door closed.
    const CrewAirlock &a = airlockTable[m.airlockIndex];
    EXPECT_EQ(a.doorState, 0);
    EXPECT_FLOAT_EQ(a.xMin, -1.0f);
    EXPECT_FLOAT_EQ(a.xMax, 1.0f);
    EXPECT_FLOAT_EQ(a.yMin, -1.0f);
    EXPECT_FLOAT_EQ(a.yMax, 3.0f);
    EXPECT_FLOAT_EQ(a.zMin, 1.0f);
    EXPECT_FLOAT_EQ(a.zMax, 2.5f);
    // Walkers leave 1.7 m ahead and 1 m up, unturned; four seats.
    ExpectVec(m.evaPosition, 0, 1, 1.7);
    ExpectVec(m.evaRotation, 0, 0, 0);
    EXPECT_EQ(m.maxSeats, 4);
    // One area, 55 at the rear, off until the crew sleeps.
    ASSERT_EQ(startActionBlock.usedCount, 1);
    const ActionArea &area = startActionBlock.records[0];
    EXPECT_EQ(area.inUse, 1);
    EXPECT_EQ(area.ownerVessel, HandleToU32(v->GetHandle()));
    EXPECT_EQ(area.areaId, 55);
    ExpectVec(area.position, 0, 0.6, -1.7);
    EXPECT_DOUBLE_EQ(area.radius, 2.0);
    EXPECT_EQ(area.active, 0);
    EXPECT_STREQ(area.soundFile, "action_activated.wav");
    EXPECT_STREQ(area.text, "Uncryogenize completed");
}

TEST_F(StartStateTest, RegistersItsSavedVariables) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    const SaveVarRegistry &s = v->saveVars;
    ASSERT_EQ(s.namedCount, 1);
    EXPECT_STREQ(s.namedName[0], "O2_TANK");
    EXPECT_EQ(s.namedVar[0], &v->o2Level);
    EXPECT_EQ(s.indexedVar[0], (void *)&v->inflateLevel);
    EXPECT_EQ(s.indexedType[0], SAVEVAR_DOUBLE);
    EXPECT_EQ(s.indexedVar[1], (void *)&v->cryoActive);
    EXPECT_EQ(s.indexedType[1], SAVEVAR_INT);
    EXPECT_EQ(s.indexedVar[2], (void *)&v->destroyed);
    EXPECT_EQ(s.indexedType[2], SAVEVAR_INT);
    EXPECT_EQ(s.maxIndex, 2);
}

TEST_F(StartStateTest, InflationAnimationBuiltAndFolded) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    HostVesselData *r = Rec(v);
    ASSERT_LT(v->inflateAnim, r->animations.size());
    const sim::AnimationRecord &a = r->animations[v->inflateAnim];
    EXPECT_DOUBLE_EQ(a.initialState, 1.0);
    EXPECT_DOUBLE_EQ(a.state, 0.0);
    ASSERT_EQ(a.components.size(), 4u);
    for (const sim::AnimComponentRecord &c : a.components) {
        EXPECT_DOUBLE_EQ(c.state0, 0.0);
        EXPECT_DOUBLE_EQ(c.state1, 1.0);
        EXPECT_EQ(c.parent, 0u);
        ASSERT_TRUE(c.transform);
        EXPECT_EQ(c.transform->mesh, 0u);
        EXPECT_EQ(c.transform->ngrp, 1u);
    }
    const MGROUP_TRANSLATE *front = dynamic_cast<const MGROUP_TRANSLATE *>(a.components[0].transform);
    const MGROUP_TRANSLATE *back = dynamic_cast<const MGROUP_TRANSLATE *>(a.components[1].transform);
    const MGROUP_SCALE *body = dynamic_cast<const MGROUP_SCALE *>(a.components[2].transform);
    const MGROUP_SCALE *tunnel = dynamic_cast<const MGROUP_SCALE *>(a.components[3].transform);
    ASSERT_TRUE(front && back && body && tunnel);
    EXPECT_EQ(front->grp[0], 1u);
    ExpectVec(front->shift, 0, 0, 0.831);
    EXPECT_EQ(back->grp[0], 2u);
    ExpectVec(back->shift, 0, 0, -0.831);
    EXPECT_EQ(body->grp[0], 0u);
    ExpectVec(body->ref, 0, 0.644, 0);
    ExpectVec(body->scale, 1.5, 1.5, 2.6);
    EXPECT_EQ(tunnel->grp[0], 3u);
    ExpectVec(tunnel->ref, 0, 0, 0);
    ExpectVec(tunnel->scale, 1, 1, 2.6);
}

TEST_F(StartStateTest, AllSheltersShareTheSameComponents) {
    ShuttlePB *a = Create("A");
    ShuttlePB *b = Create("B");
    ASSERT_TRUE(a && b);
    const sim::AnimationRecord &ra = Rec(a)->animations[a->inflateAnim];
    const sim::AnimationRecord &rb = Rec(b)->animations[b->inflateAnim];
    ASSERT_EQ(ra.components.size(), 4u);
    ASSERT_EQ(rb.components.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ra.components[i].transform, rb.components[i].transform);
}

class CoverTest : public ShelterTest {};

struct NameCase {
    int existing;  // plain vessels KOBA01 .. KOBAnn before the shelter's first step
    const char *coverName;
};

TEST_F(CoverTest, CoversTakeTheFirstFreeKobaName) {
    // From 100 on the names take three digits; after KOBA399 the search gives
    // up and uses that name although it is taken.
    const NameCase cases[] = {{0, "KOBA01"}, {5, "KOBA06"}, {9, "KOBA10"}, {99, "KOBA100"}, {399, "KOBA399"}};
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.existing);
        StartWorld(0.05);
        for (int n = 1; n <= c.existing; ++n) {
            char name[16];
            snprintf(name, sizeof name, "KOBA%02i", n);
            ASSERT_TRUE(sim::CreateVessel(name, "Plain")) << sim::LastError();
        }
        ShuttlePB *v = Create();
        ASSERT_TRUE(v);
        size_t before = sim::Vessels().size();
        sim::Step();
        EXPECT_EQ(v->cargoReleased, 1);
        std::vector<OBJHANDLE> all = sim::Vessels();
        ASSERT_EQ(all.size(), before + 2);
        // Both covers carry the same name, left first.
        HostVesselData *left = sim::Record(all[before]);
        HostVesselData *right = sim::Record(all[before + 1]);
        EXPECT_EQ(left->name, c.coverName);
        EXPECT_EQ(left->className, COVER_LEFT);
        EXPECT_EQ(right->name, c.coverName);
        EXPECT_EQ(right->className, COVER_RIGHT);
    }
}

TEST_F(CoverTest, PushInFreeFlight) {
    sim::CreateOptions opt;
    opt.landed = false;
    opt.altitude = 5000;
    ShuttlePB *v = Create("Shelter", opt);
    ASSERT_TRUE(v);
    sim::Step();
    std::vector<OBJHANDLE> all = sim::Vessels();
    ASSERT_EQ(all.size(), 3u);
    HostVesselData *left = sim::Record(all[1]);
    HostVesselData *right = sim::Record(all[2]);
    ASSERT_EQ(left->forceHistory.size(), 1u);
    ASSERT_EQ(right->forceHistory.size(), 1u);
    // F = 20 kg x (50 - 0) = 1000 N; F / 10 = 100, F / 9 = 111.11.
    ExpectVec(left->forceHistory[0].force, 1000.0, 100.0, 1000.0 / 9, 1e-9);
    ExpectVec(left->forceHistory[0].point, 0.02, 0, 0);
    ExpectVec(right->forceHistory[0].force, -1000.0, 100.0, 1000.0 / 9, 1e-9);
    ExpectVec(right->forceHistory[0].point, 0.02, 0, 0);
    // The covers leave in free flight.
    EXPECT_FALSE(left->landed);
    EXPECT_FALSE(right->landed);
}

TEST_F(CoverTest, PushOnTheGroundBeatsTheShelterWeight) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    // Upright on the Moon: the weight points down the vessel's y axis,
    // W.y = -m g with the shelter's mass (546 kg dry + 10 kg propellant).
    double g = sim::BodyGM() / (sim::BodyRadius() * sim::BodyRadius());
    double weightY = -v->GetMass() * g;
    EXPECT_NEAR(v->GetMass(), 556.0, 1e-9);
    sim::Step();
    std::vector<OBJHANDLE> all = sim::Vessels();
    ASSERT_EQ(all.size(), 3u);
    double f = COVER_MASS * (50 - weightY);
    HostVesselData *left = sim::Record(all[1]);
    HostVesselData *right = sim::Record(all[2]);
    ASSERT_EQ(left->forceHistory.size(), 1u);
    ASSERT_EQ(right->forceHistory.size(), 1u);
    ExpectVec(left->forceHistory[0].force, f, f / 10, f / 9, 1e-6);
    ExpectVec(right->forceHistory[0].force, -f, f / 10, f / 9, 1e-6);
    // Not the free-flight push: the weight makes it larger.
    EXPECT_GT(f, 1000.0 + 1.0);
    EXPECT_FALSE(left->landed);
}

TEST_F(CoverTest, ReleasedOnlyOnce) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    sim::Step();
    ASSERT_EQ(sim::Vessels().size(), 3u);
    v->ReleaseCargoCovers();
    v->inflateLevel = -0.2;  // still folded: the step calls the release again
    sim::Step();
    EXPECT_EQ(sim::Vessels().size(), 3u);
}

// Mended: a state saved after the first step (inflation still saved as
// -0.20) comes back beside the covers it threw, and throws no second pair; a
// state saved before any step, with no covers about, throws them as a new
// shelter does. The saved lines are the same in both cases.
TEST_F(CoverTest, LoadedStateThrowsTheCoversOnlyIfTheyAreNotThere) {
    ShuttlePB *first = Create("First");
    ASSERT_TRUE(first);
    std::vector<std::string> before = sim::SaveVesselLines(first->GetHandle());
    sim::Step();
    ASSERT_EQ(sim::Vessels().size(), 3u);
    std::vector<std::string> after = sim::SaveVesselLines(first->GetHandle());
    ASSERT_TRUE(sim::DeleteVessel(first->GetHandle()));

    ShuttlePB *again = CreateFromLines(after);
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->inflateLevel, -0.2);
    sim::Step();
    EXPECT_EQ(sim::Vessels().size(), 3u);  // the two covers of the first step and the shelter
    EXPECT_EQ(again->cargoReleased, 1);
    ASSERT_TRUE(sim::DeleteVessel(again->GetHandle()));

    // Saved before its first step: no covers anywhere near.
    for (OBJHANDLE h : sim::Vessels()) ASSERT_TRUE(sim::DeleteVessel(h));
    ShuttlePB *fresh = CreateFromLines(before);
    ASSERT_TRUE(fresh);
    sim::Step();
    EXPECT_EQ(sim::Vessels().size(), 3u);
    EXPECT_EQ(fresh->cargoReleased, 1);
}

// A folded shelter loaded from a saved state takes a pair of covers lying
// within a few metres as its own (it threw them before the save); covers
// farther off, a lone cover or two of different names are another's, and a
// block without a saved state throws its covers whatever lies about.
TEST_F(CoverTest, LoadedStateTakesOnlyAPairCloseByForItsOwn) {
    const std::string savedFolded = "SAVEVAR00 0" + Mark() + "-0.20,1" + Mark() + "0,2" + Mark() + "0,";
    struct Case {
        const char *what;
        bool savedState;
        double distance;  // m along the shelter's x axis
        const char *leftName, *rightName;  // null: that cover is not there
        bool throwsItsOwn;
    };
    const Case cases[] = {
        {"its own pair beside it", true, 2.0, "KOBA01", "KOBA01", false},
        {"another's pair 22 m away", true, 22.0, "KOBA01", "KOBA01", true},
        {"another's pair 50 m away", true, 50.0, "KOBA01", "KOBA01", true},
        {"a lone left cover", true, 2.0, "KOBA01", nullptr, true},
        {"two covers of different names", true, 2.0, "KOBA01", "KOBA02", true},
        {"no saved state beside a pair", false, 2.0, "KOBA01", "KOBA01", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (OBJHANDLE h : sim::Vessels()) ASSERT_TRUE(sim::DeleteVessel(h));
        ShuttlePB *v = CreateFromLines(c.savedState ? std::vector<std::string>{savedFolded}
                                                    : std::vector<std::string>{"O2_TANK 100.00"});
        ASSERT_TRUE(v);
        if (c.leftName) {
            ASSERT_TRUE(sim::CreateVesselNear(c.leftName, "TARN\\Bin\\KOBA_CargoLeft", v->GetHandle(),
                                              _V(c.distance, 0, 0)));
        }
        if (c.rightName) {
            ASSERT_TRUE(sim::CreateVesselNear(c.rightName, "TARN\\Bin\\KOBA_CargoRight", v->GetHandle(),
                                              _V(c.distance, 0, 1)));
        }
        const size_t before = sim::Vessels().size();
        sim::Step();
        EXPECT_EQ(v->cargoReleased, 1);
        EXPECT_EQ(sim::Vessels().size(), before + (c.throwsItsOwn ? 2u : 0u));
    }
}

TEST_F(CoverTest, NotReleasedAtExactlyTheThreshold) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    v->inflateLevel = -0.1;
    sim::Step();
    EXPECT_EQ(v->cargoReleased, 0);
    EXPECT_EQ(sim::Vessels().size(), 1u);
}

TEST(CoverRelease, RefusedCoverStillCountsAsReleased) {
    // No cover classes in this process or root: the host refuses both.
    testworld::WorldSetup s;
    s.shelterClass = "KOBA_NoCovers";
    s.shelterModule = "TarnKobaTest";
    std::string why;
    ASSERT_TRUE(testworld::StartShelterWorld(s, &why)) << why;
    OBJHANDLE h = sim::CreateVessel("Shelter", "KOBA_NoCovers");
    ASSERT_TRUE(h) << sim::LastError();
    ShuttlePB *v = sim::As<ShuttlePB>(h);
    sim::Step();
    EXPECT_EQ(v->cargoReleased, 1);
    EXPECT_EQ(sim::Vessels().size(), 1u);
    // The step went on: the shelter grew.
    EXPECT_NEAR(v->inflateLevel, -0.197, 1e-12);
}

class InflateTest : public ShelterTest {};

TEST_F(InflateTest, UnfoldsOverTwentySeconds) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    const sim::AnimationRecord *anim = &Rec(v)->animations[v->inflateAnim];
    // -0.2 + 0.06 t: 0 at 3.33 s, 1 at 20 s. 60 steps of 0.05 s = 3 s.
    sim::Step(60);
    EXPECT_NEAR(v->inflateLevel, -0.02, 1e-9);
    EXPECT_DOUBLE_EQ(anim->state, 0.0);
    // 10 s: -0.2 + 0.6 = 0.4, and the animation follows.
    sim::Step(140);
    EXPECT_NEAR(v->inflateLevel, 0.4, 1e-9);
    EXPECT_NEAR(anim->state, 0.4, 1e-9);
    // 19.9 s: 0.994, lights still off.
    sim::Step(198);
    EXPECT_NEAR(anim->state, 0.994, 1e-9);
    EXPECT_EQ(v->deployLightsDone, 0);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({false, false, false, false}));
    // 20.1 s: past 1, lights 1 to 3 on, the animation left at its last value.
    sim::Step(4);
    EXPECT_NEAR(v->inflateLevel, 1.006, 1e-9);
    EXPECT_EQ(v->deployLightsDone, 1);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
    EXPECT_LT(anim->state, 1.0);
    EXPECT_GT(anim->state, 0.99);
}

TEST_F(InflateTest, DeployActionsOnceAfterPassingOne) {
    InstallCrewAddon();
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    sim::Step();  // covers out
    EXPECT_EQ(v->crewManager.doorState, 0);
    v->inflateLevel = 0.999;
    sim::Step();  // 1.002
    EXPECT_EQ(v->deployLightsDone, 1);
    EXPECT_EQ(v->crewManager.doorState, 1);  // the airlock opens
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
    // Switched off by hand, the lights stay off: the actions do not repeat.
    v->beacons.SetBeaconActive(1, false);
    sim::Step(10);
    EXPECT_FALSE(Beacon(v, 1).active);
}

TEST_F(InflateTest, NothingAtExactlyOne) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    sim::Step();  // covers out
    const sim::AnimationRecord *anim = &Rec(v)->animations[v->inflateAnim];
    int calls = anim->setCalls;
    // A step of length 0 leaves the level at exactly 1: neither animated nor
    // deployed.
    v->inflateLevel = 1.0;
    v->clbkPostStep(sim::SimTime(), 0.0, 0.0);
    EXPECT_EQ(v->deployLightsDone, 0);
    EXPECT_EQ(anim->setCalls, calls);
    // And at 0 the same.
    v->inflateLevel = 0.0;
    v->clbkPostStep(sim::SimTime(), 0.0, 0.0);
    EXPECT_EQ(anim->setCalls, calls);
}

TEST_F(InflateTest, GrowthStopsPastTwo) {
    StartWorld(1.0);
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    v->inflateLevel = 1.99;
    sim::Step();
    EXPECT_NEAR(v->inflateLevel, 2.05, 1e-12);
    sim::Step(3);
    EXPECT_NEAR(v->inflateLevel, 2.05, 1e-12);
}

TEST_F(InflateTest, GrownButUnlitShelterIsLitAtItsNextStep) {
    // Past 2 the level no longer grows, but the deploy actions still come
    // once if they have not been done.
    InstallCrewAddon();
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    sim::Step();  // covers out
    v->inflateLevel = 2.5;
    ASSERT_EQ(v->deployLightsDone, 0);
    sim::Step();
    EXPECT_DOUBLE_EQ(v->inflateLevel, 2.5);
    EXPECT_EQ(v->deployLightsDone, 1);
    EXPECT_EQ(v->crewManager.doorState, 1);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
}

TEST_F(InflateTest, LoadedInflatedShelterNeitherAnimatesNorRepeats) {
    ShuttlePB *v = CreateFromLines({"SAVEVAR00 0" + Mark() + "2.00,1" + Mark() + "0,2" + Mark() + "0,"});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->deployLightsDone, 1);
    const sim::AnimationRecord *anim = &Rec(v)->animations[v->inflateAnim];
    int calls = anim->setCalls;
    v->beacons.SetBeaconActive(2, false);
    sim::Step(5);
    EXPECT_EQ(anim->setCalls, calls);
    EXPECT_FALSE(Beacon(v, 2).active);
    EXPECT_DOUBLE_EQ(v->inflateLevel, 2.0);
    // Loaded above -0.1: the covers never leave.
    EXPECT_EQ(sim::Vessels().size(), 1u);
}
