// The rescue ship, loaded from the built Modules/RescueShip.dll beside the
// crew add-on's Modules/Zemo.dll, as other crew-aware vessels meet it: its
// "ZEmo" point, the transfer file, carriers, walkers and its scenario lines.
#include <cstring>

#include "addons/crew/tests/ZemoTestSupport.h"
#include "addons/rescue/RescueShip.h"

using namespace zemotest;

namespace {

const DWORD KEY_E = 0x12;

class AddonRescue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartZemoWorld(addon, {"Modules/RescueShip.dll"}, {{"RescueShip", "RescueShip"}}))
            << sim::LastError();
    }

    OBJHANDLE Ship(const std::string &name, const std::vector<std::string> &crew = {}) {
        sim::CreateOptions o;
        for (const std::string &c : crew) o.lines.push_back("CREW " + c);
        OBJHANDLE h = sim::CreateVessel(name, "RescueShip", o);
        EXPECT_NE(h, nullptr) << sim::LastError();
        return h;
    }

    std::vector<std::string> Crew(OBJHANDLE ship) {
        std::vector<std::string> out;
        for (const std::string &l : sim::SaveVesselLines(ship))
            if (l.compare(0, 5, "CREW ") == 0) out.push_back(l.substr(5));
        return out;
    }

    // The ship's published airlock: pos, dir, rot of its "ZEmo" point.
    std::vector<double> Airlock(OBJHANDLE ship) {
        VESSEL *v = sim::Interface(ship);
        for (unsigned long i = 0; i < v->AttachmentCount(false); ++i) {
            ATTACHMENTHANDLE a = v->GetAttachmentHandle(false, i);
            if (std::strcmp(v->GetAttachmentId(a), ZEMO_AIRLOCK_ID) != 0) continue;
            VECTOR3 p, d, r;
            v->GetAttachmentParams(a, p, d, r);
            return {p.x, p.y, p.z, d.x, d.y, d.z, r.x, r.y, r.z};
        }
        return {};
    }

    static void WriteTransfer(const char *crewName, int age, int pulse, int weight) {
        TransferRecord r;
        std::memset(&r, 0, sizeof r);
        std::snprintf(r.crewName, sizeof r.crewName, "%s", crewName);
        r.age = age;
        r.pulse = pulse;
        r.recordValue = 100;
        r.weight = weight;
        ASSERT_TRUE(sim::WriteRootFile("Config/ZEmotmpT.cfg", std::string((const char *)&r, sizeof r)));
    }

    static bool TransferFileExists() {
        FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "rb");
        if (f) std::fclose(f);
        return f != nullptr;
    }

    static TransferRecord ReadTransfer() {
        TransferRecord r;
        std::memset(&r, 0x55, sizeof r);
        FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "rb");
        if (f) {
            EXPECT_EQ(std::fread(&r, 1, sizeof r, f), sizeof r);
            std::fclose(f);
        }
        return r;
    }

    // A carrier as a sending vessel makes it: class "ZEmo" and a "Z-Em" point.
    OBJHANDLE Carrier(const std::string &name, OBJHANDLE near, bool withPoint = true) {
        OBJHANDLE c = sim::CreateVesselNear(name, "ZEmo", near, _V(0, 0, 4));
        EXPECT_NE(c, nullptr) << sim::LastError();
        if (c && withPoint)
            sim::Interface(c)->CreateAttachment(true, _V(35, 70, 82), _V(0, 0, 0), _V(0, 0, 0), ZEMO_WALKER_ID);
        return c;
    }

    Addon addon;
};

TEST_F(AddonRescue, PublishesItsAirlockWithAnOpenDoorAndItsFreeSeats) {
    OBJHANDLE s = Ship("Rescue1");
    // box x -1.5..1.5, y -1.5..2, z 3..5.5; door 1; aux 1000 until the roster changes; 8 seats
    EXPECT_EQ(Airlock(s), (std::vector<double>{-1.5, 1.5, -1.5, 2.0, 3.0, 5.5, 1, 1000, 8}));
    OBJHANDLE t = Ship("Rescue2", {"Bob-40-72-90", "Capt-Ann Lee-35-70-60"});
    EXPECT_EQ(Airlock(t), (std::vector<double>{-1.5, 1.5, -1.5, 2.0, 3.0, 5.5, 1, 0, 6}));
    // 20000 kg of ship and the crew's weights: 90 + 60
    EXPECT_DOUBLE_EQ(sim::Interface(t)->GetEmptyMass(), 20150.0);
}

