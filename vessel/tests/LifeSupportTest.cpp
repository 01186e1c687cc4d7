// The simulation step: oxygen, heating, crash and the destroyed state.
#include <cstring>

#include "vessel/tests/ShelterFixture.h"

using namespace shelter_test;

class LifeSupportTest : public ShelterTest {
protected:
    // A shelter that has left its covers behind and is fully inflated.
    ShuttlePB *Ready(double dt = 0.05) {
        StartWorld(dt);
        ShuttlePB *v = Create();
        if (!v) return nullptr;
        sim::Step();
        v->inflateLevel = 2.0;
        sim::Step();
        return v;
    }
};

TEST_F(LifeSupportTest, DestroyedShelterStepDoesNothing) {
    ShuttlePB *v = Ready();
    ASSERT_TRUE(v);
    v->destroyed = 1;
    v->inflateLevel = 0.5;
    v->lastStepDt = 123.0;
    v->verticalSpeed = -1.5;
    v->crewAlive = 1;
    v->o2Level = 50.0;
    sim::SetHorizonAirspeedOverride(v->GetHandle(), _V(0, -9, 0));
    sim::SetAtmosphereOverride(v->GetHandle(), 10.0, 7000.0);
    sim::Step();
    EXPECT_DOUBLE_EQ(v->inflateLevel, 0.5);
    EXPECT_DOUBLE_EQ(v->lastStepDt, 123.0);
    EXPECT_DOUBLE_EQ(v->verticalSpeed, -1.5);
    EXPECT_DOUBLE_EQ(v->o2Level, 50.0);
    EXPECT_DOUBLE_EQ(v->reentryTemp, 0.0);
}

TEST_F(LifeSupportTest, OxygenUsedPerLivingCrewMember) {
    ShuttlePB *v = Ready(1.0);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->lastStepDt, 1.0);
    v->o2Level = 50.0;
    v->crewAlive = 3;
    sim::Step();
    // 3 x 0.0004 / 6 x 1 s = 0.0002 percent.
    EXPECT_NEAR(v->o2Level, 50.0 - 0.0002, 1e-12);
    EXPECT_NEAR(v->o2StepUse, 0.0002, 1e-15);
}

TEST_F(LifeSupportTest, NobodyBreathingUsesNothing) {
    ShuttlePB *v = Ready(1.0);
    ASSERT_TRUE(v);
    v->o2Level = 42.0;
    v->crewAlive = 0;
    sim::Step();
    EXPECT_DOUBLE_EQ(v->o2Level, 42.0);
    EXPECT_DOUBLE_EQ(v->o2StepUse, 0.0);
}

TEST_F(LifeSupportTest, NoConsumptionWithoutEndurance) {
    ShuttlePB *v = Ready(1.0);
    ASSERT_TRUE(v);
    v->o2Level = 42.0;
    v->o2StepUse = 7.0;
    v->crewAlive = 2;
    v->o2Endurance = 0.0;
    sim::Step();
    EXPECT_DOUBLE_EQ(v->o2Level, 42.0);
    EXPECT_DOUBLE_EQ(v->o2StepUse, 7.0);
}

TEST_F(LifeSupportTest, LevelClampedToAFullTank) {
    ShuttlePB *v = Ready(1.0);
    ASSERT_TRUE(v);
    v->o2Level = 150.0;
    v->crewAlive = 1;
    sim::Step();
    EXPECT_DOUBLE_EQ(v->o2Level, 100.0);
}

