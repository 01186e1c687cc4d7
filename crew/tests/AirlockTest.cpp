// The airlock record: start values, refusals, the nine numbers of the "ZEmo"
// point, the docked vessel's seats, the arrival's name, and what happens once
// every record has been handed out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "crew/tests/CrewTestWorld.h"

namespace {

void ExpectVec(const VECTOR3 &v, double x, double y, double z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

class CrewAirlockRecord : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartCrewWorld());
        h = MakeVessel("Shelter");
        ASSERT_NE(h, nullptr);
        sim::PushRandValues({0.375});
        ASSERT_EQ(rec.InitAirlock(h), 1);
    }
    OBJHANDLE h = nullptr;
    CrewAirlock &rec = airlockTable[5];
};

TEST_F(CrewAirlockRecord, StartValues) {
    EXPECT_EQ(rec.dockIndex, 0);
    EXPECT_EQ(rec.incomingVessel, nullptr);
    EXPECT_EQ(rec.deleteOnIngress, 1);
    EXPECT_EQ(rec.vesselInterface, sim::Interface(h));
    EXPECT_EQ(rec.scanTimer, 0.375);
    EXPECT_EQ(rec.vesselHandle, h);
    EXPECT_EQ(rec.attachment, nullptr);
    EXPECT_EQ(rec.declared, 0);
    EXPECT_EQ(rec.doorState, 0);
    EXPECT_STREQ(rec.incomingName, "");
    EXPECT_EQ(rec.incomingWeight, 60);
    EXPECT_EQ(rec.auxCount, 1000);
    EXPECT_EQ(rec.freeSeats, 1000);
    EXPECT_EQ(Host(h)->attachments.size(), 0u);
}

TEST(CrewAirlockInit, Failures) {
    ASSERT_TRUE(StartCrewWorld(ADDON_MISSING));
    OBJHANDLE h = MakeVessel("Shelter");
    CrewAirlock &rec = airlockTable[0];
    EXPECT_EQ(rec.InitAirlock(h), -999);
    EXPECT_EQ(rec.vesselInterface, nullptr);
    EXPECT_EQ(rec.vesselHandle, h);
    EXPECT_EQ(rec.freeSeats, 1000);

    ASSERT_TRUE(StartCrewWorld(ADDON_CURRENT));
    h = MakeVessel("Shelter");
    EXPECT_EQ(rec.InitAirlock(nullptr), -1);
    EXPECT_EQ(rec.InitAirlock(U32ToHandle(0x7fff1234u)), -1);  // names no vessel
    EXPECT_EQ(rec.vesselInterface, nullptr);
    EXPECT_EQ(rec.InitAirlock(h), 1);
}

TEST_F(CrewAirlockRecord, DeclarationRefusals) {
    const float nan = std::nanf("");
    struct Case {
        int door;
        float b[6];
        int want;
    } cases[] = {
        {0, {1, -1, -1, 3, 1, 2.5f}, -1},   // x upper below lower
        {0, {-1, 1, 3, -1, 1, 2.5f}, -1},   // y
        {0, {-1, 1, -1, 3, 2.5f, 1}, -1},   // z
        {2, {-1, 1, -1, 3, 1, 2.5f}, -1},   // door neither 0 nor 1
        {-1, {-1, 1, -1, 3, 1, 2.5f}, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rec.DeclareAirlock(c.door, c.b[0], c.b[1], c.b[2], c.b[3], c.b[4], c.b[5]), c.want);
        EXPECT_EQ(rec.declared, 0);
        EXPECT_EQ(rec.xMax, 0.0f);
        EXPECT_EQ(Host(h)->attachments.size(), 0u);
    }
    // Equal bounds and a NaN bound pass the tests.
    EXPECT_EQ(rec.DeclareAirlock(0, 1, 1, -1, 3, 1, 2.5f), 1);
    EXPECT_EQ(rec.DeclareAirlock(0, nan, 1, -1, 3, 1, 2.5f), 1);
    EXPECT_EQ(CountPoints(h, "ZEmo", false), 1);

    CrewAirlock unbound = rec;
    unbound.vesselInterface = nullptr;
    EXPECT_EQ(unbound.DeclareAirlock(0, -1, 1, -1, 3, 1, 2.5f), -1);
}

