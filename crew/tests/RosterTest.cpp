// The roster: refusals, clamping, mass carried in the empty mass, seats
// published through the "ZEmo" point, removal order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crew/tests/CrewTestWorld.h"

namespace {

class CrewRoster : public ReadyShelterTest {
protected:
    // The free seats the "ZEmo" point publishes (rot.z), and the aux count (rot.y).
    double PublishedSeats() { return FindPoint(h, "ZEmo")->rot.z; }
    double PublishedAux() { return FindPoint(h, "ZEmo")->rot.y; }
    std::string Names() {
        std::string s;
        for (int i = 0; i < crew->GetCrewCount(); i++) s += std::string(i ? "," : "") + crew->GetCrewName(i);
        return s;
    }
};

// Every operation gives its not-ready result, both on a manager never
// started and on one whose airlock was never declared.
TEST(CrewRosterNotReady, EveryOperationRefuses) {
    ASSERT_TRUE(StartCrewWorld());
    OBJHANDLE h = MakeVessel("Half");
    ASSERT_NE(h, nullptr);
    CrewManager &initOnly = TestVessel(h)->crew;
    ASSERT_EQ(initOnly.Init(h), 1);
    CrewManager fresh;
    CrewManager *managers[] = {&fresh, &initOnly};
    for (CrewManager *m : managers) {
        SCOPED_TRACE(m == &fresh ? "never started" : "Init only");
        EXPECT_EQ(m->AddMember("Ann", 30, 70, 70, "Capt"), 0);
        EXPECT_EQ(m->GetCrewCount(), 0);
        ASSERT_NE(m->GetCrewName(0), nullptr);
        EXPECT_STREQ(m->GetCrewName(0), "");
        EXPECT_STREQ(m->GetCrewFunction(0), "");
        EXPECT_EQ(m->GetCrewAge(0), -1);
        EXPECT_EQ(m->GetCrewPulse(0), -1);
        EXPECT_EQ(m->SetCrewPulse(0, 70), -1);
        EXPECT_EQ(m->GetAgeByName("Ann"), -1);
        EXPECT_EQ(m->GetFunctionByName("Ann"), nullptr);
        EXPECT_EQ(m->RemoveMember("Ann"), 0);
        EXPECT_EQ(m->SetMaxSeats(4), 0);
        EXPECT_EQ(m->SetDoorState(1), -1);
        EXPECT_EQ(m->SetEvaPlacement(_V(1, 2, 3), _V(0, 0, 0)), 0);
        EXPECT_STREQ(m->GetLastArrivedName(), "");
        EXPECT_STREQ(m->GetLastDepartedName(), "");
    }
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS);
}

TEST_F(CrewRoster, AddMemberClampsAgePulseAndWeight) {
    struct Case {
        int age, pulse, weight;
        int wantAge, wantPulse;
        double wantWeight;
    } cases[] = {
        {0, -5, 2, 1, 0, 5},            // below every range: lower bounds
        {200, 250, 400, 140, 180, 300},  // above: upper bounds
        {1, 0, 5, 1, 0, 5},              // on the lower bounds: kept
        {140, 180, 300, 140, 180, 300},  // on the upper bounds: kept
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        ASSERT_EQ(crew->AddMember("Ann", c.age, c.pulse, c.weight, "Capt"), 1);
        EXPECT_EQ(crew->GetCrewAge(0), c.wantAge);
        EXPECT_EQ(crew->GetCrewPulse(0), c.wantPulse);
        EXPECT_EQ(crew->members[0].weight, c.wantWeight);
        // The clamped weight is what the empty mass carries.
        EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + c.wantWeight);
        ASSERT_EQ(crew->RemoveMember("Ann"), 1);
    }
}

TEST_F(CrewRoster, NamesAndCodesAreCutAndCleaned) {
    struct Case {
        const char *name, *code;
        const char *wantName, *wantCode;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcd", "Capt", "ABCDEFGHIJKLMNOPQRSTUVWXY", "Capt"},  // 30 -> 25
        {"O'Brien-Smith", "Sci", "O Brien Smith", "Sci"},
        {"Jo", "Chemist", "Jo", "Chem"},
        {"Jo", nullptr, "Jo", ""},
        {"", "", "", ""},          // no test on the name: empty is taken
        {"caf\xe9", "Doc", "caf ", "Doc"},  // a letter of another code page is no ASCII letter
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wantName);
        ASSERT_EQ(crew->AddMember(c.name, 30, 70, 70, c.code), 1);
        EXPECT_STREQ(crew->GetCrewName(0), c.wantName);
        EXPECT_STREQ(crew->GetCrewFunction(0), c.wantCode);
        ASSERT_EQ(crew->RemoveMember(c.wantName), 1);
    }
    EXPECT_EQ(crew->AddMember(nullptr, 30, 70, 70, "Capt"), 0);
}

