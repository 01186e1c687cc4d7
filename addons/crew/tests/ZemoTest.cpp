// The crew add-on stand-in, loaded from the built Modules/Zemo.dll and seen
// as other vessels see it: through its walkers' positions and attachment
// points, its files, its block and its exports.
#include <cstring>

#include "addons/crew/tests/ZemoTestSupport.h"

using namespace zemotest;

namespace {

// Walking pace 1.4 m/s, steps of 0.05 s: 0.07 m a step. A new walker starts
// 10 m in front of the box centre (0, 1, 1.75): at z = 11.75. It waits 1.5 m
// in front of the box's +z face (z = 2.5): at z = 4.0.
const double START_Z = 11.75, WAIT_Z = 4.0, CENTRE_Z = 1.75;

class AddonZemo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartZemoWorld(addon)) << sim::LastError();
        lock = sim::CreateVessel("Lock1", "TestLock");
        ASSERT_NE(lock, nullptr) << sim::LastError();
    }
    TestLock *Lock() { return sim::As<TestLock>(lock); }
    bool InsideBox(OBJHANDLE v) {
        VECTOR3 d = LocalIn(lock, v);
        const double *b = Lock()->box;
        return b[0] < d.x && d.x < b[1] && b[2] < d.y && d.y < b[3] && b[4] < d.z && d.z < b[5];
    }

    Addon addon;
    OBJHANDLE lock = nullptr;
};

// Where the airlock's vessel stands must not matter: the walker works in its frame.
struct Site {
    double lng, lat, hdg;  // deg
    const char *why;
};

class AddonZemoSite : public AddonZemo, public ::testing::WithParamInterface<Site> {
protected:
    void SetUp() override {
        AddonZemo::SetUp();
        sim::DeleteVessel(lock);
        sim::CreateOptions o;
        o.lng = GetParam().lng;
        o.lat = GetParam().lat;
        o.hdg = GetParam().hdg;
        lock = sim::CreateVessel("Lock2", "TestLock", o);
        ASSERT_NE(lock, nullptr) << sim::LastError();
    }
};

TEST_P(AddonZemoSite, WalkerWalksFromTenMetresOutIntoAnOpenAirlock) {
    OBJHANDLE w = addon.spawn("Bob", 35, 70, 82, lock);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(sim::FindVessel("ZEmo_Bob"), w);
    VECTOR3 d = LocalIn(lock, w);
    EXPECT_NEAR(d.x, 0.0, 1e-3);
    EXPECT_NEAR(d.z, START_Z, 1e-3);
    EXPECT_TRUE(sim::Record(w)->landed);

    RunSeconds(1.0);  // 20 steps of 0.07 m
    d = LocalIn(lock, w);
    EXPECT_NEAR(d.z, START_Z - 1.4, 1e-3);
    EXPECT_NEAR(d.x, 0.0, 1e-3);
    // It is on its way in: the point that announces it is shown, last.
    EXPECT_EQ(ChildPointIds(w), (std::vector<std::string>{"ZEmoBody", "Z-Em"}));
    VECTOR3 p = LastChildPos(w);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 70);
    EXPECT_EQ(p.z, 82);
    EXPECT_FALSE(InsideBox(w));

    RunSeconds(9.0);  // 10 m need 7.2 s; it stops at the centre
    d = LocalIn(lock, w);
    EXPECT_NEAR(d.z, CENTRE_Z, 1e-3);
    EXPECT_TRUE(InsideBox(w)) << "y in the lock's frame: " << d.y;
}

INSTANTIATE_TEST_SUITE_P(Sites, AddonZemoSite,
                         ::testing::Values(Site{0, 0, 0, "origin facing north"},
                                           Site{-23.42, 0.67, 45, "turned 45 degrees"},
                                           Site{120, -60, 200, "far south turned 200 degrees"}),
                         ADDON_CASE_NAMES);

struct Refusal {
    double door, seats;
    const char *why;
};

class AddonZemoRefusal : public AddonZemo, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AddonZemoRefusal, WalkerWaitsOutsideUntilItMayEnter) {
    Lock()->Set(GetParam().door, GetParam().seats);
    OBJHANDLE w = addon.spawn("Bob", 35, 70, 82, lock);
    ASSERT_NE(w, nullptr);
    RunSeconds(10.0);  // 7.75 m to the waiting place take 5.6 s
    VECTOR3 d = LocalIn(lock, w);
    EXPECT_NEAR(d.z, WAIT_Z, 1e-3);
    EXPECT_FALSE(InsideBox(w));
    EXPECT_EQ(ChildPointIds(w), std::vector<std::string>{"ZEmoBody"});