TEST_F(AddonRescue, KeepsItsRosterInItsScenarioBlock) {
    OBJHANDLE s = Ship("Rescue1", {"Capt-John Doe-35-70-82", "Bob-40-72-90",
                                   // not crew lines: no numbers, too few, no name, a letter, too long a number
                                   "Sue", "Sue-1-2", "-1-2-3", "Sue-1-x-3", "Sue-1-2-3333333"});
    EXPECT_EQ(Crew(s), (std::vector<std::string>{"Capt-John Doe-35-70-82", "Bob-40-72-90"}));
}

TEST_F(AddonRescue, TakesInACarrierAddressedToItAndConsumesItsFile) {
    OBJHANDLE s = Ship("Rescue1");
    WriteTransfer("ZEmo_Capt-John Doe", 35, 70, 82);
    OBJHANDLE c = Carrier("ZEmoTRescue1", s);
    OBJHANDLE focus = sim::Focus();
    sim::Step();
    EXPECT_EQ(sim::FindVessel("ZEmoTRescue1"), nullptr);
    (void)c;
    EXPECT_FALSE(TransferFileExists());
    EXPECT_EQ(Crew(s), std::vector<std::string>{"Capt-John Doe-35-70-82"});
    EXPECT_EQ(Airlock(s)[8], 7);
    EXPECT_EQ(Airlock(s)[7], 0);
    EXPECT_EQ(sim::Focus(), focus);  // a transfer leaves the focus where it was
}

TEST_F(AddonRescue, KeepsNumbersFromAFileWithinWhatItsLinesReadBack) {
    OBJHANDLE s = Ship("Rescue1");
    WriteTransfer("ZEmo_Bob", -5, 2000000000, 82);
    Carrier("ZEmoTRescue1", s);
    sim::Step();
    ASSERT_EQ(Crew(s), std::vector<std::string>{"Bob-0-999999-82"});
    OBJHANDLE again = Ship("Rescue2", Crew(s));
    EXPECT_EQ(Crew(again), std::vector<std::string>{"Bob-0-999999-82"});
}

struct Ignored {
    const char *carrierName;
    bool withPoint, withFile;
    const char *why;
};

class AddonRescueIgnores : public AddonRescue, public ::testing::WithParamInterface<Ignored> {};

TEST_P(AddonRescueIgnores, LeavesTheCarrierAndTheFileAsTheyAre) {
    OBJHANDLE s = Ship("Rescue1");
    if (GetParam().withFile) WriteTransfer("ZEmo_Bob", 35, 70, 82);
    Carrier(GetParam().carrierName, s, GetParam().withPoint);
    sim::Step(10);
    EXPECT_NE(sim::FindVessel(GetParam().carrierName), nullptr);
    EXPECT_EQ(TransferFileExists(), GetParam().withFile);
    EXPECT_TRUE(Crew(s).empty());
    EXPECT_EQ(Airlock(s)[8], 8);
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, AddonRescueIgnores,
    ::testing::Values(Ignored{"ZEmoTOther", true, true, "addressed elsewhere"},
                      Ignored{"ZEmoTRescue", true, true, "a shorter name"},
                      Ignored{"ZEmoTRescue12", true, true, "a longer name"},
                      Ignored{"ZEmoTrescue1", true, true, "letters in another case"},
                      Ignored{"ZEmoTRescue1", false, true, "one child-side point: no crew vessel"}),
    ADDON_CASE_NAMES);

// A carrier whose file is missing or short does not wait for ever: its person
// comes aboard under the carrier's name with the body of its "Z-Em" point,
// and a short file is removed.
TEST_F(AddonRescue, TakesInACarrierWithoutAWholeFileUnderTheCarriersName) {
    OBJHANDLE s = Ship("Rescue1");
    Carrier("ZEmoTRescue1", s);  // "Z-Em" (35, 70, 82), no file
    sim::Step();
    EXPECT_EQ(sim::FindVessel("ZEmoTRescue1"), nullptr);
    EXPECT_EQ(Crew(s), std::vector<std::string>{"Rescue1-35-70-82"});

    ASSERT_TRUE(sim::WriteRootFile("Config/ZEmotmpT.cfg", std::string(50, 'x')));
    Carrier("ZEmoTRescue1", s);
    sim::Step();
    EXPECT_EQ(sim::FindVessel("ZEmoTRescue1"), nullptr);
    EXPECT_EQ(Crew(s).size(), 2u);
    EXPECT_FALSE(TransferFileExists());
}