TEST_F(CrewRoster, FullVesselRefusesWithoutChangingMass) {
    const char *names[] = {"A", "B", "C", "D"};
    for (const char *n : names) ASSERT_EQ(crew->AddMember(n, 30, 70, 70, ""), 1);
    // 500 + 4 x 70 = 780
    EXPECT_EQ(oapiGetEmptyMass(h), 780.0);
    EXPECT_EQ(crew->AddMember("E", 30, 70, 70, ""), 0);
    EXPECT_EQ(crew->GetCrewCount(), 4);
    EXPECT_EQ(oapiGetEmptyMass(h), 780.0);
    EXPECT_EQ(crew->crewMass, 280.0);
    EXPECT_EQ(PublishedSeats(), 0.0);
}

TEST_F(CrewRoster, MassFollowsTheRoster) {
    EXPECT_EQ(crew->crewMass, 0.0);
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 70, ""), 1);
    EXPECT_EQ(oapiGetEmptyMass(h), 570.0);
    EXPECT_EQ(crew->crewMass, 70.0);
    ASSERT_EQ(crew->RemoveMember("Ann"), 1);
    EXPECT_EQ(oapiGetEmptyMass(h), 500.0);
    EXPECT_EQ(crew->crewMass, 0.0);
}

TEST_F(CrewRoster, RemovalMovesTheLastMemberIntoTheGap) {
    struct Case {
        const char *remove, *want;
    } cases[] = {{"a", "C,B"}, {"C", "A,B"}, {"B", "A,C"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remove);
        ASSERT_EQ(crew->AddMember("A", 20, 70, 60, "Capt"), 1);
        ASSERT_EQ(crew->AddMember("B", 30, 71, 70, ""), 1);
        ASSERT_EQ(crew->AddMember("C", 40, 72, 80, "Doc"), 1);
        ASSERT_EQ(crew->RemoveMember(c.remove), 1);
        EXPECT_EQ(Names(), c.want);
        // Every field travels with its member.
        for (int i = 0; i < crew->GetCrewCount(); i++) {
            const char *n = crew->GetCrewName(i);
            int want = n[0] == 'A' ? 20 : n[0] == 'B' ? 30 : 40;
            EXPECT_EQ(crew->GetCrewAge(i), want);
            EXPECT_EQ(crew->GetCrewPulse(i), 70 + (want - 20) / 10);
            EXPECT_STREQ(crew->GetCrewFunction(i), n[0] == 'A' ? "Capt" : n[0] == 'B' ? "" : "Doc");
        }
        while (crew->GetCrewCount() > 0) ASSERT_EQ(crew->RemoveMember(crew->GetCrewName(0)), 1);
    }
}

TEST_F(CrewRoster, RemoveMemberRefusals) {
    ASSERT_EQ(crew->RemoveMember("Ann"), 0);  // empty roster
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 70, ""), 1);
    std::string forty(40, 'A');
    const char *refused[] = {nullptr, "Bob", forty.c_str(), "Ann "};
    for (const char *n : refused) {
        EXPECT_EQ(crew->RemoveMember(n), 0);
        EXPECT_EQ(crew->GetCrewCount(), 1);
        EXPECT_EQ(oapiGetEmptyMass(h), 570.0);
    }
}

TEST_F(CrewRoster, PulseIsHeldWithinItsRange) {
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 70, ""), 1);
    struct Case {
        int slot, pulse, result, want;
    } cases[] = {
        {0, 150, 1, 130},  // the pulse a roster holds is at most 130
        {0, -3, 1, 0},
        {0, 70, 1, 70},
        {1, 70, -1, 70},   // slot crewCount: invalid, slot 0 unchanged
        {-1, 90, -1, 70},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pulse);
        EXPECT_EQ(crew->SetCrewPulse(c.slot, c.pulse), c.result);
        EXPECT_EQ(crew->GetCrewPulse(0), c.want);
    }
    EXPECT_EQ(crew->GetCrewPulse(1), -1);
    EXPECT_EQ(crew->GetCrewAge(-1), -1);
    EXPECT_STREQ(crew->GetCrewName(1), "");
}

TEST_F(CrewRoster, LookupsByNameIgnoreCase) {
    EXPECT_EQ(crew->GetAgeByName("Ann Lee"), -1);              // empty roster
    EXPECT_STREQ(crew->GetFunctionByName("Ann Lee"), "");
    ASSERT_EQ(crew->AddMember("Ann Lee", 35, 70, 80, "Capt"), 1);
    ASSERT_EQ(crew->AddMember("ann lee", 50, 70, 80, "Doc"), 1);  // the first match wins
    EXPECT_EQ(crew->GetAgeByName("ANN LEE"), 35);
    EXPECT_STREQ(crew->GetFunctionByName("ANN LEE"), "Capt");
    EXPECT_EQ(crew->GetAgeByName("Bo"), -1);
    EXPECT_STREQ(crew->GetFunctionByName("Bo"), "");
    EXPECT_EQ(crew->GetAgeByName(nullptr), -1);
    EXPECT_EQ(crew->GetFunctionByName(nullptr), nullptr);
    std::string forty = "Ann Lee" + std::string(33, ' ');
    EXPECT_EQ(crew->GetAgeByName(forty.c_str()), -1);
    EXPECT_STREQ(crew->GetFunctionByName(forty.c_str()), "");
}

