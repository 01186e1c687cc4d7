// Crew leaving: every result of EvaCrewMember and CreateCrewVessel, the names
// built, the file written, the kick and placement, the rotation, and a member
// who must stay aboard when the host or the file fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "crew/CrewEva.h"
#include "crew/tests/CrewTestWorld.h"

namespace {

const double kHalfPi = 1.5707963267948966;

void ExpectNear(const VECTOR3 &v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

void ExpectRows(const MATRIX3 &m, const double want[9]) {
    const double *got = &m.m11;
    for (int i = 0; i < 9; i++) EXPECT_NEAR(got[i], want[i], 1e-12) << "element " << i;
}

bool FileExists(const char *winPath) {
    FILE *f = HostOpenFile(winPath, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

class CrewEva : public ::testing::Test {
protected:
    void SetUp() override {
        testworld::refuseCrewVessels = false;
        ASSERT_TRUE(StartCrewWorld());
        h = MakeReadyVessel("Shelter", 1, 4);
        ASSERT_NE(h, nullptr);
        crew = &TestVessel(h)->crew;
        ASSERT_EQ(crew->SetEvaPlacement(_V(0, 1, 1.7), _V(0, 0, 0)), 1);
    }
    // A second crew vessel docked at port 0, 6 m ahead, its door as given.
    OBJHANDLE DockRescue(int door = 1, int seats = 4) {
        OBJHANDLE r = MakeReadyVessel("Rescue", door, seats, _V(0, 0, 6));
        EXPECT_NE(r, nullptr);
        EXPECT_EQ(sim::DockVessels(h, r), 0);
        return r;
    }
    int ZemoVessels() {
        int n = 0;
        for (OBJHANDLE v : sim::Vessels())
            if (Host(v)->className == "ZEmo") n++;
        return n;
    }
    OBJHANDLE h = nullptr;
    CrewManager *crew = nullptr;
};

TEST_F(CrewEva, RefusalsBeforeAnythingIsCreated) {
    std::string forty(40, 'a');
    EXPECT_EQ(crew->EvaCrewMember("Nobody"), EVA_NOBODY_ABOARD);  // nobody aboard: 0 for any name
    // A missing or overlong name is refused before the roster is looked at.
    EXPECT_EQ(crew->EvaCrewMember(nullptr), EVA_NO_SUCH_MEMBER);
    EXPECT_EQ(crew->EvaCrewMember(forty.c_str()), EVA_NO_SUCH_MEMBER);
    ASSERT_EQ(crew->AddMember("John Doe", 30, 70, 80, ""), 1);
    EXPECT_EQ(crew->EvaCrewMember(nullptr), EVA_NO_SUCH_MEMBER);
    EXPECT_EQ(crew->EvaCrewMember(forty.c_str()), EVA_NO_SUCH_MEMBER);
    EXPECT_EQ(crew->EvaCrewMember("Jane Doe"), EVA_NO_SUCH_MEMBER);

    snprintf(crew->lastDepartedName, sizeof(crew->lastDepartedName), "earlier");
    ASSERT_EQ(crew->SetDoorState(0), 1);
    EXPECT_EQ(crew->EvaCrewMember("John Doe"), EVA_DOOR_CLOSED);
    EXPECT_STREQ(crew->GetLastDepartedName(), "");

    CrewManager fresh;
    EXPECT_EQ(fresh.EvaCrewMember("John Doe"), EVA_NOT_READY);

    EXPECT_EQ(crew->GetCrewCount(), 1);
    EXPECT_EQ(ZemoVessels(), 0);
    EXPECT_FALSE(FileExists(ZEMO_EVA_FILE));
}

TEST_F(CrewEva, WalkerLeavesWithItsFile) {
    ASSERT_EQ(crew->AddMember("John Doe", 30, 70, 80, "Capt"), 1);
    ASSERT_EQ(crew->AddMember("Ann", 25, 72, 60, ""), 1);
    EXPECT_EQ(crew->EvaCrewMember("JOHN DOE"), EVA_LEFT);  // any letter case
    EXPECT_STREQ(crew->GetLastDepartedName(), "John Doe");
    ASSERT_EQ(crew->GetCrewCount(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "Ann");
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + 60.0);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.z, 3.0);

    OBJHANDLE w = sim::FindVessel("ZEmo_Capt-John_Doe");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Host(w)->className, "ZEmo");
    // The walker found its file in place when it was created.
    testworld::CrewVesselDouble *z = sim::As<testworld::CrewVesselDouble>(w);
    ASSERT_TRUE(z->sawEvaFile);
    EXPECT_STREQ(z->evaFile.crewName, "ZEmo_Capt-John Doe");  // blanks as they are
    EXPECT_STREQ(z->evaFile.meshName, "zemo/zemop");
    EXPECT_EQ(z->evaFile.age, 30);
    EXPECT_EQ(z->evaFile.pulse, 70);
    EXPECT_EQ(z->evaFile.recordValue, 100);
    EXPECT_EQ(z->evaFile.weight, 80);
    EXPECT_EQ(z->evaFile.reserved1, 0);
    EXPECT_EQ(z->evaFile.reserved2, 0);
    for (size_t i = strlen(z->evaFile.crewName); i < sizeof(z->evaFile.crewName); i++)
        EXPECT_EQ(z->evaFile.crewName[i], '\0');
    // Only a walker's own point: the module adds "Z-Em" to carriers only.
    EXPECT_EQ(CountPoints(w, "Z-Em", true), 0);
}

// A member whose function code holds a '-' goes out and comes back under
// the same name: the full name's one '-' is the one before the name.
TEST_F(CrewEva, CodeWithADashKeepsTheNameApart) {
    ASSERT_EQ(crew->AddMember("Bob", 30, 70, 80, "Ca-p"), 1);
    ASSERT_EQ(crew->EvaCrewMember("Bob"), EVA_LEFT);
    OBJHANDLE w = sim::FindVessel("ZEmo_Ca_p-Bob");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(sim::As<testworld::CrewVesselDouble>(w)->evaFile.crewName, "ZEmo_Ca_p-Bob");
    // The exit point lies in the box: once the walker shows its point it is
    // taken back in.
    sim::Interface(w)->CreateAttachment(true, _V(30, 70, 80), _V(0, 0, 0), _V(0, 0, 0), "Z-Em", false);
    airlockTable[crew->airlockIndex].scanTimer = 1.0;
    ASSERT_EQ(crew->ProcessIncomingCrew(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "Bob");
    EXPECT_STREQ(crew->GetCrewFunction(0), "Ca p");  // the walker's '_' reads as a blank
}

TEST_F(CrewEva, NamesAreMadeUnique) {
    for (int i = 0; i < 3; i++) ASSERT_EQ(crew->AddMember("John Doe", 30, 70, 80, ""), 1);
    for (int i = 0; i < 3; i++) ASSERT_EQ(crew->EvaCrewMember("John Doe"), EVA_LEFT);
    EXPECT_NE(sim::FindVessel("ZEmo_John_Doe"), nullptr);
    EXPECT_NE(sim::FindVessel("ZEmo_John_Doe1"), nullptr);
    EXPECT_NE(sim::FindVessel("ZEmo_John_Doe2"), nullptr);
    EXPECT_EQ(crew->GetCrewCount(), 0);
}

// The suffixes run up to 399: with 398 of them taken the walker gets the
// last one; with all taken it still gets that name (the host decides). The
// EVA record names the member without a suffix, as the walker's class
// expects.
TEST_F(CrewEva, TheLastNameSuffixIs399) {
    MakeVessel("ZEmo_Bob", _V(0, 100, 0));
    for (int i = 1; i <= 398; i++) MakeVessel("ZEmo_Bob" + std::to_string(i), _V(0, 100, 10.0 * i));
    ASSERT_EQ(crew->AddMember("Bob", 30, 70, 80, ""), 1);
    ASSERT_EQ(crew->AddMember("Bob", 31, 70, 80, ""), 1);
    ASSERT_EQ(crew->EvaCrewMember("Bob"), EVA_LEFT);
    EXPECT_NE(sim::FindVessel("ZEmo_Bob399"), nullptr);
    TransferRecord r;
    ASSERT_TRUE(testworld::ReadRecordFile(ZEMO_EVA_FILE, &r));
    EXPECT_STREQ(r.crewName, "ZEmo_Bob");
    ASSERT_EQ(crew->EvaCrewMember("Bob"), EVA_LEFT);
    int named399 = 0;
    for (OBJHANDLE v : sim::Vessels()) {
        EXPECT_NE(Host(v)->name, "ZEmo_Bob400");
        if (Host(v)->name == "ZEmo_Bob399") named399++;
    }
    EXPECT_EQ(named399, 2);
}

TEST_F(CrewEva, VesselNames) {
    MakeVessel("Taken", _V(0, 100, 0));
    MakeVessel("Taken1", _V(0, 110, 0));
    MakeVessel("A_b", _V(0, 120, 0));
    struct Case {
        const char *base, *want;
    } cases[] = {
        {"Free Name", "Free_Name"},
        {"Taken", "Taken2"},
        {"A b", "A_b1"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdef", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ab"},  // 38
        {"", ""},
    };
    for (const Case &c : cases) {
        char out[64];
        MakeCrewVesselName(c.base, out, sizeof(out));
        EXPECT_STREQ(out, c.want) << c.base;
    }
}

TEST_F(CrewEva, KickAndPlacement) {
    ASSERT_EQ(crew->AddMember("Bo", 30, 70, 80, ""), 1);
    HostVesselData *self = Host(h);
    // Turned a quarter about global x: R has rows (1,0,0), (0,0,-1), (0,1,0),
    // so the vessel's +z axis points along global -y. It moves at 10 m/s
    // along global x and turns at (0.2, -0.1, 0) rad/s.
    const double turned[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    memcpy(&self->rot, turned, sizeof(turned));
    self->vel = _V(10, 0, 0);
    sim::Interface(h)->SetAngularVel(_V(0.2, -0.1, 0));
    ASSERT_EQ(crew->EvaCrewMember("Bo"), EVA_LEFT);
    HostVesselData *w = Host(sim::FindVessel("ZEmo_Bo"));
    ASSERT_NE(w, nullptr);
    // kick = 5 x (0.2 + 0.1) = 1.5 m/s along the vessel's +z, that is global -y.
    ExpectNear(w->vel, 10, -1.5, 0);
    // Exit point (0, 1, 1.7) of the vessel frame: R (0, 1, 1.7) = (0, -1.7, 1).
    VECTOR3 p = self->pos;
    ExpectNear(w->pos, p.x, p.y - 1.7, p.z + 1);
    EXPECT_FALSE(w->landed);
    ExpectRows(w->rot, turned);  // no extra rotation
}

// The crew vessel and the carrier start in free flight at the point they
// are placed, also when the vessel they leave from stands on the ground.
TEST_F(CrewEva, CrewVesselsStartInFreeFlight) {
    struct Case {
        bool docked;
        const char *vessel;
        VECTOR3 offset;  // from the source vessel's position, identity orientation
    } cases[] = {
        {false, "ZEmo_Bo", {0, 1, 1.7}},       // the exit point
        {true, "ZEmoTRescue", {0, 1, 1.75}},   // the middle of the rescue vessel's box
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vessel);
        ASSERT_TRUE(StartCrewWorld());
        h = MakeReadyVessel("Shelter", 1, 4);
        crew = &TestVessel(h)->crew;
        ASSERT_EQ(crew->SetEvaPlacement(_V(0, 1, 1.7), _V(0, 0, 0)), 1);
        OBJHANDLE source = c.docked ? DockRescue() : h;
        Host(h)->landed = true;
        Host(source)->landed = true;
        ASSERT_EQ(crew->AddMember("Bo", 30, 70, 80, ""), 1);
        ASSERT_GT(crew->EvaCrewMember("Bo"), 0);
        HostVesselData *w = Host(sim::FindVessel(c.vessel));
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->landed);
        VECTOR3 p = Host(source)->pos;
        ExpectNear(w->pos, p.x + c.offset.x, p.y + c.offset.y, p.z + c.offset.z);
    }
}

TEST_F(CrewEva, ExtraVelocityAndNoOffset) {
    CrewAirlock &rec = airlockTable[crew->airlockIndex];
    VECTOR3 extra = _V(1, 2, 3);
    ASSERT_EQ(rec.CreateCrewVessel("Cy", 30, 100, 70, 80, "zemo/zemo", nullptr, nullptr, &extra),
              CREW_VESSEL_EVA);
    HostVesselData *w = Host(sim::FindVessel("ZEmo_Cy"));
    ASSERT_NE(w, nullptr);
    ExpectNear(w->vel, 1, 2, 3);  // no spin: the extra velocity alone
    ExpectNear(w->pos, Host(h)->pos.x, Host(h)->pos.y, Host(h)->pos.z);
}

TEST_F(CrewEva, OutOfRangeValuesAreReplaced) {
    CrewAirlock &rec = airlockTable[crew->airlockIndex];
    struct Case {
        int age, recordValue, pulse;
        int wantAge, wantRecord, wantPulse;
    } cases[] = {
        {130, 5000, 150, 41, 100, 60},
        {-1, -1, -1, 41, 100, 60},
        {0, 0, 0, 0, 0, 0},
        {120, 4000, 140, 120, 4000, 140},
        {121, 4001, 141, 41, 100, 60},  // each just past its range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        ASSERT_EQ(rec.CreateCrewVessel("Dee", c.age, c.recordValue, c.pulse, 77, "m", nullptr, nullptr,
                                       nullptr),
                  CREW_VESSEL_EVA);
        TransferRecord r;
        ASSERT_TRUE(testworld::ReadRecordFile(ZEMO_EVA_FILE, &r));
        EXPECT_EQ(r.age, c.wantAge);
        EXPECT_EQ(r.recordValue, c.wantRecord);
        EXPECT_EQ(r.pulse, c.wantPulse);
        EXPECT_EQ(r.weight, 77);
    }
}

