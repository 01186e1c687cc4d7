// Crew coming aboard and the uncryogenize action area, as the simulation
// step handles them.
#include <cstdio>
#include <cstring>

#include "vessel/tests/ShelterFixture.h"

using namespace shelter_test;

namespace {

// The crew add-on's shared block, as its module would hold it.
ActionAreaBlock actionBlock;
ActionAreaBlock *GetBlock() { return &actionBlock; }

}  // namespace

class ArrivalTest : public ShelterTest {
protected:
    void SetUp() override {
        ShelterTest::SetUp();
        InstallCrewAddon();
        ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n"));
        memset(&actionBlock, 0, sizeof actionBlock);
        sim::RegisterNativeModule("Zemo.dll", {{ZEMO_ACTION_EXPORT, reinterpret_cast<void *>(&GetBlock)}});
        sim::RegisterPlainClass(ZEMO_CLASS_NAME, 80.0, 1.0);
    }

    // Inflated with its door open.
    ShuttlePB *Open() {
        ShuttlePB *v = Create("KOBA1");
        if (!v) return nullptr;
        sim::Step();
        v->inflateLevel = 1.5;
        sim::Step();
        return v;
    }

    // A crew vessel with the two child-side points a walker or carrier shows;
    // the last one carries age, pulse and weight.
    static OBJHANDLE CrewVessel(const char *name, ShuttlePB *near, VECTOR3 offset, VECTOR3 data) {
        OBJHANDLE h = sim::CreateVesselNear(name, ZEMO_CLASS_NAME, near->GetHandle(), offset);
        if (!h) return 0;
        VESSEL *w = sim::Interface(h);
        w->CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "XX");
        w->CreateAttachment(true, data, _V(0, 0, 1), _V(0, 1, 0), ZEMO_WALKER_ID);
        return h;
    }
};

TEST_F(ArrivalTest, WalkerEntersWithItsMessage) {
    ShuttlePB *v = Open();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->crewManager.doorState, 1);
    // Inside the airlock box (x -1..1, y -1..3, z 1..2.5).
    ASSERT_TRUE(CrewVessel("ZEmo_Capt-Anna_Berg", v, _V(0, 1, 1.7), _V(34, 70, 60)));
    // The airlock scans about every 0.25 s: ten steps of 0.05 s cover it.
    for (int i = 0; i < 10 && v->crewAboard == 0; ++i) sim::Step();
    ASSERT_EQ(v->crewAboard, 1);
    EXPECT_EQ(v->crewAlive, 1);
    EXPECT_STREQ(v->message, "Capt \"Anna Berg\" aged 34 entered into KOBA");
}

TEST_F(ArrivalTest, TransferredMemberHasItsOwnMessage) {
    ShuttlePB *v = Open();
    ASSERT_TRUE(v);
    TransferRecord rec;
    memset(&rec, 0, sizeof rec);
    snprintf(rec.crewName, sizeof rec.crewName, "ZEmo_Sci-Eva");
    rec.age = 29;
    rec.pulse = 66;
    rec.weight = 58;
    ASSERT_TRUE(sim::WriteRootFile("Config/ZEmotmpT.cfg", std::string(reinterpret_cast<const char *>(&rec), sizeof rec)));
    ASSERT_TRUE(CrewVessel("ZEmoTKOBA1", v, _V(0, 5, 5), _V(0, 0, 0)));
    for (int i = 0; i < 10 && v->crewAboard == 0; ++i) sim::Step();
    ASSERT_EQ(v->crewAboard, 1);
    EXPECT_STREQ(v->message, "Sci \"Eva\" aged 29 was transfered to KOBA");
}

TEST_F(ArrivalTest, TheWakeUpAreaIsOnOnlyWhileTheCrewSleeps) {
    ShuttlePB *v = Open();
    ASSERT_TRUE(v);
    // The shelter's one area, declared off at set-up.
    ActionArea *area = nullptr;
    for (ActionArea &a : actionBlock.records)
        if (a.inUse == 1 && a.ownerVessel == HandleToU32(v->GetHandle()) && a.areaId == KOBA_UNCRYO_AREA) area = &a;
    ASSERT_TRUE(area);
    EXPECT_EQ(area->active, 0);
    v->SetCryogenic(1);
    EXPECT_EQ(area->active, 1);
    v->SetCryogenic(0);
    EXPECT_EQ(area->active, 0);
    // A folded shelter's program is untouched, and so is its area.
    v->inflateLevel = 0.5;
    v->SetCryogenic(1);
    EXPECT_EQ(area->active, 0);
}

TEST_F(ArrivalTest, UncryogenizeAreaWakesTheCrew) {
    ShuttlePB *v = Open();
    ASSERT_TRUE(v);
    v->SetCryogenic(1);
    v->crewManager.SetDoorState(0);
    v->SetAttitudeMode(RCS_NONE);
    actionBlock.eventVessel = HandleToU32(v->GetHandle());
    actionBlock.eventAreaId = KOBA_UNCRYO_AREA;
    sim::Step();
    EXPECT_EQ(v->cryoActive, 0);
    EXPECT_EQ(v->crewManager.doorState, 1);
    EXPECT_EQ(v->GetAttitudeMode(), RCS_ROT);
    EXPECT_EQ(BeaconsOn(v), std::vector<bool>({true, true, true, false}));
}

TEST_F(ArrivalTest, AreaEventOnAFoldedShelterOnlyOpensAndStabilises) {
    ShuttlePB *v = Create("KOBA1");
    ASSERT_TRUE(v);
    sim::Step();
    v->SetAttitudeMode(RCS_NONE);
    v->cryoActive = 1;  // as a hand-edited scenario might leave it
    actionBlock.eventVessel = HandleToU32(v->GetHandle());
    actionBlock.eventAreaId = KOBA_UNCRYO_AREA;
    sim::Step();
    // Below full inflation the program is not touched.
    EXPECT_EQ(v->cryoActive, 1);
    EXPECT_EQ(v->crewManager.doorState, 1);
    EXPECT_EQ(v->GetAttitudeMode(), RCS_ROT);
}

TEST_F(ArrivalTest, OtherAreaOrOtherVesselIsIgnored) {
    ShuttlePB *v = Open();
    ASSERT_TRUE(v);
    v->SetCryogenic(1);
    v->SetAttitudeMode(RCS_NONE);
    actionBlock.eventVessel = HandleToU32(v->GetHandle()) + 1;
    actionBlock.eventAreaId = KOBA_UNCRYO_AREA;
    sim::Step();
    EXPECT_EQ(v->cryoActive, 1);
    EXPECT_EQ(v->GetAttitudeMode(), RCS_NONE);
}