    Lock()->Set(1, 1);
    RunSeconds(0.05);
    EXPECT_EQ(ChildPointIds(w), (std::vector<std::string>{"ZEmoBody", "Z-Em"}));
    RunSeconds(2.0);  // 2.25 m to the centre take 1.6 s
    EXPECT_NEAR(LocalIn(lock, w).z, CENTRE_Z, 1e-3);
    EXPECT_TRUE(InsideBox(w));

    // Door shut before it was taken in: it hides the point and steps out again.
    Lock()->Set(GetParam().door, GetParam().seats);
    RunSeconds(0.05);
    EXPECT_EQ(ChildPointIds(w), std::vector<std::string>{"ZEmoBody"});
    RunSeconds(2.0);
    EXPECT_NEAR(LocalIn(lock, w).z, WAIT_Z, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(ClosedOrFull, AddonZemoRefusal,
                         ::testing::Values(Refusal{0, 4, "door closed"}, Refusal{1, 0, "no free seat"},
                                           Refusal{1, 0.9, "0.9 seats are none"}, Refusal{0, 0, "both"}),
                         ADDON_CASE_NAMES);

TEST_F(AddonZemo, WalkerWithoutAirlockToGoToStandsStill) {
    OBJHANDLE plain = sim::CreateVesselNear("Box", "Plain", lock, _V(0, 0, 30));
    OBJHANDLE w = addon.spawn("Bob", 35, 70, 82, lock);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(addon.walkTo(w, plain), 1);
    VECTOR3 before = LocalIn(lock, w);
    RunSeconds(2.0);
    VECTOR3 after = LocalIn(lock, w);
    EXPECT_NEAR(after.z, before.z, 1e-9);
    EXPECT_EQ(ChildPointIds(w), std::vector<std::string>{"ZEmoBody"});
    // Its target gone, it stays where it is.
    ASSERT_EQ(addon.walkTo(w, lock), 1);
    RunSeconds(1.0);
    sim::DeleteVessel(lock);
    RunSeconds(0.1);
    VECTOR3 g1, g2;
    oapiGetGlobalPos(w, &g1);
    RunSeconds(1.0);
    oapiGetGlobalPos(w, &g2);
    EXPECT_NEAR(g1.x, g2.x, 1e-9);
    EXPECT_NEAR(g1.z, g2.z, 1e-9);
    EXPECT_EQ(ChildPointIds(w), std::vector<std::string>{"ZEmoBody"});
}

// --- The EVA file -----------------------------------------------------------

struct EvaCase {
    std::string recordName;  // up to 40 bytes, written as they are (no terminator at 40)
    std::string vesselName;
    bool reads;
    const char *why;
};

class AddonZemoEva : public AddonZemo, public ::testing::WithParamInterface<EvaCase> {
protected:
    void WriteRecord(const std::string &crewName, size_t bytes = sizeof(TransferRecord)) {
        TransferRecord r;
        std::memset(&r, 0, sizeof r);
        std::memcpy(r.crewName, crewName.data(), std::min(crewName.size(), sizeof r.crewName));
        std::snprintf(r.meshName, sizeof r.meshName, "%s", "zemo/Capt");
        r.age = 35;
        r.pulse = 70;
        r.recordValue = 100;
        r.weight = 82;
        ASSERT_TRUE(sim::WriteRootFile("Config/ZEmotmp.cfg", std::string((const char *)&r, bytes)));
    }
};

TEST_P(AddonZemoEva, NewCrewVesselTakesItsDataFromTheRecordNamedForIt) {
    WriteRecord(GetParam().recordName);
    // Where the shelter puts a member who leaves: inside its own airlock box.
    OBJHANDLE w = sim::CreateVesselNear(GetParam().vesselName, "ZEmo", lock, _V(0, 1, 1.7));
    ASSERT_NE(w, nullptr) << sim::LastError();
    if (GetParam().reads) {
        EXPECT_EQ(LineValue(w, "ZEMO_BODY"), "35 70 82");
        EXPECT_EQ(sim::Record(w)->meshes.at(0).name, "zemo/Capt");
    } else {
        EXPECT_EQ(LineValue(w, "ZEMO_BODY"), "41 60 80");  // the class's own defaults
        EXPECT_EQ(sim::Record(w)->meshes.at(0).name, "zemo/default");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, AddonZemoEva,
    ::testing::Values(EvaCase{"ZEmo_John Doe", "ZEmo_John_Doe", true, "blanks as underscores"},
                      EvaCase{"ZEmo_John Doe", "ZEmo_John_Doe1", true, "number added to a taken name"},
                      EvaCase{"ZEmo_John Doe", "ZEmo_John_Doe_Jr", false, "longer vessel name"},
                      EvaCase{"ZEmo_John Doe", "ZEmo_John", false, "shorter vessel name"},
                      EvaCase{"ZEmo_Bob", "ZEmo_bob", false, "other letter case"},
                      EvaCase{"", "ZEmo_", false, "empty record name"},
                      // 40 bytes and no terminator: only the first 39 count.
                      EvaCase{"ZEmo_" + std::string(35, 'A'), "ZEmo_" + std::string(34, 'A'), true, "unterminated first 39"},
                      EvaCase{"ZEmo_" + std::string(35, 'A'), "ZEmo_" + std::string(35, 'A'), false, "unterminated all 40"}),
    ADDON_CASE_NAMES);

TEST_F(AddonZemoEva, ShortRecordIsNotRead) {
    WriteRecord("ZEmo_Bob", sizeof(TransferRecord) - 1);
    OBJHANDLE w = sim::CreateVesselNear("ZEmo_Bob", "ZEmo", lock, _V(0, 1, 1.7));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(LineValue(w, "ZEMO_BODY"), "41 60 80");
}

TEST_F(AddonZemoEva, MemberOutsideShowsNoPointUntilSentInAndThenCarriesTheRecordsValues) {
    WriteRecord("ZEmo_John Doe");
    OBJHANDLE w = sim::CreateVesselNear("ZEmo_John_Doe", "ZEmo", lock, _V(0, 1, 1.7));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(InsideBox(w));
    VECTOR3 before = LocalIn(lock, w);
    RunSeconds(3.0);
    // Standing in the box it left, with the door open: not announced, not moving.
    EXPECT_EQ(ChildPointIds(w), std::vector<std::string>{"ZEmoBody"});
    EXPECT_NEAR(LocalIn(lock, w).z, before.z, 1e-9);

    ASSERT_EQ(addon.walkTo(w, lock), 1);
    RunSeconds(0.05);
    EXPECT_EQ(ChildPointIds(w), (std::vector<std::string>{"ZEmoBody", "Z-Em"}));
    VECTOR3 p = LastChildPos(w);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 70);
    EXPECT_EQ(p.z, 82);
}

TEST_F(AddonZemoEva, SpawnedWalkerIgnoresAnEarlierEvaRecordOfTheSameName) {
    WriteRecord("ZEmo_Bob");  // left behind by an EVA: 35 70 82, zemo/Capt
    OBJHANDLE w = addon.spawn("Bob", 50, 80, 90, lock);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(LineValue(w, "ZEMO_BODY"), "50 80 90");
    EXPECT_EQ(sim::Record(w)->meshes.at(0).name, "zemo/default");
}

TEST_F(AddonZemoEva, WalkerKeepsTheRecordsSuitAndBodyThroughAScenario) {
    WriteRecord("ZEmo_John Doe");
    OBJHANDLE w = sim::CreateVesselNear("ZEmo_John_Doe", "ZEmo", lock, _V(0, 1, 1.7));
    ASSERT_NE(w, nullptr);
    sim::CreateOptions o;
    o.lines = sim::SaveVesselLines(w);
    // Another name: the record in the file is not this one's.
    OBJHANDLE again = sim::CreateVessel("ZEmo_Other", "ZEmo", o);
    ASSERT_NE(again, nullptr) << sim::LastError();
    EXPECT_EQ(sim::Record(again)->meshes.at(0).name, "zemo/Capt");
    EXPECT_EQ(LineValue(again, "ZEMO_BODY"), "35 70 82");
    EXPECT_DOUBLE_EQ(sim::Interface(again)->GetEmptyMass(), 122.0);  // 82 kg and a 40 kg suit
}

// --- Carriers and the class's own point -------------------------------------

TEST_F(AddonZemo, CarrierOnlyWaitsAndHasOneChildPointOfItsOwn) {
    OBJHANDLE c = sim::CreateVesselNear("ZEmoTLock1", "ZEmo", lock, _V(0, 1, 1.75));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(ChildPointIds(c), std::vector<std::string>{"ZEmoBody"});
    // The sender adds its point: now the two a receiving scan asks for.
    sim::Interface(c)->CreateAttachment(true, _V(35, 70, 82), _V(0, 0, 0), _V(0, 0, 0), ZEMO_WALKER_ID, false);
    EXPECT_EQ(addon.walkTo(c, lock), 0);
    VECTOR3 before = LocalIn(lock, c);
    RunSeconds(2.0);
    VECTOR3 after = LocalIn(lock, c);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.z, before.z, 1e-9);
    EXPECT_EQ(ChildPointIds(c), (std::vector<std::string>{"ZEmoBody", "Z-Em"}));
    EXPECT_EQ(LineValue(c, "ZEMO_BODY"), "(none)");
}

// A carrier in flight keeps through a scenario what a receiving scan needs:
// its "Z-Em" point with the sender's values, after its own point. One saved
// without that point comes back without it.
TEST_F(AddonZemo, CarrierKeepsItsPointThroughAScenario) {
    OBJHANDLE c = sim::CreateVesselNear("ZEmoTLock1", "ZEmo", lock, _V(0, 1, 1.75));
    ASSERT_NE(c, nullptr);
    sim::Interface(c)->CreateAttachment(true, _V(35, 70, 82), _V(0, 0, 0), _V(0, 0, 0), ZEMO_WALKER_ID, false);
    std::vector<std::string> lines = sim::SaveVesselLines(c);
    EXPECT_EQ(LineValue(c, "ZEMO_CARRIER"), "35 70 82");
    sim::DeleteVessel(c);
    sim::CreateOptions o;
    o.lines = lines;
    OBJHANDLE again = sim::CreateVessel("ZEmoTLock1", "ZEmo", o);
    ASSERT_NE(again, nullptr) << sim::LastError();
    EXPECT_EQ(ChildPointIds(again), (std::vector<std::string>{"ZEmoBody", "Z-Em"}));
    VECTOR3 p = LastChildPos(again);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 70);
    EXPECT_EQ(p.z, 82);
    RunSeconds(1.0);  // and it still only waits
    EXPECT_EQ(ChildPointIds(again), (std::vector<std::string>{"ZEmoBody", "Z-Em"}));