TEST(CrewEvaMath, MatrixProduct) {
    MATRIX3 a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MATRIX3 b = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    MATRIX3 out;
    MatrixMultiply(&out, &a, &b);
    // Row 1: 1*9+2*6+3*3 = 30, 1*8+2*5+3*2 = 24, 1*7+2*4+3*1 = 18; and so on.
    const double want[9] = {30, 24, 18, 84, 69, 54, 138, 114, 90};
    ExpectRows(out, want);
}

TEST_F(CrewEva, RotationTurnsAboutTheVesselsOwnAxes) {
    struct Case {
        double start[9];
        VECTOR3 angles;
        double want[9];
    } cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        // X(pi/2) has rows (1,0,0), (0,0,1), (0,-1,0).
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {kHalfPi, 0, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        // X Y Z at pi/2 each: X Y = rows (0,0,1), (-1,0,0), (0,-1,0); times Z
        // (rows (0,1,0), (-1,0,0), (0,0,1)) gives (0,0,1), (0,-1,0), (1,0,0).
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {kHalfPi, kHalfPi, kHalfPi}, {0, 0, 1, 0, -1, 0, 1, 0, 0}},
        // R x Y, not Y x R: R = X(pi/2), Y(pi/2) = rows (0,0,1), (0,1,0), (-1,0,0).
        {{1, 0, 0, 0, 0, 1, 0, -1, 0}, {0, kHalfPi, 0}, {0, 0, 1, -1, 0, 0, 0, -1, 0}},
        // R x X, not X x R: R rows (0,1,0), (-1,0,0), (0,0,1), then X(pi/2).
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, {kHalfPi, 0, 0}, {0, 0, 1, -1, 0, 0, 0, -1, 0}},
    };
    CrewAirlock &rec = airlockTable[crew->airlockIndex];
    OBJHANDLE t = MakeVessel("Turned", _V(0, 40, 0));
    for (const Case &c : cases) {
        memcpy(&Host(t)->rot, c.start, sizeof(c.start));
        rec.RotateVessel(c.angles, t);
        ExpectRows(Host(t)->rot, c.want);
    }
    rec.RotateVessel(_V(1, 1, 1), nullptr);  // no vessel: nothing happens
}