TEST_F(CrewRoster, SeatCount) {
    EXPECT_EQ(crew->SetMaxSeats(0), 0);
    EXPECT_EQ(crew->SetMaxSeats(101), 0);
    EXPECT_EQ(crew->maxSeats, 4);
    EXPECT_EQ(crew->SetMaxSeats(100), 1);  // the most there may be
    EXPECT_EQ(crew->maxSeats, 100);
    ASSERT_EQ(crew->SetMaxSeats(4), 1);
    ASSERT_EQ(crew->AddMember("Ann", 30, 70, 70, ""), 1);
    ASSERT_EQ(crew->SetMaxSeats(4), 1);
    EXPECT_EQ(PublishedSeats(), 3.0);
    ASSERT_EQ(crew->AddMember("Bo", 30, 70, 70, ""), 1);
    ASSERT_EQ(crew->AddMember("Cy", 30, 70, 70, ""), 1);
    // Every seat taken is not more members than seats: more seats are given.
    ASSERT_EQ(crew->AddMember("Di", 30, 70, 70, ""), 1);
    EXPECT_EQ(crew->SetMaxSeats(6), 1);
    EXPECT_EQ(PublishedSeats(), 2.0);
    ASSERT_EQ(crew->SetMaxSeats(4), 1);
    ASSERT_EQ(crew->RemoveMember("Di"), 1);
    // Fewer seats than members is allowed once: it is the seat count held
    // before the call that is tested.
    ASSERT_EQ(crew->SetMaxSeats(2), 1);
    EXPECT_EQ(PublishedSeats(), -1.0);
    EXPECT_EQ(crew->SetMaxSeats(4), 0);
    EXPECT_EQ(crew->maxSeats, 2);
    EXPECT_EQ(crew->AddMember("Di", 30, 70, 70, ""), 0);
}

// After every change the point holds maxSeats - crewCount free seats and an
// aux count of 0.
TEST_F(CrewRoster, SeatsArePublishedAfterEveryChange) {
    // The declaration published the record's start values, then the seats.
    struct Step {
        const char *what;
        int seatsWanted;
    } steps[] = {{"add Ann", 3}, {"add Bo", 2}, {"seats 6", 4}, {"remove Ann", 5}, {"remove Bo", 6}};
    CrewAirlock &rec = airlockTable[crew->airlockIndex];
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        std::string w = s.what;
        // Each change must set the aux count to 0 itself.
        ASSERT_EQ(rec.SetAuxCount(1000), 1);
        if (w == "add Ann") {
            ASSERT_EQ(crew->AddMember("Ann", 30, 70, 70, ""), 1);
        }
        if (w == "add Bo") {
            ASSERT_EQ(crew->AddMember("Bo", 30, 70, 70, ""), 1);
        }
        if (w == "seats 6") {
            ASSERT_EQ(crew->SetMaxSeats(6), 1);
        }
        if (w == "remove Ann") {
            ASSERT_EQ(crew->RemoveMember("Ann"), 1);
        }
        if (w == "remove Bo") {
            ASSERT_EQ(crew->RemoveMember("Bo"), 1);
        }
        EXPECT_EQ(PublishedSeats(), s.seatsWanted);
        EXPECT_EQ(PublishedAux(), 0.0);
        EXPECT_EQ(airlockTable[crew->airlockIndex].freeSeats, s.seatsWanted);
    }
}

TEST_F(CrewRoster, DoorStateFollowsTheAirlock) {
    EXPECT_EQ(crew->doorState, 1);
    EXPECT_EQ(crew->SetDoorState(0), 1);
    EXPECT_EQ(crew->doorState, 0);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.x, 0.0);
    // The airlock refuses 5; the manager reports 1 and keeps what it holds.
    EXPECT_EQ(crew->SetDoorState(5), 1);
    EXPECT_EQ(crew->doorState, 0);
    EXPECT_EQ(crew->SetDoorState(1), 1);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.x, 1.0);
}

TEST(CrewSanitise, OnlyLettersDigitsAndSpacesStay) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Ann Lee", "Ann Lee"},
        {"O'Brien-Smith", "O Brien Smith"},
        {"a_b.c", "a b c"},
        {"x\x7f\x80\xffy", "x   y"},  // DEL and two bytes with the high bit set
        {"09AZaz", "09AZaz"},
        {"@[`{/:", "      "},  // the neighbours of each range
        {"", ""},
    };
    for (const Case &c : cases) {
        char buf[32];
        snprintf(buf, sizeof(buf), "%s", c.in);
        SanitiseName(buf);
        EXPECT_STREQ(buf, c.out);
        EXPECT_EQ(strlen(buf), strlen(c.in));
    }
    SanitiseName(nullptr);
}

}  // namespace