    OBJHANDLE bare = sim::CreateVesselNear("ZEmoTLock2", "ZEmo", lock, _V(0, 1, 1.75));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(LineValue(bare, "ZEMO_CARRIER"), "(none)");
    o.lines = sim::SaveVesselLines(bare);
    sim::DeleteVessel(bare);
    OBJHANDLE bareAgain = sim::CreateVessel("ZEmoTLock2", "ZEmo", o);
    ASSERT_NE(bareAgain, nullptr);
    EXPECT_EQ(ChildPointIds(bareAgain), std::vector<std::string>{"ZEmoBody"});
}

// --- Steering exports ---------------------------------------------------------

struct SpawnCase {
    const char *name;
    const char *vesselName;  // null: refused
    const char *why;
};

class AddonZemoSpawn : public AddonZemo, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(AddonZemoSpawn, BuildsTheWalkersNameOrRefuses) {
    OBJHANDLE w = addon.spawn(GetParam().name, 35, 70, 82, lock);
    if (!GetParam().vesselName) {
        EXPECT_EQ(w, nullptr);
        EXPECT_EQ(sim::Vessels().size(), 1u);  // the lock only
    } else {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(sim::Record(w)->name, GetParam().vesselName);
    }
}

const std::string NAME33(33, 'n'), NAME34(34, 'n'), VESSEL33 = "ZEmo_" + NAME33;

