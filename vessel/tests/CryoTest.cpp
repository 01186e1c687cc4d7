// The cryogenic program, destruction and the wake-up on docking.
#include <cstring>

#include "sound/tests/FakeSonex.h"
#include "vessel/tests/ShelterFixture.h"

using namespace shelter_test;

class CryoTest : public ShelterTest {
protected:
    // Inflated, lit and connected to the sound stand-in (id 7).
    ShuttlePB *Inflated() {
        // Installed before Create so that the new shelter finds it and gets its sound id; without
        // it the id stays -1.
        fake_sonex::Install();
        ShuttlePB *v = Create();
        if (!v) return nullptr;
        // Two steps are needed. This one runs while the level is still about -0.2, so the cargo
        // covers leave; the next, at 1.5, is past 1 and carries out the deploy actions, which
        // light the beacons and open the airlock.
        sim::Step();
        v->inflateLevel = 1.5;
        sim::Step();
        // Drops the calls made during creation and deployment, so tests see only their own.
        fake_sonex::Calls().clear();
        return v;
    }

    static void ExpectColour(ShuttlePB *v, int slot, double r, double g, double b) {
        SCOPED_TRACE(slot);
        ExpectVec(*Beacon(v, slot).col, r, g, b);
    }

    // Demands exactly one logged call, so any extra sound call fails too; callers must clear the
    // list before the action. The ASSERT leaves only this helper, and the calling test goes on.
    static void ExpectAirCond(const char *path) {
        const std::vector<fake_sonex::Call> &calls = fake_sonex::Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "ReplaceStockSonex3");
        EXPECT_EQ(calls[0].a, 7);
        EXPECT_EQ(calls[0].b, 14);
        EXPECT_EQ(calls[0].path, path);
    }
};

TEST_F(CryoTest, SleepCutsTheRateAndTurnsTheLightsRed) {
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->soundId, 7);
    v->SetCryogenic(1);
    EXPECT_EQ(v->cryoActive, 1);
    // 0.00001285 / 6.
    EXPECT_NEAR(v->o2Rate, 2.1416666666666668e-06, 1e-20);
    ExpectColour(v, 1, 1, 0, 0);
    ExpectColour(v, 2, 1, 0, 0);
    // The list runs from slot 1 to slot 4. Slots 1 and 2 change colour, but the rear pair keeps
    // its colours, so sleep turns green slot 3 off and red slot 4 on.
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, false, true}));
    ExpectAirCond("Sound\\KOBA\\aircondcryo.wav");
}

struct WakeCase {
    int on;
    int startAsleep;
};

TEST_F(CryoTest, AnyOtherValueWakesTheCrew) {
    // Only 1 means sleep. The last row wakes a crew that is already awake: the state is the same,
    // but the sound is still replaced once.
    const WakeCase cases[] = {{0, 1}, {2, 1}, {-1, 1}, {0, 0}};
    for (const WakeCase &c : cases) {
        SCOPED_TRACE(c.on);
        StartWorld(0.05);
        ShuttlePB *v = Inflated();
        ASSERT_TRUE(v);
        if (c.startAsleep) v->SetCryogenic(1);
        // Removes the call made by going to sleep, which would break the single-call check below.
        fake_sonex::Calls().clear();
        v->SetCryogenic(c.on);
        EXPECT_EQ(v->cryoActive, 0);
        EXPECT_NEAR(v->o2Rate, 0.0004 / 6, 1e-20);
        ExpectColour(v, 1, 0, 1, 0);
        ExpectColour(v, 2, 0, 1, 0);
        EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
        ExpectAirCond("Sound\\KOBA\\aircond.wav");
    }
}

TEST_F(CryoTest, NoProgramBeforeFullInflation) {
    fake_sonex::Install();
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    // Set by hand with no step afterwards, so the level is still 0.5 when the program is asked
    // for.
    v->inflateLevel = 0.5;
    fake_sonex::Calls().clear();
    v->SetCryogenic(1);
    EXPECT_EQ(v->cryoActive, 0);
    EXPECT_DOUBLE_EQ(v->o2Rate, 0.0004 / 6);
    ExpectColour(v, 1, 0, 1, 0);
    EXPECT_TRUE(fake_sonex::Calls().empty());
    // At exactly 1 the program runs.
    v->inflateLevel = 1.0;
    v->SetCryogenic(1);
    EXPECT_EQ(v->cryoActive, 1);
}

TEST_F(CryoTest, SleepingCrewUsesLessOxygen) {
    StartWorld(1.0);
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    v->SetCryogenic(1);
    v->crewAlive = 1;
    v->o2Level = 50.0;
    sim::Step();
    // One step of 1 s at the sleeping rate uses about 0.0000021. The awake rate would use about
    // 0.000067, far outside the tolerance.
    EXPECT_NEAR(v->o2Level, 50.0 - 0.00001285 / 6, 1e-12);
}