TEST_F(CrewEva, EvaRotationIsApplied) {
    ASSERT_EQ(crew->SetEvaPlacement(_V(0, 1, 1.7), _V(kHalfPi, 0, 0)), 1);
    ASSERT_EQ(crew->AddMember("Eve", 30, 70, 80, ""), 1);
    ASSERT_EQ(crew->EvaCrewMember("Eve"), EVA_LEFT);
    const double want[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    ExpectRows(Host(sim::FindVessel("ZEmo_Eve"))->rot, want);
}

TEST_F(CrewEva, TransferToTheDockedVessel) {
    OBJHANDLE r = DockRescue();
    ASSERT_EQ(crew->AddMember("John Doe", 30, 70, 80, "Capt"), 1);
    memset(transferRecord.meshName, 0, sizeof(transferRecord.meshName));
    snprintf(transferRecord.meshName, sizeof(transferRecord.meshName), "earlier");
    EXPECT_EQ(crew->EvaCrewMember("john doe"), EVA_TRANSFERRED);
    EXPECT_STREQ(crew->GetLastDepartedName(), "John Doe");
    EXPECT_EQ(crew->GetCrewCount(), 0);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.z, 4.0);

    OBJHANDLE c = sim::FindVessel("ZEmoTRescue");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Host(c)->className, "ZEmo");
    // In the middle of the rescue vessel's box: x -1..1, y -1..3, z 1..2.5.
    VECTOR3 rp = Host(r)->pos;
    ExpectNear(Host(c)->pos, rp.x, rp.y + 1.0, rp.z + 1.75);
    const sim::AttachmentRecord *z = FindPoint(c, "Z-Em", true);
    ASSERT_NE(z, nullptr);
    ExpectNear(z->pos, 30, 70, 80);
    EXPECT_EQ(Host(c)->attachments.size(), 2u);  // its own point and "Z-Em"

    TransferRecord t;
    ASSERT_TRUE(testworld::ReadRecordFile(ZEMO_TRANSFER_FILE, &t));
    EXPECT_STREQ(t.crewName, "ZEmo_Capt-John Doe");
    EXPECT_STREQ(t.meshName, "earlier");  // not filled by a transfer
    EXPECT_EQ(t.age, 30);
    EXPECT_EQ(t.pulse, 70);
    EXPECT_EQ(t.recordValue, 100);
    EXPECT_EQ(t.weight, 80);
    EXPECT_EQ(sim::As<testworld::CrewVesselDouble>(c)->sawEvaFile, false);  // no EVA file was written
}