INSTANTIATE_TEST_SUITE_P(Names, AddonZemoSpawn,
                         ::testing::Values(SpawnCase{"Bob", "ZEmo_Bob", "plain"},
                                           SpawnCase{"John Doe", "ZEmo_John_Doe", "blank"},
                                           SpawnCase{"Capt-Ann Lee", "ZEmo_Capt-Ann_Lee", "function code"},
                                           SpawnCase{NAME33.c_str(), VESSEL33.c_str(), "38 characters"},
                                           SpawnCase{NAME34.c_str(), nullptr, "39 characters"},
                                           SpawnCase{"", nullptr, "empty"}, SpawnCase{nullptr, nullptr, "null"},
                                           SpawnCase{"Bad\nName", nullptr, "line end"}),
                         ADDON_CASE_NAMES);

TEST_F(AddonZemo, SpawnRefusesATakenNameAndATargetWithoutAirlock) {
    ASSERT_NE(addon.spawn("Bob", 35, 70, 82, lock), nullptr);
    EXPECT_EQ(addon.spawn("Bob", 35, 70, 82, lock), nullptr);
    OBJHANDLE plain = sim::CreateVesselNear("Box", "Plain", lock, _V(0, 0, 30));
    EXPECT_EQ(addon.spawn("Ann", 35, 70, 82, plain), nullptr);
    EXPECT_EQ(addon.spawn("Ann", 35, 70, 82, nullptr), nullptr);
    EXPECT_EQ(addon.spawn("Ann", 35, 70, 82, U32ToHandle(0x7fff0000u)), nullptr);
    EXPECT_EQ(sim::FindVessel("ZEmo_Ann"), nullptr);
}