TEST_F(CryoTest, DockingWakesASleepingCrew) {
    InstallCrewAddon();
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    OBJHANDLE rescuer = sim::CreateVessel("Rescue", "Plain");
    ASSERT_TRUE(rescuer);
    v->SetCryogenic(1);
    // Switched off first, so that the change to RCS_ROT made by the docking can be seen.
    v->SetAttitudeMode(RCS_NONE);
    // Closed as the sleep key leaves it.
    ASSERT_EQ(v->crewManager.SetDoorState(0), 1);
    fake_sonex::Calls().clear();
    // Calls the handler directly; a later test takes the same path through the host's own docking.
    v->clbkDockEvent(0, rescuer);
    EXPECT_EQ(v->cryoActive, 0);
    EXPECT_EQ(v->crewManager.doorState, 1);
    EXPECT_EQ(v->GetAttitudeMode(), RCS_ROT);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
    ExpectAirCond("Sound\\KOBA\\aircond.wav");
}

TEST_F(CryoTest, UndockingOrDockingAwakeChangesNothing) {
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    OBJHANDLE rescuer = sim::CreateVessel("Rescue", "Plain");
    ASSERT_TRUE(rescuer);
    v->SetCryogenic(1);
    v->SetAttitudeMode(RCS_NONE);
    fake_sonex::Calls().clear();
    v->clbkDockEvent(0, 0);  // undocking
    EXPECT_EQ(v->cryoActive, 1);
    EXPECT_EQ(v->GetAttitudeMode(), RCS_NONE);

    // Waking also replaces a sound and may change the attitude mode, so both are reset before the
    // docking is tried.
    v->SetCryogenic(0);
    v->SetAttitudeMode(RCS_NONE);
    fake_sonex::Calls().clear();
    v->clbkDockEvent(0, rescuer);  // awake
    EXPECT_EQ(v->GetAttitudeMode(), RCS_NONE);
    EXPECT_TRUE(fake_sonex::Calls().empty());
}

TEST_F(CryoTest, DestructionMakesAWreck) {
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    v->SetCryogenic(1);
    fake_sonex::Calls().clear();
    HostVesselData *r = Rec(v);
    // Creation has already logged mesh changes, so the two made by destruction are found relative
    // to this count.
    size_t meshChanges = r->meshChanges.size();
    v->DestroyVessel("Gone");
    EXPECT_EQ(v->destroyed, 1);
    EXPECT_STREQ(v->message, "Gone");
    EXPECT_DOUBLE_EQ(v->messageTimer, 5.0);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({false, false, false, false}));
    EXPECT_EQ(v->crewAlive, 0);
    // Normal mesh hidden, burnt mesh shown.
    ASSERT_EQ(r->meshChanges.size(), meshChanges + 2);
    EXPECT_EQ(r->meshChanges[meshChanges].index, 0u);
    EXPECT_EQ(r->meshChanges[meshChanges].mode, MESHVIS_NEVER);
    EXPECT_EQ(r->meshChanges[meshChanges + 1].index, 1u);
    EXPECT_EQ(r->meshChanges[meshChanges + 1].mode, MESHVIS_ALWAYS);
    // Touchdown points 0.276 m higher: -0.326 + 0.276 = -0.05.
    ExpectVec(r->touchdown[0], 0, -0.05, 2.0);
    ExpectVec(r->touchdown[1], -1.0, -0.05, -1.5);
    ExpectVec(r->touchdown[2], 1.0, -0.05, -1.5);
    EXPECT_TRUE(r->propellants.empty());
    // Option 13 (intact) off; the mode and oxygen stay.
    const std::vector<fake_sonex::Call> &calls = fake_sonex::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "SoundOption3");
    EXPECT_EQ(calls[0].a, 7);
    EXPECT_EQ(calls[0].b, 13);
    EXPECT_EQ(calls[0].c, 0);
    EXPECT_EQ(v->cryoActive, 1);
}

TEST_F(CryoTest, DestructionKillsEveryoneAboard) {
    InstallCrewAddon();
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->crewManager.AddMember("Anna Berg", 34, 70, 60, "Capt"), 1);
    // A pulse of 0 marks a dead member, who counts as aboard but not as alive: hence 3 aboard and
    // 2 alive below.
    ASSERT_EQ(v->crewManager.AddMember("Carl Dunn", 41, 0, 75, ""), 1);
    ASSERT_EQ(v->crewManager.AddMember("Eva Falk", 29, 66, 58, "Sci"), 1);
    // The members were added straight to the crew manager, so the vessel's own counts must be
    // brought up to date.
    v->RecountCrew();
    ASSERT_EQ(v->crewAboard, 3);
    ASSERT_EQ(v->crewAlive, 2);
    ASSERT_EQ(v->crewManager.doorState, 1);  // opened by the deploy actions
    v->o2Level = 42.0;
    v->DestroyVessel("Oooh no ! Crash - All crew aboard killed");
    EXPECT_EQ(v->crewManager.doorState, 0);
    EXPECT_DOUBLE_EQ(v->o2Level, 42.0);
    // Destruction sets the pulses to 0 but removes nobody, so all three stay aboard.
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(v->crewManager.GetCrewPulse(slot), 0) << slot;
    EXPECT_EQ(v->crewAboard, 3);
    EXPECT_EQ(v->crewAlive, 0);
    EXPECT_STREQ(v->message, "Oooh no ! Crash - All crew aboard killed");
}