TEST_F(AddonRescue, LeavesACarrierWaitingWhileEverySeatIsTaken) {
    std::vector<std::string> eight;
    for (int i = 0; i < RESCUE_SEATS; ++i) eight.push_back("M" + std::to_string(i) + "-30-70-80");
    OBJHANDLE s = Ship("Rescue1", eight);
    EXPECT_EQ(Airlock(s)[8], 0);
    WriteTransfer("ZEmo_Bob", 35, 70, 82);
    Carrier("ZEmoTRescue1", s);
    sim::Step(10);
    EXPECT_NE(sim::FindVessel("ZEmoTRescue1"), nullptr);
    EXPECT_TRUE(TransferFileExists());
    EXPECT_EQ(Crew(s).size(), 8u);
}

TEST_F(AddonRescue, BoundsANameWithoutTerminatorInTheFile) {
    OBJHANDLE s = Ship("Rescue1");
    TransferRecord r;
    std::memset(&r, 'A', sizeof r);  // no terminator anywhere in crewName
    std::memcpy(r.crewName, "ZEmo_", 5);
    r.age = 35;
    r.pulse = 70;
    r.weight = 82;
    ASSERT_TRUE(sim::WriteRootFile("Config/ZEmotmpT.cfg", std::string((const char *)&r, sizeof r)));
    Carrier("ZEmoTRescue1", s);
    sim::Step();
    // 39 bytes of the field count, less the 5 of "ZEmo_"
    EXPECT_EQ(Crew(s), std::vector<std::string>{std::string(34, 'A') + "-35-70-82"});
}

TEST_F(AddonRescue, SeesACarrierMadeWhileAnotherVesselWent) {
    OBJHANDLE s = Ship("Rescue1"), other = Ship("Rescue2");
    sim::Step();  // both ships have looked: nothing to take in
    // One vessel goes and a carrier comes: as many vessels as in that step.
    WriteTransfer("ZEmo_Ann", 30, 70, 60);
    oapiDeleteVessel(other);
    Carrier("ZEmoTRescue1", s);
    sim::Step();
    EXPECT_EQ(sim::FindVessel("ZEmoTRescue1"), nullptr);
    EXPECT_EQ(Crew(s), std::vector<std::string>{"Ann-30-70-60"});
}

TEST_F(AddonRescue, TakesInAWalkerSentToIt) {
    OBJHANDLE s = Ship("Rescue1");
    OBJHANDLE w = addon.spawn("Capt-Ann Lee", 35, 70, 60, s);
    ASSERT_NE(w, nullptr);
    // 10 m at 1.4 m/s: 7.1 s
    RunSeconds(9.0);
    EXPECT_EQ(sim::FindVessel("ZEmo_Capt-Ann_Lee"), nullptr);
    EXPECT_EQ(Crew(s), std::vector<std::string>{"Capt-Ann Lee-35-70-60"});
}

TEST_F(AddonRescue, DoesNotTakeInAWalkerThatIsNotSentToIt) {
    OBJHANDLE s = Ship("Rescue1");
    // Standing in its box, as a member who has just left it would.
    OBJHANDLE w = sim::CreateVesselNear("ZEmo_Bob", "ZEmo", s, _V(0, 0, 4.25));
    ASSERT_NE(w, nullptr);
    RunSeconds(2.0);
    EXPECT_NE(sim::FindVessel("ZEmo_Bob"), nullptr);
    EXPECT_TRUE(Crew(s).empty());
}

// --- Sending a member to the docked vessel -----------------------------------

class AddonRescueSend : public AddonRescue {
protected:
    void SetUp() override {
        AddonRescue::SetUp();
        ship = Ship("Rescue1", {"Capt-John Doe-35-70-82", "Bob-40-72-90"});
        lock = sim::CreateVesselNear("Lock1", "TestLock", ship, _V(0, 0, 20));
        ASSERT_NE(lock, nullptr);
    }
    TestLock *Lock() { return sim::As<TestLock>(lock); }
    int Send() { return sim::PressKey(ship, KEY_E); }