TEST_F(AddonZemo, WalkToAcceptsOnlyAWalkerAndAnotherLiveVessel) {
    OBJHANDLE w = addon.spawn("Bob", 35, 70, 82, lock);
    OBJHANDLE plain = sim::CreateVesselNear("Box", "Plain", lock, _V(0, 0, 30));
    EXPECT_EQ(addon.walkTo(w, lock), 1);
    EXPECT_EQ(addon.walkTo(w, plain), 1);
    EXPECT_EQ(addon.walkTo(w, w), 0);
    EXPECT_EQ(addon.walkTo(w, nullptr), 0);
    EXPECT_EQ(addon.walkTo(w, U32ToHandle(0x7fff0000u)), 0);
    EXPECT_EQ(addon.walkTo(plain, lock), 0);  // not one of the add-on's walkers
    EXPECT_EQ(addon.walkTo(nullptr, lock), 0);
}

TEST_F(AddonZemo, WalkerKeepsItsBodyAndItsWayThroughAScenario) {
    OBJHANDLE w = addon.spawn("Bob", 35, 70, 82, lock);
    Lock()->Set(0, 4);
    RunSeconds(1.0);
    std::vector<std::string> lines = sim::SaveVesselLines(w);
    EXPECT_EQ(LineValue(w, "ZEMO_BODY"), "35 70 82");
    EXPECT_EQ(LineValue(w, "ZEMO_WALKTO"), "Lock1");
    sim::DeleteVessel(w);
    sim::CreateOptions o;
    o.lines = lines;
    OBJHANDLE again = sim::CreateVessel("ZEmo_Bob", "ZEmo", o);
    ASSERT_NE(again, nullptr) << sim::LastError();
    Lock()->Set(1, 4);
    RunSeconds(12.0);  // walks back in from wherever the saved lines put it
    EXPECT_TRUE(InsideBox(again));
    EXPECT_EQ(LastChildPos(again).z, 82);
}

// --- Action areas ---------------------------------------------------------------

class AddonZemoArea : public AddonZemo {
protected:
    // Area 55 of the lock around the waiting place, at the walker's height.
    void SetUp() override {
        AddonZemo::SetUp();
        Lock()->Set(0, 4);
        walker = addon.spawn("Bob", 35, 70, 82, lock);
        ASSERT_NE(walker, nullptr);
        ActionArea &a = addon.block->records[3];
        a.inUse = 1;
        a.ownerVessel = HandleToU32(lock);
        a.position = _V(0, LocalIn(lock, walker).y, WAIT_Z);
        a.radius = 1.0;
        a.areaId = 55;
        a.active = 1;
        addon.block->usedCount = 4;
    }
    ActionAreaBlock &B() { return *addon.block; }

    OBJHANDLE walker = nullptr;
};