// A saved level outside the tank comes into it in the first step: below 0
// with nobody breathing it is 0 and nobody dies; above 100 it is 100.
TEST_F(LifeSupportTest, LoadedLevelOutsideTheTankComesIntoIt) {
    struct Case {
        const char *line;
        double after;
    } cases[] = {{"O2_TANK -5.00", 0.0}, {"O2_TANK 100.50", 100.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        StartWorld(1.0);
        ShuttlePB *v = CreateFromLines({c.line});
        ASSERT_TRUE(v);
        ASSERT_EQ(v->crewAlive, 0);
        sim::Step();
        EXPECT_DOUBLE_EQ(v->o2Level, c.after);
        EXPECT_STREQ(v->message, "");  // no death, no warning
    }
}

// A step that uses exactly what is left: the tank is empty, nobody has died
// yet.
TEST_F(LifeSupportTest, TankEmptiedToExactlyZeroLeavesTheCrewAlive) {
    StartWorld(1.0);
    InstallCrewAddon();
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    sim::Step();
    ASSERT_EQ(v->crewManager.AddMember("Anna Berg", 34, 70, 60, "Capt"), 1);
    v->RecountCrew();
    ASSERT_EQ(v->crewAlive, 1);
    v->messageTimer = 0;
    v->o2Level = (1.0 * v->o2Rate) * 1;  // the use of one 1 s step of one person, bit for bit
    sim::Step();
    EXPECT_DOUBLE_EQ(v->o2Level, 0.0);
    EXPECT_EQ(v->crewManager.GetCrewPulse(0), 70);
    EXPECT_EQ(v->crewAlive, 1);
    EXPECT_EQ(v->messageTimer, 0.0) << v->message;
}

TEST_F(LifeSupportTest, WarningWhenCrossingTenPercent) {
    // 0.3 s real steps at time acceleration 10: 3 s of simulation a step.
    ShuttlePB *v = Ready(0.3);
    ASSERT_TRUE(v);
    sim::SetTimeAcceleration(10);
    sim::Step();
    v->crewAlive = 1;
    // 3 s x 0.0004 / 6 = 0.0002: 10.0001 falls to 9.9999.
    v->o2Level = 10.0001;
    v->message[0] = '\0';
    v->messageTimer = 0;
    sim::Step();
    EXPECT_NEAR(v->o2Level, 9.9999, 1e-9);
    EXPECT_STREQ(v->message, "WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%");
    EXPECT_DOUBLE_EQ(v->messageTimer, 5.0);
    EXPECT_DOUBLE_EQ(oapiGetTimeAcceleration(), 1.0);

    // Already below 10: no second warning, and the time acceleration stays.
    sim::SetTimeAcceleration(10);
    snprintf(v->message, sizeof v->message, "other");
    sim::Step();
    EXPECT_STREQ(v->message, "other");
    EXPECT_DOUBLE_EQ(oapiGetTimeAcceleration(), 10.0);
}

struct WarningCase {
    double before;
    int alive;
    bool warned;
};

TEST_F(LifeSupportTest, WarningOnlyOnLeavingTenOrMore) {
    // 0.1 s real steps at time acceleration 10 are 1 s of simulation: one
    // person uses 0.0004 / 6 = 0.0000667 percent a step.
    const WarningCase cases[] = {
        {10.0, 1, true},      // from exactly 10 to 9.99993
        {9.99999, 1, false},  // already below
        {10.0, 0, false},     // nobody breathing: stays at 10, not below it
    };
    for (const WarningCase &c : cases) {
        SCOPED_TRACE(c.before);
        SCOPED_TRACE(c.alive);
        ShuttlePB *v = Ready(0.1);
        ASSERT_TRUE(v);
        sim::SetTimeAcceleration(10);
        v->crewAlive = c.alive;
        v->o2Level = c.before;
        snprintf(v->message, sizeof v->message, "other");
        sim::Step();
        EXPECT_EQ(std::string(v->message) == "WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%", c.warned);
        EXPECT_DOUBLE_EQ(oapiGetTimeAcceleration(), c.warned ? 1.0 : 10.0);
    }
}

TEST_F(LifeSupportTest, NoWarningForAShelterLoadedBelowTen) {
    StartWorld(1.0);
    ShuttlePB *v = CreateFromLines({"O2_TANK 5.00"});
    ASSERT_TRUE(v);
    v->crewAlive = 1;
    sim::SetTimeAcceleration(10);
    sim::Step(3);
    EXPECT_STRNE(v->message, "WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%");
    EXPECT_DOUBLE_EQ(oapiGetTimeAcceleration(), 10.0);
    EXPECT_LT(v->o2Level, 5.0);
}

TEST_F(LifeSupportTest, EmptyTankEndsTheBreathingCount) {
    // The roster is the authority on who breathes: after the tank runs dry the
    // recount leaves nobody alive, whatever the vessel's copy said.
    ShuttlePB *v = Ready(1.0);
    ASSERT_TRUE(v);
    v->crewAlive = 2;
    v->o2Level = 0.00001;
    sim::Step();
    EXPECT_EQ(v->crewAlive, 0);
    EXPECT_STREQ(v->message, "Oooh no ! No more oxygen - All crew aboard died");
    EXPECT_DOUBLE_EQ(v->o2Level, 0.0);
    EXPECT_DOUBLE_EQ(v->o2StepUse, 0.0);
    EXPECT_EQ(v->destroyed, 0);
}

TEST_F(LifeSupportTest, EmptyTankKillsTheCrew) {
    StartWorld(1.0);
    InstallCrewAddon();
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    sim::Step();
    ASSERT_EQ(v->crewManager.AddMember("Anna Berg", 34, 70, 60, "Capt"), 1);
    ASSERT_EQ(v->crewManager.AddMember("Carl Dunn", 41, 80, 75, ""), 1);
    v->RecountCrew();
    ASSERT_EQ(v->crewAlive, 2);
    // 2 x 0.0004 / 6 = 0.000133 in the step: far more than is left.
    v->o2Level = 0.00001;
    sim::Step();
    EXPECT_EQ(v->crewManager.GetCrewPulse(0), 0);
    EXPECT_EQ(v->crewManager.GetCrewPulse(1), 0);
    EXPECT_EQ(v->crewAboard, 2);
    EXPECT_EQ(v->crewAlive, 0);
    EXPECT_STREQ(v->message, "Oooh no ! No more oxygen - All crew aboard died");
    EXPECT_DOUBLE_EQ(v->o2Level, 0.0);
    EXPECT_DOUBLE_EQ(v->o2StepUse, 0.0);
    // Nobody breathes any more.
    v->o2Level = 20.0;
    sim::Step();
    EXPECT_DOUBLE_EQ(v->o2Level, 20.0);
}

struct HeatCase {
    double pressure, airspeed;
    double temp;  // expected reentryTemp
    int destroyed;
};

TEST_F(LifeSupportTest, ReentryHeating) {
    // T = v^3 x 1.5 x (p / 2) / 2950000128.
    const HeatCase cases[] = {
        // 7000^3 x 0.75 / 2.950000128e9 = 87.2034.
        {1.0, 7000.0, 87.20338604676833, 0},
        // Ten times the pressure: 872.03, above 856.
        {10.0, 7000.0, 872.0338604676833, 1},
        // 3000^3 x 0.75 / 2.95e9 = 6.86: not above 10, shown as 0.
        {1.0, 3000.0, 0.0, 0},
        // At exactly 0.01 Pa nothing is computed.
        {0.01, 100000.0, 0.0, 0},
        // Just above it, a fast vessel: 1e5^3 x 1.5 x 0.00505 / 2.95e9 = 2567.8.
        {0.0101, 100000.0, 2567.7966, 1},
        // At 1000 m/s, T = 0.75e9 p / 2950000128: p = T x 3.933333504 gives T.
        // Just below and just above the limit of the display and of the shell.
        {9.999999 * 3.933333504, 1000.0, 0.0, 0},
        {10.000001 * 3.933333504, 1000.0, 10.000001, 0},
        {855.999999 * 3.933333504, 1000.0, 855.999999, 0},
        {856.000001 * 3.933333504, 1000.0, 856.000001, 1},
        // Exactly 10 and exactly 856 (10 x 3.933333504 Pa and 856 x it, to
        // the last bit): neither is above its limit.
        {39.33333504, 1000.0, 0.0, 0},
        {3366.933479424, 1000.0, 856.0, 0},
    };
    for (const HeatCase &c : cases) {
        SCOPED_TRACE(c.pressure);
        SCOPED_TRACE(c.airspeed);
        ShuttlePB *v = Ready();
        ASSERT_TRUE(v);
        sim::SetHorizonAirspeedOverride(v->GetHandle(), _V(0, -2.5, 0));
        sim::SetAtmosphereOverride(v->GetHandle(), c.pressure, c.airspeed);
        v->verticalSpeed = 0;
        sim::Step();
        EXPECT_NEAR(v->reentryTemp, c.temp, 1e-3);
        EXPECT_EQ(v->destroyed, c.destroyed);
        if (c.destroyed) {
            EXPECT_STREQ(v->message, "Destroyed by temperature");
            // The step ended at the destruction: the vertical speed was not read.
            EXPECT_DOUBLE_EQ(v->verticalSpeed, 0.0);
        } else {
            EXPECT_DOUBLE_EQ(v->verticalSpeed, -2.5);
        }
    }
}

TEST_F(LifeSupportTest, HeatingShownOnlyInTheStepsThatHaveIt) {
    ShuttlePB *v = Ready();
    ASSERT_TRUE(v);
    // 7000^3 x 0.75 / 2950000128 = 87.2; then no air at all; then a speed
    // whose 6.86 is not above 10: both read as 0 again.
    sim::SetAtmosphereOverride(v->GetHandle(), 1.0, 7000.0);
    sim::Step();
    EXPECT_NEAR(v->reentryTemp, 87.2034, 1e-3);
    sim::SetAtmosphereOverride(v->GetHandle(), 0.0, 7000.0);
    sim::Step();
    EXPECT_DOUBLE_EQ(v->reentryTemp, 0.0);
    sim::SetAtmosphereOverride(v->GetHandle(), 1.0, 7000.0);
    sim::Step();
    ASSERT_GT(v->reentryTemp, 10.0);
    sim::SetAtmosphereOverride(v->GetHandle(), 1.0, 3000.0);
    sim::Step();
    EXPECT_DOUBLE_EQ(v->reentryTemp, 0.0);
}

struct CrashCase {
    double storedSpeed;
    int contact;
    int destroyed;
};

TEST_F(LifeSupportTest, CrashUsesThePreviousStepsVerticalSpeed) {
    const CrashCase cases[] = {
        {-4.0, 1, 0},
        {-4.01, 1, 1},
        {-30.0, 0, 0},  // fast, but not on the ground
        {3.0, 1, 0},
    };
    for (const CrashCase &c : cases) {
        SCOPED_TRACE(c.storedSpeed);
        ShuttlePB *v = Ready();
        ASSERT_TRUE(v);
        sim::SetGroundContactOverride(v->GetHandle(), c.contact);
        sim::SetHorizonAirspeedOverride(v->GetHandle(), _V(0, -0.5, 0));
        v->verticalSpeed = c.storedSpeed;
        // An add-crew dialog just started: the step's last action opens its
        // first box.
        v->AddCrewDialog(1);
        sim::Step();
        EXPECT_EQ(v->destroyed, c.destroyed);
        // The step goes on after a crash: the new vertical speed is read; the
        // dialog advances only while the shelter is whole.
        EXPECT_DOUBLE_EQ(v->verticalSpeed, -0.5);
        EXPECT_EQ(v->addCrewInput.addCrewStep, c.destroyed ? 1 : 2);
        if (c.destroyed) {
            EXPECT_STREQ(v->message, "Oooh no ! Crash - All crew aboard killed");
        }
    }
}

TEST_F(LifeSupportTest, HardLandingDestroysOnTheNextStep) {
    ShuttlePB *v = Ready();
    ASSERT_TRUE(v);
    sim::SetGroundContactOverride(v->GetHandle(), 0);
    sim::SetHorizonAirspeedOverride(v->GetHandle(), _V(0, -6, 0));
    sim::Step();
    EXPECT_DOUBLE_EQ(v->verticalSpeed, -6.0);
    EXPECT_EQ(v->destroyed, 0);
    sim::SetGroundContactOverride(v->GetHandle(), 1);
    sim::SetHorizonAirspeedOverride(v->GetHandle(), _V(0, 0, 0));
    sim::Step();
    EXPECT_EQ(v->destroyed, 1);
}

// Mended: the add-crew dialog does not advance while the shelter is
// destroyed, not even in the step of the crash: a member whose function was
// just accepted is not put aboard the wreck.
TEST_F(LifeSupportTest, DialogAddsNobodyInTheStepOfTheCrash) {
    InstallCrewAddon();
    ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n"));
    ShuttlePB *v = Ready();
    ASSERT_TRUE(v);
    v->AddCrewDialog(1);
    AddCrewInput &in = v->addCrewInput;
    in.addCrewStep = 7;
    snprintf(in.addCrewName, sizeof in.addCrewName, "Ann Lee");
    snprintf(in.addCrewAge, sizeof in.addCrewAge, "42");
    snprintf(in.addCrewFunction, sizeof in.addCrewFunction, "Doc");
    sim::SetGroundContactOverride(v->GetHandle(), 1);
    v->verticalSpeed = -5.0;
    sim::Step();
    EXPECT_EQ(v->destroyed, 1);
    EXPECT_EQ(v->crewManager.GetCrewCount(), 0);
    EXPECT_EQ(v->crewAboard, 0);
    EXPECT_STREQ(v->message, "Oooh no ! Crash - All crew aboard killed");
    EXPECT_EQ(in.addCrewStep, 7);
}