TEST_F(CrewAirlockRecord, PublishesNineNumbers) {
    // Values set before the declaration are lost.
    EXPECT_EQ(rec.SetFreeSeats(5), -1);
    EXPECT_EQ(rec.SetAuxCount(7), -1);
    EXPECT_EQ(rec.freeSeats, 1000);
    EXPECT_EQ(rec.GetDoorState(), -1);
    EXPECT_EQ(rec.SetDeleteOnIngress(0), -1);
    EXPECT_EQ(rec.deleteOnIngress, 1);

    ASSERT_EQ(rec.DeclareAirlock(1, -1.0f, 1.0f, -1.0f, 3.0f, 1.0f, 2.5f), 1);
    const sim::AttachmentRecord *p = FindPoint(h, "ZEmo");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->loose);
    ExpectVec(p->pos, -1, 1, -1);
    ExpectVec(p->dir, 3, 1, 2.5);
    ExpectVec(p->rot, 1, 1000, 1000);
    EXPECT_EQ(rec.GetDoorState(), 1);

    ASSERT_EQ(rec.SetFreeSeats(3), 1);
    ASSERT_EQ(rec.SetAuxCount(0), 1);
    ASSERT_EQ(rec.SetDoorState(0), 1);
    p = FindPoint(h, "ZEmo");
    ExpectVec(p->rot, 0, 0, 3);
    EXPECT_EQ(rec.SetDeleteOnIngress(0), 1);
    EXPECT_EQ(rec.deleteOnIngress, 0);

    // A second declaration rewrites the same point.
    ASSERT_EQ(rec.DeclareAirlock(1, -2.0f, 2.0f, 0.0f, 1.0f, 0.5f, 0.75f), 1);
    EXPECT_EQ(CountPoints(h, "ZEmo", false), 1);
    p = FindPoint(h, "ZEmo");
    ExpectVec(p->pos, -2, 2, 0);
    ExpectVec(p->dir, 1, 0.5, 0.75);
    ExpectVec(p->rot, 1, 0, 3);
}

TEST_F(CrewAirlockRecord, DoorBeforeAndAfterDeclaration) {
    EXPECT_EQ(rec.SetDoorState(0), 1);  // already 0: nothing to do
    EXPECT_EQ(Host(h)->attachments.size(), 0u);
    EXPECT_EQ(rec.SetDoorState(1), -1);  // no point to publish it on
    EXPECT_EQ(rec.doorState, 0);
    ASSERT_EQ(rec.DeclareAirlock(0, -1, 1, -1, 3, 1, 2.5f), 1);
    EXPECT_EQ(rec.SetDoorState(2), -1);
    EXPECT_EQ(rec.SetDoorState(1), 1);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.x, 1.0);
}

TEST(CrewAirlockDocked, FreeSeatsOfTheDockedVessel) {
    ASSERT_TRUE(StartCrewWorld());
    OBJHANDLE a = MakeReadyVessel("A", 1, 4);
    OBJHANDLE b = MakeReadyVessel("B", 1, 4, _V(0, 0, 6));
    OBJHANDLE c = MakeVessel("C", _V(0, 0, -6));  // no crew system: no "ZEmo" point
    CrewAirlock &rec = airlockTable[TestVessel(a)->crew.airlockIndex];
    EXPECT_EQ(rec.GetDockedFreeSeats(0), -1);  // nothing docked
    ASSERT_EQ(sim::DockVessels(a, b), 0);
    EXPECT_EQ(rec.GetDockedFreeSeats(0), 4);
    EXPECT_EQ(rec.GetDockedFreeSeats(3), -1);  // no such port

    struct Case {
        double published;
        int want;
    } cases[] = {{2.9, 2}, {-2.9, -2}, {0.5, 0}, {1e300, 2147483647}, {NAN, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.published);
        for (sim::AttachmentRecord &p : Host(b)->attachments)
            if (p.label == "ZEmo") p.rot.z = k.published;
        EXPECT_EQ(rec.GetDockedFreeSeats(0), k.want);
    }
    // Only the exact id counts.
    for (sim::AttachmentRecord &p : Host(b)->attachments)
        if (p.label == "ZEmo") p.label = "zemo";
    EXPECT_EQ(rec.GetDockedFreeSeats(0), -1);

    ASSERT_TRUE(sim::UndockVessel(a));
    ASSERT_EQ(sim::DockVessels(a, c), 0);
    EXPECT_EQ(rec.GetDockedFreeSeats(0), -1);
}