TEST_F(AddonZemoArea, WalkerTriggersAnActiveAreaOncePerEntry) {
    RunSeconds(4.0);  // z 11.75 -> 6.15: 1.15 m short of the area
    EXPECT_EQ(B().eventVessel, 0u);
    RunSeconds(3.0);  // at the waiting place, inside the area
    EXPECT_EQ(B().eventVessel, HandleToU32(lock));
    EXPECT_EQ(B().eventAreaId, 55);
    B().eventVessel = 0;  // the owner reads the event
    B().eventAreaId = 0;
    RunSeconds(2.0);
    EXPECT_EQ(B().eventVessel, 0u) << "still standing in it: no second event";

    Lock()->Set(1, 4);  // in to the centre, out of the area (z < 3.0)
    RunSeconds(3.0);
    EXPECT_EQ(B().eventVessel, 0u);
    Lock()->Set(0, 4);  // back out to the waiting place: a new entry
    RunSeconds(3.0);
    EXPECT_EQ(B().eventVessel, HandleToU32(lock));
    EXPECT_EQ(B().eventAreaId, 55);
}

TEST_F(AddonZemoArea, ARecordTakenIntoUseBetweenStepsCountsAtTheNextStepThoughUsedCountStays) {
    B().records[3].inUse = 0;
    RunSeconds(7.0);  // at the waiting place, the area's record free
    EXPECT_EQ(B().eventVessel, 0u);
    B().records[3].inUse = 1;  // usedCount is left at 4
    RunSeconds(0.05);
    EXPECT_EQ(B().eventVessel, HandleToU32(lock));
    EXPECT_EQ(B().eventAreaId, 55);
    B().eventVessel = 0;
    B().records[3].inUse = 0;  // given up: leaving it re-arms it
    RunSeconds(0.05);
    B().records[3].inUse = 1;
    RunSeconds(0.05);
    EXPECT_EQ(B().eventVessel, HandleToU32(lock)) << "a new stay";
}

TEST_F(AddonZemoArea, PendingEventIsNotOverwrittenAndTheEntryCountsOnceItIsRead) {
    B().eventVessel = 0x12345;
    B().eventAreaId = 7;
    RunSeconds(7.0);
    EXPECT_EQ(B().eventVessel, 0x12345u);
    EXPECT_EQ(B().eventAreaId, 7);
    B().eventVessel = 0;
    RunSeconds(0.05);
    EXPECT_EQ(B().eventVessel, HandleToU32(lock));
    EXPECT_EQ(B().eventAreaId, 55);
}

TEST_F(AddonZemoArea, InactiveAreaOrAnAreaOfAVesselThatIsGoneNeverTriggers) {
    B().records[3].active = 0;
    // A record of an owner that no longer exists, at the same place.
    OBJHANDLE gone = sim::CreateVesselNear("Gone", "Plain", lock, _V(0, 0, 40));
    uint32_t goneHandle = HandleToU32(gone);
    sim::DeleteVessel(gone);
    ActionArea &b = B().records[4];
    b = B().records[3];
    b.ownerVessel = goneHandle;
    b.active = 1;
    B().usedCount = 5;
    RunSeconds(8.0);
    EXPECT_EQ(B().eventVessel, 0u);
}

TEST_F(AddonZemoArea, TriggerExportReportsOnlyAnActiveAreaAndKeepsAPendingEvent) {
    sim::DeleteVessel(walker);
    const uint32_t L = HandleToU32(lock);
    struct Case {
        OBJHANDLE vessel;
        int areaId, active;
        uint32_t pendingVessel;
        int pendingId;
        int result;
        uint32_t eventVessel;
        int eventAreaId;
    } cases[] = {
        {lock, 55, 1, 0, 0, 1, L, 55},
        {lock, 56, 1, 0, 0, 0, 0, 0},          // no such area
        {lock, 55, 0, 0, 0, 0, 0, 0},          // switched off
        {nullptr, 55, 1, 0, 0, 0, 0, 0},
        {lock, 55, 1, 0x999, 9, 0, 0x999, 9},  // another vessel's event waits to be read
        {lock, 55, 1, L, 9, 0, L, 9},          // and so does another area's
        {lock, 55, 1, L, 55, 1, L, 55},        // this very event is reported already
    };
    for (const Case &c : cases) {
        B().records[3].active = c.active;
        B().eventVessel = c.pendingVessel;
        B().eventAreaId = c.pendingId;
        EXPECT_EQ(addon.trigger(c.vessel, c.areaId), c.result) << c.areaId << " " << c.active << " " << c.pendingId;
        EXPECT_EQ(B().eventVessel, c.eventVessel);
        EXPECT_EQ(B().eventAreaId, c.eventAreaId);
    }
}

}  // namespace