TEST_F(CryoTest, WithoutSoundTheProgramStillRuns) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    // With no sound connection, sleep and destruction must still do their work.
    ASSERT_EQ(v->soundId, -1);
    v->inflateLevel = 1.5;
    v->SetCryogenic(1);
    EXPECT_EQ(v->cryoActive, 1);
    v->DestroyVessel("x");
    EXPECT_EQ(v->destroyed, 1);
}

TEST_F(CryoTest, DockingThroughTheHostWakesTheCrewAndUndockingDoesNot) {
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    ShuttlePB *other = Create("Other");
    ASSERT_TRUE(other);
    v->SetCryogenic(1);
    v->SetAttitudeMode(RCS_NONE);
    ASSERT_EQ(sim::DockVessels(other->GetHandle(), v->GetHandle()), 0);
    EXPECT_EQ(v->cryoActive, 0);
    EXPECT_EQ(v->GetAttitudeMode(), RCS_ROT);
    // Puts the crew to sleep again while still docked, so the undocking has a sleeping crew it
    // could wrongly wake.
    v->SetCryogenic(1);
    ASSERT_TRUE(sim::UndockVessel(other->GetHandle()));
    EXPECT_EQ(v->cryoActive, 1);
}

namespace {

// The crew add-on's shared block, as its module would hold it.
ActionAreaBlock wreckBlock;
ActionAreaBlock *GetWreckBlock() { return &wreckBlock; }

}  // namespace

// Mended: a wreck stays dark and shut. Docking, its wake-up area, key 5 and
// the cryogenic program itself change neither its lights, its sound, its
// door nor its cryogenic state; its wake-up area is off, and an event for it
// is taken off the add-on's one event slot, where it would keep every other
// vessel's area from being reported.
TEST_F(CryoTest, WreckStaysDarkAndShut) {
    InstallCrewAddon();
    ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n"));
    // The block outlives a single test, so it is cleared. This and the registration come before
    // Inflated, because the shelter enters its wake-up area while it is created.
    memset(&wreckBlock, 0, sizeof wreckBlock);
    sim::RegisterNativeModule("Zemo.dll", {{ZEMO_ACTION_EXPORT, reinterpret_cast<void *>(&GetWreckBlock)}});
    ShuttlePB *v = Inflated();
    ASSERT_TRUE(v);
    OBJHANDLE rescuer = sim::CreateVessel("Rescue", "Plain");
    ASSERT_TRUE(rescuer);
    ASSERT_EQ(v->crewManager.AddMember("Anna Berg", 34, 70, 60, "Capt"), 1);
    v->RecountCrew();
    ASSERT_EQ(sim::PressKey(v->GetHandle(), 0x06), 1);  // asleep: area 55 on, door closed
    ActionArea *area = nullptr;
    // The block has room for areas of many vessels, so the search matches owner and area id as
    // well as the in-use mark.
    for (ActionArea &a : wreckBlock.records)
        if (a.inUse == 1 && a.ownerVessel == HandleToU32(v->GetHandle()) && a.areaId == KOBA_UNCRYO_AREA) area = &a;
    ASSERT_TRUE(area);
    ASSERT_EQ(area->active, 1);
    v->DestroyVessel("Gone");
    EXPECT_EQ(area->active, 0);
    v->SetAttitudeMode(RCS_NONE);
    fake_sonex::Calls().clear();

    // Checks the whole wreck after each attempt. The cryogenic state stays 1 because the crew was
    // asleep at destruction, and the sound list is not cleared in between, so one stray call fails
    // every later check too.
    auto expectShut = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(BeaconsOn(v), std::vector<bool>({false, false, false, false}));
        EXPECT_EQ(v->crewManager.doorState, 0);
        EXPECT_EQ(v->cryoActive, 1);
        EXPECT_EQ(area->active, 0);
        EXPECT_TRUE(fake_sonex::Calls().empty());
        EXPECT_EQ(v->GetAttitudeMode(), RCS_NONE);
    };
    v->clbkDockEvent(0, rescuer);
    expectShut("docking");
    // Writes the event as the add-on would report it; the step lets the shelter read it. The wreck
    // must clear the slot, yet not wake the crew.
    wreckBlock.eventVessel = HandleToU32(v->GetHandle());
    wreckBlock.eventAreaId = KOBA_UNCRYO_AREA;
    sim::Step();
    expectShut("wake-up area");
    EXPECT_EQ(wreckBlock.eventVessel, 0u);
    // The key still returns 1: it is taken, and answered with a message instead of the program.
    EXPECT_EQ(sim::PressKey(v->GetHandle(), 0x06), 1);
    expectShut("key 5");
    EXPECT_STREQ(v->message, "Error, KOBA destroyed, cryogenic program unavailable");
    // Tries both directions: had 0 worked, lights would be on and the door open, and the 1 that
    // follows would light the red beacon and log a sound.
    v->SetCryogenic(0);
    v->SetCryogenic(1);
    expectShut("the program");
}
