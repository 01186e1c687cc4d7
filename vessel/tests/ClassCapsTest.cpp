// The shelter's definition as the host recorded it, the lift coefficient,
// and the module's entry points.
#include <cmath>
#include <cstdlib>
#include <new>

#include "vessel/tests/ShelterFixture.h"

using namespace shelter_test;

namespace {

// Checks the definition the simulated host received from a new shelter, then the lift function on
// its own and the module's create, destroy and version entry points. The fixture tests create a
// shelter with Create and read the host's copy through Rec, so a setting that never reached the
// host shows up. The thruster and group tables hold the expected rows in creation order, and group
// rows name thrusters by 1-based position in the first table. The plain TEST cases do without the
// fixture, and the entry-point ones reset the world themselves.
const double RAD = 0.017453292519943278;

// Lets a test make the vessel allocation fail.
bool failNothrowNew = false;

}  // namespace

// Replaces the library's nothrow form, so other nothrow allocations in the program pass through
// here as well. With the flag off it forwards to the throwing form, so ordinary delete still
// matches, and turns a failure into null; an exception leaving a noexcept function would end the
// program.
void *operator new(std::size_t n, const std::nothrow_t &) noexcept {
    if (failNothrowNew) return nullptr;
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Holds only what differs from thruster to thruster. Thrust, tank and specific impulse are the
// same for all fourteen and are checked in the test's loop.
struct ThrusterRow {
    VECTOR3 pos, dir;
};

// The fourteen attitude thrusters in creation order.
const ThrusterRow THRUSTER_ROWS[14] = {
    {{1, 0, 3}, {0, 1, 0}},    {{1, 0, 3}, {0, -1, 0}},  {{-1, 0, 3}, {0, 1, 0}},  {{-1, 0, 3}, {0, -1, 0}},
    {{1, 0, -3}, {0, 1, 0}},   {{1, 0, -3}, {0, -1, 0}}, {{-1, 0, -3}, {0, 1, 0}}, {{-1, 0, -3}, {0, -1, 0}},
    {{1, 0, 3}, {-1, 0, 0}},   {{-1, 0, 3}, {1, 0, 0}},  {{1, 0, -3}, {-1, 0, 0}}, {{-1, 0, -3}, {1, 0, 0}},
    {{0, 0, -3}, {0, 0, 1}},   {{0, 0, 3}, {0, 0, -1}},
};

// The type is a plain number, compared with the host's group type after a cast to int.
struct GroupRow {
    std::vector<int> thrusters;  // 1-based thruster numbers
    int type;
};

// A thruster may serve in several groups. In the first row 1 and 3 push up at z = 3 while 6 and 8
// push down at z = -3, which turns the vessel without moving it; in the fifth row 1, 5, 3 and 7
// all push up, which moves it without turning it.
const GroupRow GROUP_ROWS[12] = {
    {{1, 3, 6, 8}, 3}, {{2, 4, 5, 7}, 4}, {{1, 5, 4, 8}, 7}, {{2, 6, 3, 7}, 8},
    {{1, 5, 3, 7}, 11}, {{2, 6, 4, 8}, 12}, {{9, 12}, 5},     {{10, 11}, 6},
    {{9, 11}, 10},      {{10, 12}, 9},      {{13}, 13},       {{14}, 14},
};

}  // namespace

class ClassCapsTest : public ShelterTest {};

