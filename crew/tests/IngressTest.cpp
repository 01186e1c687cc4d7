// Crew coming aboard: the scan's box test, what it takes for a crew vessel,
// carriers addressed here and elsewhere, name splitting, a carrier without a
// readable transfer file, and arrivals that wait outside a full roster.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "crew/tests/CrewTestWorld.h"

namespace {

bool FileExists(const char *winPath) {
    FILE *f = HostOpenFile(winPath, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

void WriteTransfer(const char *crewName, int age, int pulse, int weight) {
    TransferRecord r;
    memset(&r, 0, sizeof(r));
    snprintf(r.crewName, sizeof(r.crewName), "%s", crewName);
    r.age = age;
    r.pulse = pulse;
    r.recordValue = 100;
    r.weight = weight;
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(&r, sizeof(r), 1, f), 1u);
    fclose(f);
}

class CrewIngress : public ReadyShelterTest {
protected:
    void SetUp() override {
        ReadyShelterTest::SetUp();
        if (HasFatalFailure()) return;
        rec = &airlockTable[crew->airlockIndex];
    }
    // One step's call with the scan due.
    int Process() {
        rec->scanTimer = 1.0;
        return crew->ProcessIncomingCrew();
    }
    // A walker at a point of the shelter's frame (its box: x -1..1, y -1..3, z 1..2.5).
    OBJHANDLE WalkerAt(const std::string &name, VECTOR3 local, int age = 30, int pulse = 70, int weight = 80) {
        VECTOR3 g;
        sim::Interface(h)->Local2Global(local, g);
        VECTOR3 a = Anchor();
        return MakeZemo(name, _V(g.x - a.x, g.y - a.y, g.z - a.z), true, age, pulse, weight);
    }
    // A carrier: a crew vessel with its own point and the "Z-Em" point.
    OBJHANDLE Carrier(const std::string &name, VECTOR3 offset = {0, 0, 40}) {
        return MakeZemo(name, offset, true, 1, 1, 1);
    }
    CrewAirlock *rec = nullptr;
};

const VECTOR3 kInBox = {0, 1, 1.75};

TEST_F(CrewIngress, WalkerInTheBoxComesAboard) {
    OBJHANDLE other = MakeVessel("Elsewhere", _V(0, 0, 100));
    sim::SetFocus(other);
    WalkerAt("ZEmo_Capt-John_Doe", kInBox, 35, 72, 81);
    EXPECT_EQ(Process(), 1);
    EXPECT_EQ(sim::FindVessel("ZEmo_Capt-John_Doe"), nullptr);
    EXPECT_EQ(rec->incomingVessel, nullptr);
    ASSERT_EQ(crew->GetCrewCount(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "John Doe");
    EXPECT_STREQ(crew->GetCrewFunction(0), "Capt");
    EXPECT_EQ(crew->GetCrewAge(0), 35);
    EXPECT_EQ(crew->GetCrewPulse(0), 72);
    EXPECT_EQ(crew->members[0].weight, 81.0);
    EXPECT_STREQ(crew->GetLastArrivedName(), "John Doe");
    EXPECT_EQ(sim::Focus(), h);  // a walk-in takes the focus to the vessel
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + 81.0);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.z, 3.0);
    EXPECT_EQ(Process(), 0);  // nobody else
}

TEST_F(CrewIngress, NamesAreSplitIntoCodeAndName) {
    struct Case {
        const char *vessel, *name, *code;
    } cases[] = {
        {"ZEmo_Capt-John_Doe", "John Doe", "Capt"},
        {"ZEmo_Bob", "Bob", ""},
        {"ZEmo_Captain-Ann", "Ann", "Capt"},      // at most 4 characters of code
        {"ZEmo_-Ann", "Ann", ""},
        {"ZEmo_Sci-A-B", "A B", "Sci"},           // only the first "-" splits
        {"ZEmo_O'Neil", "O Neil", ""},
        {"ZEmo_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "ABCDEFGHIJKLMNOPQRSTUVWXY", ""},  // name cut to 25
        {"ZEmo_Capt-ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", "Capt"},  // 25 after a code: all of it
        {"ZEmo_", "", ""},                         // five characters or fewer: no name
        {"ZEmo", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vessel);
        WalkerAt(c.vessel, kInBox);
        ASSERT_EQ(Process(), 1);
        ASSERT_EQ(crew->GetCrewCount(), 1);
        EXPECT_STREQ(crew->GetCrewName(0), c.name);
        EXPECT_STREQ(crew->GetCrewFunction(0), c.code);
        ASSERT_EQ(crew->RemoveMember(c.name), 1);
        EXPECT_EQ(sim::FindVessel(c.vessel), nullptr);
    }
}

// Strictly inside the box, in the vessel's own frame.
TEST_F(CrewIngress, BoxTestExcludesTheFaces) {
    struct Case {
        VECTOR3 local;
        bool inside;
    } cases[] = {
        {{0, 1, 1.75}, true},
        {{0.999, 2.999, 2.499}, true},
        {{-0.999, -0.999, 1.001}, true},
        {{1, 1, 1.75}, false},   // on the x face
        {{-1, 1, 1.75}, false},
        {{0, 3, 1.75}, false},
        {{0, -1, 1.75}, false},
        {{0, 1, 1}, false},
        {{0, 1, 2.5}, false},
        {{0, 1, 3}, false},
        {{0, 1, -1.75}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.local.x) + " " + std::to_string(c.local.y) + " " +
                     std::to_string(c.local.z));
        OBJHANDLE w = WalkerAt("ZEmo_Bob", c.local);
        EXPECT_EQ(Process(), c.inside ? 1 : 0);
        EXPECT_EQ(crew->GetCrewCount(), c.inside ? 1 : 0);
        if (c.inside) {
            ASSERT_EQ(crew->RemoveMember("Bob"), 1);
        } else {
            ASSERT_TRUE(sim::DeleteVessel(w));
        }
    }
}

// Every walker the scan reads leaves its name and body values in the record,
// also one standing outside the box that is not taken.
TEST_F(CrewIngress, TheRecordHoldsTheLastWalkerSeen) {
    OBJHANDLE w = WalkerAt("ZEmo_Capt-Bob_Lee", _V(0, 1, 10), 33, 71, 82);
    rec->incomingVessel = w;  // an arrival of an earlier scan: every scan starts without one
    EXPECT_EQ(Process(), 0);
    EXPECT_NE(sim::FindVessel("ZEmo_Capt-Bob_Lee"), nullptr);
    EXPECT_EQ(crew->GetCrewCount(), 0);
    EXPECT_STREQ(rec->incomingName, "ZEmo Capt-Bob Lee");
    EXPECT_EQ(rec->incomingAge, 33);
    EXPECT_EQ(rec->incomingPulse, 71);
    EXPECT_EQ(rec->incomingWeight, 82);
    EXPECT_EQ(rec->incomingVessel, nullptr);
    ASSERT_TRUE(sim::DeleteVessel(w));
}

// The arrival message looks the member up by the last arrival's name, so it
// is the name as the roster holds it.
TEST_F(CrewIngress, LastArrivalIsNamedAsTheRosterHoldsIt) {
    struct Case {
        const char *vessel, *name, *code;
        int age;
    } cases[] = {
        {"ZEmo_Sci-O'Neil", "O Neil", "Sci", 44},
        {"ZEmo_Ann.Lee", "Ann Lee", "", 51},
        {"ZEmo_Capt-John_Doe", "John Doe", "Capt", 35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vessel);
        WalkerAt(c.vessel, kInBox, c.age);
        ASSERT_EQ(Process(), 1);
        EXPECT_STREQ(crew->GetLastArrivedName(), c.name);
        EXPECT_EQ(crew->GetAgeByName(crew->GetLastArrivedName()), c.age);
        EXPECT_STREQ(crew->GetFunctionByName(crew->GetLastArrivedName()), c.code);
        ASSERT_EQ(crew->RemoveMember(c.name), 1);
    }
}

TEST_F(CrewIngress, BoxFollowsTheVesselsOrientation) {
    // A quarter turn about global x: R rows (1,0,0), (0,0,-1), (0,1,0).
    const double turned[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    memcpy(&Host(h)->rot, turned, sizeof(turned));
    // (0, 1, 1.75) as a global offset is (0, 1.75, -1) in the vessel frame: outside.
    OBJHANDLE w = MakeZemo("ZEmo_Bob", _V(0, 1, 1.75));
    EXPECT_EQ(Process(), 0);
    ASSERT_TRUE(sim::DeleteVessel(w));
    // R (0, 1, 1.75) = (0, -1.75, 1) as a global offset is inside.
    MakeZemo("ZEmo_Bob", _V(0, -1.75, 1));
    EXPECT_EQ(Process(), 1);
}

TEST_F(CrewIngress, OnlyCrewVesselsShowingTheirPointAreTaken) {
    sim::RegisterClass("ZEmoSuit", testworld::CREW_VESSEL_MODULE);
    sim::RegisterClass("zemoLower", testworld::CREW_VESSEL_MODULE);
    sim::CreateOptions o;
    o.landed = false;
    VECTOR3 g;
    sim::Interface(h)->Local2Global(kInBox, g);

    // One child-side point only: not a walker that wants to enter.
    OBJHANDLE single = MakeZemo("ZEmo_Single", _V(0, 1, 1.75), false);
    Host(single)->pos = g;
    // The last point is not "Z-Em".
    OBJHANDLE lastOther = WalkerAt("ZEmo_LastOther", kInBox);
    sim::Interface(lastOther)->CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "Other", false);
    // A class that does not begin with "ZEmo" exactly.
    OBJHANDLE lower = sim::CreateVessel("ZEmo_Lower", "zemoLower", o);
    Host(lower)->pos = g;
    sim::Interface(lower)->CreateAttachment(true, _V(30, 70, 80), _V(0, 0, 0), _V(0, 0, 0), "Z-Em", false);
    // The point's id must be exact.
    OBJHANDLE wrongId = WalkerAt("ZEmo_WrongId", kInBox);
    for (sim::AttachmentRecord &a : Host(wrongId)->attachments)
        if (a.label == "Z-Em") a.label = "Z-EM";
    // ... not longer, not shorter.
    OBJHANDLE longerId = WalkerAt("ZEmo_LongerId", kInBox), shorterId = WalkerAt("ZEmo_ShorterId", kInBox);
    for (sim::AttachmentRecord &a : Host(longerId)->attachments)
        if (a.label == "Z-Em") a.label = "Z-Emo";
    for (sim::AttachmentRecord &a : Host(shorterId)->attachments)
        if (a.label == "Z-Em") a.label = "Z-E";
    EXPECT_EQ(Process(), 0);
    EXPECT_EQ(crew->GetCrewCount(), 0);

    // A class that begins with "ZEmo" counts.
    OBJHANDLE suit = sim::CreateVessel("ZEmo_Suit", "ZEmoSuit", o);
    Host(suit)->pos = g;
    sim::Interface(suit)->CreateAttachment(true, _V(30, 70, 80), _V(0, 0, 0), _V(0, 0, 0), "Z-Em", false);
    EXPECT_EQ(Process(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "Suit");
}

TEST_F(CrewIngress, BodyValuesFromThePointAreBounded) {
    WalkerAt("ZEmo_Odd", kInBox, 0, 0, 0);
    for (sim::AttachmentRecord &a : Host(sim::FindVessel("ZEmo_Odd"))->attachments)
        if (a.label == "Z-Em") a.pos = _V(1e12, -5.9, NAN);
    EXPECT_EQ(Process(), 1);
    // age 1e12 held at the int range, then at 140; pulse -5 to 0; NaN as 0, then 5 kg.
    EXPECT_EQ(crew->GetCrewAge(0), 140);
    EXPECT_EQ(crew->GetCrewPulse(0), 0);
    EXPECT_EQ(crew->members[0].weight, 5.0);
}

TEST_F(CrewIngress, CarrierAddressedHereBringsItsMember) {
    OBJHANDLE other = MakeVessel("Elsewhere", _V(0, 0, 100));
    sim::SetFocus(other);
    Carrier("ZEmoTShelter");
    WriteTransfer("ZEmo_Doc-Ann Lee", 44, 66, 55);
    EXPECT_EQ(Process(), 2);
    EXPECT_EQ(sim::FindVessel("ZEmoTShelter"), nullptr);
    EXPECT_FALSE(FileExists(ZEMO_TRANSFER_FILE));
    ASSERT_EQ(crew->GetCrewCount(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "Ann Lee");
    EXPECT_STREQ(crew->GetCrewFunction(0), "Doc");
    EXPECT_EQ(crew->GetCrewAge(0), 44);
    EXPECT_EQ(crew->GetCrewPulse(0), 66);
    EXPECT_EQ(crew->members[0].weight, 55.0);
    EXPECT_STREQ(crew->GetLastArrivedName(), "Ann Lee");
    EXPECT_EQ(sim::Focus(), other);  // a transfer leaves the focus alone
}

TEST_F(CrewIngress, CarrierNameWithoutTerminatorIsBounded) {
    Carrier("ZEmoTShelter");
    TransferRecord r;
    memset(&r, 'A', sizeof(r.crewName) + sizeof(r.meshName));
    memcpy(r.crewName, "ZEmo_", 5);
    r.age = 30;
    r.pulse = 70;
    r.recordValue = 100;
    r.weight = 70;
    r.reserved1 = r.reserved2 = 0;
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(&r, sizeof(r), 1, f);
    fclose(f);
    EXPECT_EQ(Process(), 2);
    // 39 characters are kept, of which 34 follow the prefix; 32 are handed on
    // and the roster keeps 25.
    EXPECT_EQ(strlen(rec->incomingName), 39u);
    EXPECT_STREQ(crew->GetCrewName(0), std::string(25, 'A').c_str());
}

// A carrier addressed to another vessel is not this vessel's to take, and
// it does not hide the crew vessels behind it: one waiting for a vessel that
// is full or asleep would otherwise stop every other vessel's scan.
TEST_F(CrewIngress, CarrierAddressedElsewhereIsPassedBy) {
    Carrier("ZEmoTOther");             // first in the vessel list
    WalkerAt("ZEmo_Bob", kInBox);      // behind it
    WriteTransfer("ZEmo_Ann", 30, 70, 70);
    EXPECT_EQ(Process(), 1);
    ASSERT_EQ(crew->GetCrewCount(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "Bob");
    EXPECT_NE(sim::FindVessel("ZEmoTOther"), nullptr);
    EXPECT_TRUE(FileExists(ZEMO_TRANSFER_FILE));  // not ours to consume

    // A carrier for us behind one for another vessel is found too.
    Carrier("ZEmoTShelter");
    EXPECT_EQ(Process(), 2);
    EXPECT_STREQ(crew->GetCrewName(1), "Ann");
    EXPECT_NE(sim::FindVessel("ZEmoTOther"), nullptr);
}

// A crew vessel needs two child-side points; a carrier with only its own
// point is not taken in, and its file stays where it is.
// A carrier that lost its "Z-Em" point (saved in flight, loaded where the
// crew add-on does not give it back) still holds its person when the file is
// its own: taken in from it. Without a file, or while a carrier that is read
// through the file waits elsewhere, it holds nobody and is removed, so that
// its name is free for the next transfer to this vessel.
TEST_F(CrewIngress, CarrierWithOnlyItsOwnPointBringsTheFilesPersonOrIsRemoved) {
    struct Case {
        const char *what;
        bool file;
        bool otherCarrierWaits;
        bool takenIn;
    } cases[] = {
        {"its file", true, false, true},
        {"no file", false, false, false},
        {"the file of a carrier waiting elsewhere", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (OBJHANDLE v : sim::Vessels()) {
            if (v != h) {
                ASSERT_TRUE(sim::DeleteVessel(v));
            }
        }
        while (crew->GetCrewCount() > 0) crew->RemoveMember(crew->GetCrewName(0));
        HostRemoveFile(ZEMO_TRANSFER_FILE);
        if (c.otherCarrierWaits) {
            MakeReadyVessel("Asleep", 0, 4, _V(0, 80, 0));
            MakeZemo("ZEmoTAsleep", _V(0, 80, 40), true);
        }
        MakeZemo("ZEmoTShelter", _V(0, 0, 40), false);
        if (c.file) WriteTransfer("ZEmo_Capt-Ann", 30, 70, 70);
        EXPECT_EQ(Process(), c.takenIn ? 2 : 0);
        EXPECT_EQ(sim::FindVessel("ZEmoTShelter"), nullptr);
        ASSERT_EQ(crew->GetCrewCount(), c.takenIn ? 1 : 0);
        if (c.takenIn) {
            EXPECT_STREQ(crew->GetCrewName(0), "Ann");
            EXPECT_STREQ(crew->GetCrewFunction(0), "Capt");
            EXPECT_EQ(crew->GetCrewAge(0), 30);
        }
        EXPECT_EQ(FileExists(ZEMO_TRANSFER_FILE), c.file && !c.takenIn);
    }
}

// Mended: a carrier whose file cannot be read (none, or less than a whole
// record) is neither taken in with whatever the buffer held nor left waiting
// for ever: the person comes aboard under the carrier's name, with the body
// values of its "Z-Em" point, and a short file is removed.
TEST_F(CrewIngress, CarrierWithoutReadableFileBringsItsPersonUnderItsName) {
    memset(&transferRecord, 0, sizeof(transferRecord));
    snprintf(transferRecord.crewName, sizeof(transferRecord.crewName), "ZEmo_Stale");
    transferRecord.age = 99;
    MakeZemo("ZEmoTShelter", _V(0, 0, 40), true, 33, 71, 82);
    EXPECT_EQ(Process(), 2);  // no file
    ASSERT_EQ(crew->GetCrewCount(), 1);
    EXPECT_STREQ(crew->GetCrewName(0), "Shelter");
    EXPECT_STREQ(crew->GetCrewFunction(0), "");
    EXPECT_EQ(crew->GetCrewAge(0), 33);
    EXPECT_EQ(crew->GetCrewPulse(0), 71);
    EXPECT_EQ(crew->members[0].weight, 82.0);
    EXPECT_STREQ(crew->GetLastArrivedName(), "Shelter");
    EXPECT_EQ(sim::FindVessel("ZEmoTShelter"), nullptr);

    // Half a record.
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(&transferRecord, 50, 1, f);
    fclose(f);
    MakeZemo("ZEmoTShelter", _V(0, 0, 40), true, 44, 66, 55);
    EXPECT_EQ(Process(), 2);
    ASSERT_EQ(crew->GetCrewCount(), 2);
    EXPECT_STREQ(crew->GetCrewName(1), "Shelter");
    EXPECT_EQ(crew->GetCrewAge(1), 44);
    EXPECT_FALSE(FileExists(ZEMO_TRANSFER_FILE));

    // Two points of which the last is no "Z-Em": nothing to read the body
    // from, so the crew add-on's values for a person it knows nothing about.
    OBJHANDLE c = MakeZemo("ZEmoTShelter", _V(0, 0, 40), false);
    sim::Interface(c)->CreateAttachment(true, _V(1, 2, 3), _V(0, 0, 1), _V(0, 1, 0), "Other", false);
    EXPECT_EQ(Process(), 2);
    ASSERT_EQ(crew->GetCrewCount(), 3);
    EXPECT_EQ(crew->GetCrewAge(2), 41);
    EXPECT_EQ(crew->GetCrewPulse(2), 60);
    EXPECT_EQ(crew->members[2].weight, 80.0);
}

// Mended: with every seat taken an arrival is not deleted; it stays where it
// is and comes in once a seat is free.
TEST_F(CrewIngress, FullRosterLeavesArrivalsOutside) {
    const char *aboard[] = {"A", "B", "C", "D"};
    for (const char *n : aboard) ASSERT_EQ(crew->AddMember(n, 30, 70, 70, ""), 1);
    WalkerAt("ZEmo_Bob", kInBox);
    EXPECT_EQ(Process(), 0);
    EXPECT_NE(sim::FindVessel("ZEmo_Bob"), nullptr);
    EXPECT_EQ(crew->GetCrewCount(), 4);
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + 280.0);

    ASSERT_TRUE(sim::DeleteVessel(sim::FindVessel("ZEmo_Bob")));
    Carrier("ZEmoTShelter");
    WriteTransfer("ZEmo_Ann", 30, 70, 70);
    EXPECT_EQ(Process(), 0);
    EXPECT_NE(sim::FindVessel("ZEmoTShelter"), nullptr);
    EXPECT_TRUE(FileExists(ZEMO_TRANSFER_FILE));  // still there for when a seat frees

    ASSERT_EQ(crew->RemoveMember("D"), 1);
    EXPECT_EQ(Process(), 2);
    EXPECT_STREQ(crew->GetCrewName(3), "Ann");
}

TEST_F(CrewIngress, ScanTimerAndDoor) {
    // The door of the record closed: the timer still runs out and restarts.
    ASSERT_EQ(crew->SetDoorState(0), 1);
    WalkerAt("ZEmo_Bob", kInBox);
    rec->scanTimer = 1.0;
    EXPECT_EQ(rec->ScanForIncomingCrew(), 0);
    EXPECT_EQ(rec->scanTimer, 0.0);
    EXPECT_EQ(crew->ProcessIncomingCrew(), 0);
    EXPECT_NE(sim::FindVessel("ZEmo_Bob"), nullptr);

    ASSERT_EQ(crew->SetDoorState(1), 1);
    sim::Step();  // a step of 0.05 s
    rec->scanTimer = 0.15;
    EXPECT_EQ(rec->ScanForIncomingCrew(), 0);  // 0.2 s: not due
    EXPECT_NEAR(rec->scanTimer, 0.2, 1e-12);
    rec->scanTimer = 0.25;
    EXPECT_EQ(rec->ScanForIncomingCrew(), 1);  // 0.3 s: due
    EXPECT_EQ(rec->scanTimer, 0.0);

    // A step of exactly 0.25 s (0.05 s at 5x) from 0 is not past the
    // interval; the next one is.
    sim::SetTimeAcceleration(5);
    sim::Step();
    ASSERT_EQ(oapiGetSimStep(), 0.25);
    EXPECT_EQ(rec->ScanForIncomingCrew(), 0);
    EXPECT_EQ(rec->scanTimer, 0.25);
    EXPECT_EQ(rec->ScanForIncomingCrew(), 1);
    EXPECT_EQ(rec->scanTimer, 0.0);
}

TEST_F(CrewIngress, RecordThatDeletesArrivalsItself) {
    ASSERT_EQ(rec->SetDeleteOnIngress(1), 1);
    WalkerAt("ZEmo_Bob", kInBox);
    rec->scanTimer = 1.0;
    EXPECT_EQ(rec->ScanForIncomingCrew(), 1);
    EXPECT_EQ(sim::FindVessel("ZEmo_Bob"), nullptr);
    EXPECT_EQ(rec->incomingVessel, nullptr);
    EXPECT_STREQ(rec->incomingName, "ZEmo Bob");
    EXPECT_EQ(sim::Focus(), h);
}

TEST_F(CrewIngress, RefusalsOfTheScan) {
    CrewManager fresh;
    EXPECT_EQ(fresh.ProcessIncomingCrew(), -1);
    CrewAirlock unbound = *rec;
    unbound.vesselInterface = nullptr;
    unbound.scanTimer = 1.0;
    EXPECT_EQ(unbound.ScanForIncomingCrew(), -3);
}

}  // namespace