TEST_F(CrewEva, DockedVesselRefusals) {
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 80, ""), 1);
    OBJHANDLE r = DockRescue(0, 4);  // door closed
    EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_DOCKED_DOOR_CLOSED);
    EXPECT_EQ(airlockTable[crew->airlockIndex].CreateCrewVessel("Ann", 30, 100, 70, 80, "m", nullptr,
                                                                 nullptr, nullptr),
              CREW_VESSEL_DOOR_CLOSED);
    EXPECT_FALSE(FileExists(ZEMO_TRANSFER_FILE));

    ASSERT_EQ(TestVessel(r)->crew.SetDoorState(1), 1);
    ASSERT_EQ(TestVessel(r)->crew.SetMaxSeats(1), 1);
    ASSERT_EQ(TestVessel(r)->crew.AddMember("Full", 30, 70, 80, ""), 1);
    EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_DOCKED_FULL);
    EXPECT_EQ(crew->EvaCrewMember("Not Aboard"), EVA_DOCKED_FULL);  // seats come before the name

    // No "ZEmo" point on the docked vessel: another id, or one that only
    // begins with it.
    for (const char *id : {"other", "ZEmoX"}) {
        SCOPED_TRACE(id);
        for (sim::AttachmentRecord &p : Host(r)->attachments) p.label = id;
        EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_DOCKED_NO_POINT);
        EXPECT_EQ(airlockTable[crew->airlockIndex].CreateCrewVessel("Ann", 30, 100, 70, 80, "m", nullptr,
                                                                     nullptr, nullptr),
                  CREW_VESSEL_NO_POINT);
    }

    EXPECT_EQ(crew->GetCrewCount(), 1);
    EXPECT_EQ(ZemoVessels(), 0);
}