    OBJHANDLE ship = nullptr, lock = nullptr;
};

TEST_F(AddonRescueSend, WritesTheFileAndMakesTheCarrierInTheDockedAirlock) {
    ASSERT_EQ(sim::DockVessels(ship, lock), 0);
    EXPECT_EQ(Send(), 1);
    TransferRecord r = ReadTransfer();
    EXPECT_STREQ(r.crewName, "ZEmo_Capt-John Doe");
    EXPECT_EQ(r.age, 35);
    EXPECT_EQ(r.pulse, 70);
    EXPECT_EQ(r.recordValue, 100);
    EXPECT_EQ(r.weight, 82);
    EXPECT_EQ(r.reserved1, 0);
    EXPECT_EQ(r.reserved2, 0);

    OBJHANDLE c = sim::FindVessel("ZEmoTLock1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(sim::Record(c)->className, "ZEmo");
    EXPECT_EQ(ChildPointIds(c), (std::vector<std::string>{"ZEmoBody", "Z-Em"}));
    VECTOR3 p = LastChildPos(c);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 70);
    EXPECT_EQ(p.z, 82);
    VECTOR3 d = LocalIn(lock, c);  // the box centre (0, 1, 1.75)
    EXPECT_NEAR(d.x, 0.0, 1e-6);
    EXPECT_NEAR(d.y, 1.0, 1e-6);
    EXPECT_NEAR(d.z, 1.75, 1e-6);
    EXPECT_EQ(Crew(ship), std::vector<std::string>{"Bob-40-72-90"});
    EXPECT_EQ(Airlock(ship)[8], 7);

    // The carrier to Lock1 is still there: a second send would overwrite its file.
    EXPECT_EQ(Send(), 1);  // the key is consumed
    EXPECT_EQ(Crew(ship), std::vector<std::string>{"Bob-40-72-90"});
    EXPECT_STREQ(ReadTransfer().crewName, "ZEmo_Capt-John Doe");
}

struct SendRefusal {
    double door, seats;
    bool dock, removePoint;
    const char *why;
};

class AddonRescueSendRefusal : public AddonRescueSend, public ::testing::WithParamInterface<SendRefusal> {};

TEST_P(AddonRescueSendRefusal, KeepsTheMemberAboardAndWritesNothing) {
    Lock()->Set(GetParam().door, GetParam().seats);
    if (GetParam().removePoint) sim::Interface(lock)->DelAttachment(Lock()->point);
    if (GetParam().dock) {
        ASSERT_EQ(sim::DockVessels(ship, lock), 0);
    }
    Send();
    EXPECT_FALSE(TransferFileExists());
    EXPECT_EQ(sim::FindVessel("ZEmoTLock1"), nullptr);
    EXPECT_EQ(Crew(ship).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Docked, AddonRescueSendRefusal,
                         ::testing::Values(SendRefusal{0, 4, true, false, "door closed"},
                                           SendRefusal{1, 0, true, false, "no free seat"},
                                           SendRefusal{1, 0.5, true, false, "half a seat is none"},
                                           SendRefusal{1, 4, true, true, "no airlock point"},
                                           SendRefusal{1, 4, false, false, "nothing docked"}),
                         ADDON_CASE_NAMES);

TEST_F(AddonRescueSend, NobodyAboardSendsNothing) {
    OBJHANDLE empty = Ship("Rescue2");
    OBJHANDLE lock2 = sim::CreateVesselNear("Lock2", "TestLock", empty, _V(0, 0, 20));
    ASSERT_EQ(sim::DockVessels(empty, lock2), 0);
    EXPECT_EQ(sim::PressKey(empty, KEY_E), 1);
    EXPECT_FALSE(TransferFileExists());
    EXPECT_EQ(sim::FindVessel("ZEmoTLock2"), nullptr);
}

// Only a carrier that can still be taken in holds the one transfer file: a
// carrier without its second point, one addressed to a vessel that is gone,
// or a walker standing outside does not stop a send.
TEST_F(AddonRescueSend, LeftoversThatNoScanTakesInDoNotStopASend) {
    OBJHANDLE other = Ship("Rescue2");
    Carrier("ZEmoTRescue2", other, false);  // its own point only
    Carrier("ZEmoTGone", other);
    ASSERT_NE(sim::CreateVesselNear("ZEmo_Bob", "ZEmo", other, _V(0, 0, 30)), nullptr);
    ASSERT_EQ(sim::DockVessels(ship, lock), 0);
    EXPECT_EQ(Send(), 1);
    EXPECT_NE(sim::FindVessel("ZEmoTLock1"), nullptr);
    EXPECT_STREQ(ReadTransfer().crewName, "ZEmo_Capt-John Doe");
    EXPECT_EQ(Crew(ship), std::vector<std::string>{"Bob-40-72-90"});
}

// Two ships of the class trade a member by the protocol alone.
TEST_F(AddonRescueSend, AnotherShipOfTheClassTakesTheMemberIn) {
    OBJHANDLE other = sim::CreateVesselNear("Rescue2", "RescueShip", ship, _V(0, 0, 40));
    ASSERT_EQ(sim::DockVessels(ship, other), 0);
    EXPECT_EQ(Send(), 1);
    sim::Step();
    EXPECT_EQ(sim::FindVessel("ZEmoTRescue2"), nullptr);
    EXPECT_FALSE(TransferFileExists());
    EXPECT_EQ(Crew(other), std::vector<std::string>{"Capt-John Doe-35-70-82"});
    EXPECT_EQ(Crew(ship), std::vector<std::string>{"Bob-40-72-90"});
}

}  // namespace