TEST_F(ClassCapsTest, PhysicalDefinitionMatchesTheShelter) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    HostVesselData *r = Rec(v);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->size, 3.5);
    EXPECT_DOUBLE_EQ(r->emptyMass, 546.0);
    ASSERT_TRUE(r->cwSet);
    EXPECT_DOUBLE_EQ(r->cw[0], 0.3);
    EXPECT_DOUBLE_EQ(r->cw[1], 0.3);
    EXPECT_DOUBLE_EQ(r->cw[2], 0.6);
    EXPECT_DOUBLE_EQ(r->cw[3], 0.9);
    EXPECT_DOUBLE_EQ(r->wingAspect, 0.7);
    EXPECT_DOUBLE_EQ(r->wingEffectiveness, 2.5);
    ExpectVec(r->crossSections, 10.5, 15.0, 5.8);
    ExpectVec(r->rotDrag, 0.6, 0.6, 0.35);
    // The set flags are asserted before the values, because with flight model 0 these two scales
    // are not set at all.
    ASSERT_TRUE(r->pitchMomentScaleSet);
    ASSERT_TRUE(r->bankMomentScaleSet);
    EXPECT_DOUBLE_EQ(r->pitchMomentScale, 0.0001);
    EXPECT_DOUBLE_EQ(r->bankMomentScale, 0.0001);
    ExpectVec(r->pmi, 2.28, 2.31, 0.79);
    ExpectVec(r->cameraOffset, 0.52, 0.983, 1.5);
    ASSERT_TRUE(r->cameraRangeSet);
    // 90, 90, 50 and 25 degrees.
    EXPECT_NEAR(r->cameraRange.left, 1.5707963267948966, 1e-12);
    EXPECT_NEAR(r->cameraRange.right, 1.5707963267948966, 1e-12);
    EXPECT_NEAR(r->cameraRange.up, 0.8726646259971648, 1e-12);
    EXPECT_NEAR(r->cameraRange.down, 0.4363323129985824, 1e-12);
    ExpectVec(r->cameraDirection, 0, 0, 1);
    // Compared by address: the function tested over its angle table further down is the very one
    // the host calls.
    EXPECT_EQ(r->liftFn, &LiftCoefficient);

    ASSERT_EQ(r->docks.size(), 1u);
    ExpectVec(r->docks[0].pos, 0, 0.625, 1.42);
    ExpectVec(r->docks[0].dir, 0, 0, 1);
    ExpectVec(r->docks[0].rot, 0, 1, 0);

    ASSERT_TRUE(r->touchdownSet);
    ExpectVec(r->touchdown[0], 0, -0.326, 2.0);
    ExpectVec(r->touchdown[1], -1.0, -0.326, -1.5);
    ExpectVec(r->touchdown[2], 1.0, -0.326, -1.5);

    // One 10 kg tank, filled by the host (start mass -1).
    ASSERT_EQ(r->propellants.size(), 1u);
    EXPECT_DOUBLE_EQ(r->propellants[0].maxMass, 10.0);
    EXPECT_DOUBLE_EQ(r->propellants[0].mass, 10.0);
    EXPECT_DOUBLE_EQ(r->propellants[0].efficiency, 1.0);
}

TEST_F(ClassCapsTest, ThrustersAndGroupsInTheirOrder) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    HostVesselData *r = Rec(v);
    ASSERT_EQ(r->propellants.size(), 1u);
    ASSERT_EQ(r->thrusters.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i + 1);
        const sim::ThrusterRecord &t = r->thrusters[i];
        ExpectVec(t.pos, THRUSTER_ROWS[i].pos.x, THRUSTER_ROWS[i].pos.y, THRUSTER_ROWS[i].pos.z);
        ExpectVec(t.dir, THRUSTER_ROWS[i].dir.x, THRUSTER_ROWS[i].dir.y, THRUSTER_ROWS[i].dir.z);
        EXPECT_DOUBLE_EQ(t.maxth, 6.0);
        // Tank and thruster ids are compared with those in the same record, so the test does not
        // depend on how the host numbers them.
        EXPECT_EQ(t.propellant, r->propellants[0].id);
        EXPECT_DOUBLE_EQ(t.isp0, 51.0);
        EXPECT_DOUBLE_EQ(t.ispRef, 0.0);
        EXPECT_DOUBLE_EQ(t.pRef, 101400.0);
    }
    ASSERT_EQ(r->thrusterGroups.size(), 12u);
    for (int g = 0; g < 12; ++g) {
        SCOPED_TRACE(g + 1);
        const sim::ThrusterGroupRecord &grp = r->thrusterGroups[g];
        EXPECT_EQ((int)grp.type, GROUP_ROWS[g].type);
        ASSERT_EQ(grp.thrusters.size(), GROUP_ROWS[g].thrusters.size());
        // Order within a group counts too. Table numbers start at 1 and the host's list at 0, so
        // group 7, {9, 12}, must hold the ids of thrusters[8] and thrusters[11]. The size
        // assertion above keeps the index inside both lists.
        for (size_t k = 0; k < grp.thrusters.size(); ++k)
            EXPECT_EQ(grp.thrusters[k], r->thrusters[GROUP_ROWS[g].thrusters[k] - 1].id) << "member " << k;
    }
}

TEST_F(ClassCapsTest, MeshesLoadedWithTheBurntOneHidden) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    HostVesselData *r = Rec(v);
    // The record is a log, so the order of calls is checked as well: each mesh is inserted and
    // then given its visibility. Indices 0 (normal) and 1 (burnt) matter beyond this test, since
    // destruction swaps the two meshes by index.
    ASSERT_EQ(r->meshChanges.size(), 4u);
    EXPECT_EQ(r->meshChanges[0].kind, sim::MeshChange::INSERT);
    EXPECT_EQ(r->meshChanges[0].index, 0u);
    EXPECT_EQ(r->meshChanges[0].name, "tarn\\koba");
    EXPECT_EQ(r->meshChanges[1].kind, sim::MeshChange::VISIBILITY);
    EXPECT_EQ(r->meshChanges[1].index, 0u);
    EXPECT_EQ(r->meshChanges[1].mode, MESHVIS_ALWAYS);
    EXPECT_EQ(r->meshChanges[2].kind, sim::MeshChange::INSERT);
    EXPECT_EQ(r->meshChanges[2].index, 1u);
    EXPECT_EQ(r->meshChanges[2].name, "tarn\\koba_fired");
    EXPECT_EQ(r->meshChanges[3].kind, sim::MeshChange::VISIBILITY);
    EXPECT_EQ(r->meshChanges[3].index, 1u);
    EXPECT_EQ(r->meshChanges[3].mode, MESHVIS_NEVER);
}