// Of two "ZEmo" points the first open one is used.
TEST_F(CrewEva, TransferUsesTheFirstOpenAirlock) {
    OBJHANDLE r = DockRescue(0, 4);  // its own point: door closed, 4 seats
    sim::Interface(r)->CreateAttachment(false, _V(10, 12, 0), _V(2, 4, 6), _V(1, 0, 4), "ZEmo", false);
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 80, ""), 1);
    EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_TRANSFERRED);
    OBJHANDLE c = sim::FindVessel("ZEmoTRescue");
    ASSERT_NE(c, nullptr);
    // Centre of the second box: ((10+12)/2, (0+2)/2, (4+6)/2) = (11, 1, 5).
    VECTOR3 rp = Host(r)->pos;
    ExpectNear(Host(c)->pos, rp.x + 11, rp.y + 1, rp.z + 5);
}

// The mended faults: whenever the crew vessel or its file cannot be made,
// the member stays aboard and the result is -6.
TEST_F(CrewEva, HostRefusingTheWalkerKeepsTheMemberAboard) {
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 80, ""), 1);
    testworld::refuseCrewVessels = true;
    EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_NOT_READY);
    testworld::refuseCrewVessels = false;
    EXPECT_EQ(crew->GetCrewCount(), 1);
    EXPECT_STREQ(crew->GetLastDepartedName(), "");
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + 80.0);
    EXPECT_EQ(ZemoVessels(), 0);
    EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_LEFT);  // and leaves once the host can
}