// The shelter module and the rescue ship share no code: a member crossing
// in both directions shows that both sides speak the same protocol.
TEST(AddonRescueWithShelter, TradesAMemberBothWaysWithADockedShelter) {
    ASSERT_TRUE(addontest::StartWorldFromBuiltRoot("rescue-shelter")) << sim::LastError();
    HMODULE zemo = LoadLibraryA(ZEMO_MODULE_PATH);
    ASSERT_NE(zemo, nullptr);
    auto spawn = reinterpret_cast<ZemoSpawnWalkerFunc>(GetProcAddress(zemo, ZEMO_SPAWN_WALKER_EXPORT));
    OBJHANDLE koba = sim::CreateVessel("KOBA1", "KOBA");
    ASSERT_NE(koba, nullptr) << sim::LastError();
    RunSeconds(25.0);  // inflated, airlock open
    ASSERT_NE(spawn("Capt-Ann Lee", 35, 70, 60, koba), nullptr);
    RunSeconds(10.0);  // 10 m at 1.4 m/s, then the shelter's scan
    ASSERT_EQ(sim::FindVessel("ZEmo_Capt-Ann_Lee"), nullptr) << "the shelter did not take the walker in";

    OBJHANDLE ship = sim::CreateVesselNear("Rescue1", "RescueShip", koba, _V(0, 0, 30));
    ASSERT_NE(ship, nullptr) << sim::LastError();
    ASSERT_EQ(sim::DockVessels(koba, ship), 0);
    sim::PressKey(koba, KEY_E);  // the shelter's first member leaves through the docked port
    RunSeconds(1.0);
    EXPECT_EQ(sim::FindVessel("ZEmoTRescue1"), nullptr);
    std::vector<std::string> lines = sim::SaveVesselLines(ship);
    std::vector<std::string> crew;
    for (const std::string &l : lines)
        if (l.compare(0, 5, "CREW ") == 0) crew.push_back(l.substr(5));
    // The shelter keeps ages, pulses and weights within its own bounds; these are inside them.
    EXPECT_EQ(crew, std::vector<std::string>{"Capt-Ann Lee-35-70-60"});

    EXPECT_EQ(sim::PressKey(ship, KEY_E), 1);
    RunSeconds(1.0);  // the shelter scans about every 0.25 s
    EXPECT_EQ(sim::FindVessel("ZEmoTKOBA1"), nullptr);
    for (const std::string &l : sim::SaveVesselLines(ship)) EXPECT_NE(l.compare(0, 5, "CREW "), 0) << l;
    // The shelter's line: function code, name with "_" for blanks, age, pulse, weight.
    std::vector<std::string> shelterCrew;
    for (const std::string &l : sim::SaveVesselLines(koba))
        if (l.compare(0, 9, "ZEMOCREW ") == 0) shelterCrew.push_back(l.substr(9));
    EXPECT_EQ(shelterCrew, std::vector<std::string>{"Capt-Ann_Lee-35-70-60"});
}