TEST_F(ClassCapsTest, FlightModelZeroKeepsTheHostsMomentScales) {
    // The world is started again before Create, because the shelter defines itself while it is
    // being created.
    StartWorld(0.05, 0);
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    EXPECT_FALSE(Rec(v)->pitchMomentScaleSet);
    EXPECT_FALSE(Rec(v)->bankMomentScaleSet);
    // Everything else is still defined.
    EXPECT_DOUBLE_EQ(Rec(v)->size, 3.5);
    EXPECT_EQ(Rec(v)->thrusters.size(), 14u);
}

struct LiftCase {
    double deg;
    double cl;
};

// The angles cover the table's corner points, the middle of the sloping segments and values past
// both ends. The corners are -60, -30, -1, 15, 20, 25 and 60 degrees, with straight lines between
// them.
TEST(LiftCoefficient, OverTheAngleTable) {
    const LiftCase cases[] = {
        {-1, 0},       {20, 0.25},   {15, 0.2},    {-180, 0},  {-60, 0},   {-30, -0.1},  {25, 0.2},
        {60, 0},       {180, 0},
        // Halfway along a segment: the mean of its ends.
        {-45, -0.05},  // -60..-30: 0 and -0.1
        {-15.5, -0.05},  // -30..-1
        {7, 0.1},      // -1..15
        {17.5, 0.225},   // 15..20
        {22.5, 0.225},   // 20..25
        {42.5, 0.1},     // 25..60
        {-120, 0},     {120, 0},
        // A quarter along -1..15 (4 of 16 degrees): 0.2 / 4.
        {3, 0.05},
        // Beyond the ends the outer segments are flat at 0.
        {-200, 0},     {200, 0},   {-720, 0},  {720, 0},
    };
    for (const LiftCase &c : cases) {
        SCOPED_TRACE(c.deg);
        // The function takes radians while the table is in degrees; the tolerance absorbs the
        // rounding of that conversion.
        EXPECT_NEAR(LiftCoefficient(c.deg * RAD), c.cl, 1e-12);
    }
}

TEST(ModuleEntry, CreatesAndDestroysTheShelter) {
    ASSERT_TRUE(sim::ResetTestWorld());
    // The handle is made from a plain number, not taken from a vessel created in the test world.
    VESSEL *v = ovcInit(U32ToHandle(0x12345), 1);
    ASSERT_TRUE(v != nullptr);
    // A VESSEL2 (version 1), and a ShuttlePB.
    ASSERT_EQ(1, v->Version());
    // The static_cast is not checked at run time, so it relies on the version assertion just
    // before it. The dynamic_cast then confirms the real class.
    EXPECT_TRUE(dynamic_cast<ShuttlePB *>(static_cast<VESSEL2 *>(v)) != nullptr);
    ovcExit(v);
    ovcExit(nullptr);  // ignored
}

TEST(ModuleEntry, FailedAllocationGivesNull) {
    ASSERT_TRUE(sim::ResetTestWorld());
    failNothrowNew = true;
    VESSEL *v = ovcInit(U32ToHandle(0x12345), 1);
    // Cleared before the result is checked, and set for this one call only, since every nothrow
    // allocation fails while it is on.
    failNothrowNew = false;
    EXPECT_EQ(v, nullptr);
}

TEST(ModuleEntry, VersionIsTheInterfaceDate) {
    ASSERT_TRUE(sim::ResetTestWorld());
    // "Apr 25 2006" as yyyymmdd.
    EXPECT_EQ(GetModuleVersion(), 20060425);
    // A repeated call must give the same number.
    EXPECT_EQ(GetModuleVersion(), 20060425);
}

TEST_F(ClassCapsTest, MessageLineRestartsItsTimer) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    v->messageTimer = 1.25;
    char *first = v->MessageLine();
    EXPECT_EQ(first, v->message);
    EXPECT_DOUBLE_EQ(v->messageTimer, 5.0);
    snprintf(first, 256, "first");
    // Lowered again to show that each call sets the timer back to 5, whatever was left. Both calls
    // hand out the vessel's own buffer, so the second text overwrites the first.
    v->messageTimer = 2.0;
    snprintf(v->MessageLine(), 256, "second");
    EXPECT_STREQ(v->message, "second");
    EXPECT_DOUBLE_EQ(v->messageTimer, 5.0);
}