TEST_F(CrewEva, HostRefusingTheCarrierKeepsTheMemberAboard) {
    DockRescue();
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 80, ""), 1);
    testworld::refuseCrewVessels = true;
    EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_NOT_READY);
    testworld::refuseCrewVessels = false;
    EXPECT_EQ(crew->GetCrewCount(), 1);
    // No file waits for a carrier that does not exist.
    EXPECT_FALSE(FileExists(ZEMO_TRANSFER_FILE));
}

// The simulation has one transfer file: while a carrier waits to be taken
// in, a second transfer would overwrite its member's record, so it is
// refused and the second member stays aboard.
// One carrier a receiver: the second would need the name the first has.
TEST_F(CrewEva, OneTransferAtATimeToOneVessel) {
    DockRescue();
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 80, ""), 1);
    ASSERT_EQ(crew->AddMember("Bob", 40, 70, 90, ""), 1);
    EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_TRANSFERRED);
    EXPECT_EQ(crew->EvaCrewMember("Bob"), EVA_NOT_READY);
    EXPECT_EQ(crew->GetCrewCount(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "Bob");
    EXPECT_EQ(ZemoVessels(), 1);
    TransferRecord t;
    ASSERT_TRUE(testworld::ReadRecordFile(ZEMO_TRANSFER_FILE, &t));
    EXPECT_STREQ(t.crewName, "ZEmo_Ann");  // still the first member's record

    // Once the carrier is gone Bob may follow.
    ASSERT_TRUE(sim::DeleteVessel(sim::FindVessel("ZEmoTRescue")));
    sim::Step(1);
    EXPECT_EQ(crew->EvaCrewMember("Bob"), EVA_TRANSFERRED);
}

// Only a carrier that can still be taken in holds the one transfer file for
// its member. A crew vessel that no scan will ever take in, or a walker, does
// not stop the next transfer.
// A vessel of another module that publishes an open airlock with four free
// seats: it reads the one transfer file.
OBJHANDLE MakeForeignReceiver(const std::string &name, VECTOR3 at) {
    OBJHANDLE r = MakeVessel(name, at);
    if (!r) return r;
    AirlockPointNumbers n = {-1, 1, -1, 1, -1, 1, 1, 0, 4};
    VECTOR3 pos, dir, rot;
    AirlockPointVectors(n, pos, dir, rot);
    sim::Interface(r)->CreateAttachment(false, pos, dir, rot, ZEMO_AIRLOCK_ID, false);
    return r;
}