TEST_F(CrewAirlockRecord, IncomingNameLosesItsPrefix) {
    struct Case {
        const char *stored;
        int len;
        const char *want;
    } cases[] = {
        {"ZEmo_Capt-John Doe", 39, "Capt-John Doe"},
        {"ZEmo_ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567", 39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},  // 32 arrive
        {"ZEmo_", 39, ""},
        {"ZEmo", 39, ""},   // shorter than the prefix: nothing of a former name shows
        {"", 39, ""},
        {"ZEmo_Bob", 3, "Bo"},  // always terminated within the caller's bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        memset(rec.incomingName, 'X', sizeof(rec.incomingName));  // a former, longer name
        snprintf(rec.incomingName, sizeof(rec.incomingName), "%s", c.stored);
        char out[40];
        memset(out, '#', sizeof(out));
        rec.GetIncomingName(out, c.len);
        EXPECT_STREQ(out, c.want);
        for (int i = (int)strlen(c.want); i < c.len; i++) EXPECT_EQ(out[i], '\0') << i;
        EXPECT_EQ(out[c.len], '#');  // nothing written beyond len
    }
}

// Once all 100 records are handed out, a new vessel takes over the record of
// a vessel that no longer exists; while all of them live, it gets none.
TEST(CrewAirlockTable, RecordsOfDeletedVesselsAreTakenOver) {
    ASSERT_TRUE(StartCrewWorld());
    OBJHANDLE vessels[AIRLOCK_RECORDS];
    for (int i = 0; i < AIRLOCK_RECORDS; i++) {
        vessels[i] = MakeReadyVessel("V" + std::to_string(i), 1, 4, _V(i * 10.0, 0, 0));
        ASSERT_NE(vessels[i], nullptr) << i;
        EXPECT_EQ(TestVessel(vessels[i])->crew.airlockIndex, i);
    }
    EXPECT_EQ(crewManagerCount, AIRLOCK_RECORDS);

    OBJHANDLE late = MakeVessel("Late", _V(0, 50, 0));
    CrewManager &lateCrew = TestVessel(late)->crew;
    EXPECT_EQ(lateCrew.Init(late), -1);
    EXPECT_EQ(lateCrew.stateFlags, 0);
    EXPECT_EQ(lateCrew.DeclareAirlock(1, -1, 1, -1, 3, 1, 2.5f), 0);
    // Nobody else's record was touched.
    EXPECT_EQ(airlockTable[0].vesselHandle, vessels[0]);
    EXPECT_EQ(Host(late)->attachments.size(), 0u);

    ASSERT_TRUE(sim::DeleteVessel(vessels[7]));
    ASSERT_EQ(lateCrew.Init(late), 1);
    EXPECT_EQ(lateCrew.airlockIndex, 7);
    EXPECT_EQ(airlockTable[7].vesselHandle, late);
    EXPECT_EQ(airlockTable[7].attachment, nullptr);
    ASSERT_EQ(lateCrew.DeclareAirlock(1, -1, 1, -1, 3, 1, 2.5f), 1);
    EXPECT_NE(FindPoint(late, "ZEmo"), nullptr);
    EXPECT_EQ(crewManagerCount, AIRLOCK_RECORDS);

    OBJHANDLE later = MakeVessel("Later", _V(0, 60, 0));
    EXPECT_EQ(TestVessel(later)->crew.Init(later), -1);
}

// A manager whose Init failed owns no record: declaring its airlock must not
// reach the record the next vessel claims.
TEST(CrewAirlockTable, FailedInitClaimsNothing) {
    ASSERT_TRUE(StartCrewWorld(ADDON_MISSING));
    OBJHANDLE a = MakeVessel("A");
    CrewManager &failed = TestVessel(a)->crew;
    EXPECT_EQ(failed.Init(a), -999);
    EXPECT_EQ(crewManagerCount, 0);
    // The add-on arrives before the next vessel starts its crew system.
    ASSERT_TRUE(sim::WriteRootFile("Modules/ZEmo.dll", "stand-in"));
    OBJHANDLE b = MakeReadyVessel("B", 1, 4, _V(0, 0, 10));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TestVessel(b)->crew.airlockIndex, 0);
    EXPECT_EQ(failed.DeclareAirlock(0, -5, 5, -5, 5, -5, 5), 0);
    EXPECT_EQ(FindPoint(b, "ZEmo")->pos.x, -1.0);
    EXPECT_EQ(FindPoint(b, "ZEmo")->rot.x, 1.0);
    EXPECT_EQ(failed.stateFlags, 0);
}

}  // namespace