// Only a carrier that is read through the one transfer file keeps it its
// own: one of the shelter's to another shelter (its person in the carrier
// table), one with only its own point, one addressed to a vessel that is not
// there or has no airlock, and a walker, stop nothing. A transfer to a
// shelter of this module goes whatever waits: its person is in the table,
// and the file is written only while no carrier needs it.
TEST_F(CrewEva, OnlyCarriersReadThroughTheFileHoldIt) {
    MakeReadyVessel("Third", 1, 4, _V(0, 50, 0));
    MakeVessel("Bare", _V(0, 60, 0));  // publishes no airlock
    MakeForeignReceiver("Other", _V(0, 70, 0));
    struct Case {
        const char *name;
        bool ownPointOnly;
        bool holdsTheFile;
    } cases[] = {
        {"ZEmoTThird", true, false},      // only its own point
        {"ZEmoTGone", false, false},      // addressed to a vessel that is not there
        {"ZEmoTBare", false, false},      // addressed to a vessel without airlock
        {"ZEmo_Third", false, false},     // a walker standing outside, named like a carrier to Third
        {"ZEmoTThird", false, true},      // on its way to a shelter, its person not in the table
        {"ZEmoTOther", false, true},      // on its way to a vessel that reads the file
    };
    int n = 0;
    for (const bool toShelter : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name + std::string(c.ownPointOnly ? " (own point only)" : "") +
                         (toShelter ? ", sent to a shelter" : ", sent to another module's vessel"));
            OBJHANDLE mate = toShelter ? MakeReadyVessel("Mate", 1, 4, _V(0, 0, 6)) : MakeForeignReceiver("Mate", _V(0, 0, 6));
            ASSERT_NE(mate, nullptr);
            ASSERT_EQ(sim::DockVessels(h, mate), 0);
            HostRemoveFile(ZEMO_TRANSFER_FILE);
            OBJHANDLE left = MakeZemo(c.name, _V(0, 0, 40), !c.ownPointOnly);
            ASSERT_NE(left, nullptr);
            std::string member = "M" + std::to_string(++n);
            ASSERT_EQ(crew->AddMember(member.c_str(), 30, 70, 80, ""), 1);
            const bool refused = c.holdsTheFile && !toShelter;
            EXPECT_EQ(crew->EvaCrewMember(member.c_str()), refused ? EVA_NOT_READY : EVA_TRANSFERRED);
            EXPECT_EQ(sim::FindVessel("ZEmoTMate") != nullptr, !refused);
            TransferRecord t;
            const bool written = testworld::ReadRecordFile(ZEMO_TRANSFER_FILE, &t);
            EXPECT_EQ(written, !c.holdsTheFile);
            if (written) {
                EXPECT_EQ("ZEmo_" + member, t.crewName);
            }
            if (OBJHANDLE carrier = sim::FindVessel("ZEmoTMate")) {
                ASSERT_TRUE(sim::DeleteVessel(carrier));
            }
            ASSERT_TRUE(sim::DeleteVessel(left));
            ASSERT_TRUE(sim::DeleteVessel(mate));
            sim::Step(1);
        }
    }
}

// The docked vessel takes in only a carrier named "ZEmoT" + its exact name.
// When the carrier's name would come out otherwise (blanks turned to '_', the
// name cut to 38 characters, a suffix because the name is taken) nobody
// would ever claim it: the member stays aboard and no file is written.
TEST_F(CrewEva, CarrierThatWouldNotReachTheDockedVesselIsNotSent) {
    struct Case {
        const char *docked;
        const char *occupied;  // a vessel of that name exists already; null: none
        int want;
    } cases[] = {
        {"Rescue Ship", nullptr, EVA_NOT_READY},                         // carrier ZEmoTRescue_Ship
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567", nullptr, EVA_NOT_READY},  // 34: 5 + 34 > 38
        {"Rescue", "ZEmoTRescue", EVA_NOT_READY},                        // carrier ZEmoTRescue1
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", nullptr, EVA_TRANSFERRED}, // 33: 5 + 33 = 38 fits
        {"Rescue_Ship", nullptr, EVA_TRANSFERRED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.docked);
        ASSERT_TRUE(StartCrewWorld());
        h = MakeReadyVessel("Shelter", 1, 4);
        crew = &TestVessel(h)->crew;
        OBJHANDLE r = MakeReadyVessel(c.docked, 1, 4, _V(0, 0, 6));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(sim::DockVessels(h, r), 0);
        if (c.occupied) {
            ASSERT_NE(MakeVessel(c.occupied, _V(0, 50, 0)), nullptr);
        }
        ASSERT_EQ(crew->AddMember("Ann", 30, 70, 80, ""), 1);
        EXPECT_EQ(crew->EvaCrewMember("Ann"), c.want);
        if (c.want == EVA_TRANSFERRED) {
            EXPECT_NE(sim::FindVessel(std::string("ZEmoT") + c.docked), nullptr);
            EXPECT_EQ(crew->GetCrewCount(), 0);
        } else {
            EXPECT_EQ(crew->GetCrewCount(), 1);
            EXPECT_EQ(ZemoVessels(), 0);
            EXPECT_FALSE(FileExists(ZEMO_TRANSFER_FILE));
        }
    }
}

// A walker, or a carrier to a vessel that reads the transfer file, needs its
// file: without it the member stays aboard. A shelter of this module finds
// the person in the carrier table and takes them in all the same.
TEST_F(CrewEva, UnwritableFileKeepsTheMemberAboardUnlessAShelterReceives) {
    struct Case {
        int docked;  // 0 not, 1 to a shelter, 2 to another module's vessel
        const char *blocked;  // made a folder, so it cannot be opened for writing
    } cases[] = {{0, "Config/ZEmotmp.cfg"}, {1, "Config/ZEmotmpT.cfg"}, {2, "Config/ZEmotmpT.cfg"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.docked);
        ASSERT_TRUE(StartCrewWorld());
        h = MakeReadyVessel("Shelter", 1, 4);
        crew = &TestVessel(h)->crew;
        OBJHANDLE mate = c.docked == 1 ? DockRescue() : nullptr;
        if (c.docked == 2) {
            mate = MakeForeignReceiver("Rescue", _V(0, 0, 6));
            ASSERT_EQ(sim::DockVessels(h, mate), 0);
        }
        ASSERT_EQ(mkdir(c.blocked, 0755), 0);
        ASSERT_EQ(crew->AddMember("Ann", 30, 70, 80, "Capt"), 1);
        if (c.docked == 1) {
            EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_TRANSFERRED);
            // The receiver's scan (a test vessel does not step by itself).
            CrewManager &other = TestVessel(mate)->crew;
            airlockTable[other.airlockIndex].scanTimer = 1.0;
            EXPECT_EQ(other.ProcessIncomingCrew(), 2);
            ASSERT_EQ(other.GetCrewCount(), 1);
            EXPECT_STREQ(other.GetCrewName(0), "Ann");
            EXPECT_STREQ(other.GetCrewFunction(0), "Capt");
            EXPECT_EQ(other.GetCrewAge(0), 30);
            EXPECT_EQ(ZemoVessels(), 0);
            continue;
        }
        EXPECT_EQ(crew->EvaCrewMember("Ann"), EVA_NOT_READY);
        EXPECT_EQ(crew->GetCrewCount(), 1);
        EXPECT_EQ(ZemoVessels(), 0);
    }
}

TEST_F(CrewEva, NoInterfaceIsRefused) {
    CrewAirlock rec = airlockTable[crew->airlockIndex];
    rec.vesselInterface = nullptr;
    EXPECT_EQ(rec.CreateCrewVessel("Ann", 30, 100, 70, 80, "m", nullptr, nullptr, nullptr),
              CREW_VESSEL_HOST_FAILED);
    EXPECT_EQ(ZemoVessels(), 0);
}

}  // namespace
