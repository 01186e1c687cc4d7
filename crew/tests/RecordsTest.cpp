// The crew lines of the scenario, both ways.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "crew/CrewLine.h"
#include "crew/tests/CrewTestWorld.h"

namespace {

// Fixture for both directions of the roster's text form, on one ready vessel with four seats. The
// helpers go through the reader and the vessel's own save, so the tests see the return code, the
// roster, the empty mass and the attachment point change together.
class CrewRecords : public ReadyShelterTest {
protected:
    // Offers one line to the reader as the vessel's load callback would.
    int Load(const std::string &line) {
        // The reader gets a terminated, writable copy, so whatever it does to the buffer cannot
        // reach the caller's string or a literal.
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        return crew->LoadCrewLine(buf.data());
    }
    // The ZEMOCREW lines the vessel's save writes.
    std::vector<std::string> CrewLines() {
        // Saved order is kept, since the tests compare the result with the roster position by
        // position.
        std::vector<std::string> out;
        for (const std::string &l : sim::SaveVesselLines(h))
            if (l.compare(0, 8, "ZEMOCREW") == 0) out.push_back(l);
        return out;
    }
    // Free seats are read from the z component of the "ZEmo" point's rot, the value other vessels
    // can see: with four seats, one member aboard gives 3.
    double PublishedSeats() { return FindPoint(h, "ZEmo")->rot.z; }
};

TEST_F(CrewRecords, SaveWritesOneWordPerMember) {
    EXPECT_TRUE(CrewLines().empty());
    EXPECT_EQ(crew->SaveCrew(nullptr), 0);
    ASSERT_EQ(crew->AddMember("Ann Lee", 35, 70, 80, "Capt"), 1);
    ASSERT_EQ(crew->AddMember("Bo", 20, 0, 60, nullptr), 1);
    // Blanks map to '_' one for one, also at both ends and when doubled, so " Jean  Luc " becomes
    // "_Jean__Luc_" and no blank is lost. The three numbers are the highest the reader still
    // takes.
    ASSERT_EQ(crew->AddMember(" Jean  Luc ", 140, 180, 300, "A b"), 1);
    std::vector<std::string> want = {
        "ZEMOCREW Capt-Ann_Lee-35-70-80",
        "ZEMOCREW -Bo-20-0-60",               // no function: the value starts with "-"
        "ZEMOCREW A_b-_Jean__Luc_-140-180-300",
    };
    EXPECT_EQ(CrewLines(), want);
}

TEST_F(CrewRecords, SaveAndReloadGivesTheSameRoster) {
    ASSERT_EQ(crew->AddMember("Jean Luc", 35, 70, 80, "Capt"), 1);
    ASSERT_EQ(crew->AddMember("Dead Dan", 40, 70, 90, "Doc"), 1);
    // The pulse is set to 0 only after boarding, so this line fails at the reader on its pulse
    // alone; its other fields are valid.
    ASSERT_EQ(crew->SetCrewPulse(1, 0), 1);       // dead
    ASSERT_EQ(crew->AddMember("", 30, 70, 70, "Sci"), 1);  // nameless
    ASSERT_EQ(crew->AddMember("Bo", 20, 1, 5, ""), 1);
    std::vector<std::string> lines = CrewLines();
    // The save does not filter: the dead and the nameless member get their lines too, and it is
    // the reader that drops them.
    ASSERT_EQ(lines.size(), 4u);

    // A second vessel takes the lines, so nothing left in the first roster can pass for a loaded
    // member.
    OBJHANDLE h2 = MakeReadyVessel("Reloaded", 1, 4, _V(0, 0, 30));
    CrewManager &c2 = TestVessel(h2)->crew;
    std::vector<int> results;
    for (const std::string &l : lines) {
        std::vector<char> buf(l.begin(), l.end());
        buf.push_back('\0');
        results.push_back(c2.LoadCrewLine(buf.data()));
    }
    // The dead member and the nameless one do not come back.
    EXPECT_EQ(results, (std::vector<int>{1, 0, 0, 1}));
    ASSERT_EQ(c2.GetCrewCount(), 2);
    EXPECT_STREQ(c2.GetCrewName(0), "Jean Luc");
    EXPECT_STREQ(c2.GetCrewFunction(0), "Capt");
    EXPECT_EQ(c2.GetCrewAge(0), 35);
    EXPECT_EQ(c2.GetCrewPulse(0), 70);
    EXPECT_EQ(c2.members[0].weight, 80.0);
    EXPECT_STREQ(c2.GetCrewName(1), "Bo");
    EXPECT_STREQ(c2.GetCrewFunction(1), "");
    EXPECT_EQ(c2.members[1].weight, 5.0);
    // 80 + 5: the two refused lines, of 90 and 70 kg, must not add to the mass.
    EXPECT_EQ(oapiGetEmptyMass(h2), TEST_EMPTY_MASS + 85.0);
}

// A '-' or a blank in a function code would split the saved word and lose
// the member at the next load: such characters are saved as '_'.
TEST_F(CrewRecords, CodesThatWouldSplitTheWordAreSavedWithUnderscores) {
    // Saved as it stands, this would read "Ca-p-Bob-30-70-70": code "Ca", name "p", and "Bob"
    // where the age belongs.
    ASSERT_EQ(crew->AddMember("Bob", 30, 70, 70, "Ca-p"), 1);
    ASSERT_EQ(crew->AddMember("Ann", 42, 70, 70, "-7"), 1);
    ASSERT_EQ(crew->AddMember("Cy", 50, 70, 70, "C\tp"), 1);
    // The hex escape ends before the "p", which is no hex digit, so the code is D, the control
    // character 0x7F, p.
    ASSERT_EQ(crew->AddMember("Di", 33, 70, 70, "D\x7Fp"), 1);
    std::vector<std::string> want = {
        "ZEMOCREW Ca_p-Bob-30-70-70",
        "ZEMOCREW _7-Ann-42-70-70",
        "ZEMOCREW C_p-Cy-50-70-70",
        "ZEMOCREW D_p-Di-33-70-70",
    };
    std::vector<std::string> lines = CrewLines();
    EXPECT_EQ(lines, want);

    OBJHANDLE h2 = MakeReadyVessel("Reloaded", 1, 4, _V(0, 0, 30));
    CrewManager &c2 = TestVessel(h2)->crew;
    for (const std::string &l : lines) {
        std::vector<char> buf(l.begin(), l.end());
        buf.push_back('\0');
        EXPECT_EQ(c2.LoadCrewLine(buf.data()), 1) << l;
    }
    // All four codes survive as words, but not as typed: the '_' stays in the loaded code and is
    // not turned back into '-' or a blank.
    ASSERT_EQ(c2.GetCrewCount(), 4);
    EXPECT_STREQ(c2.GetCrewName(0), "Bob");
    EXPECT_STREQ(c2.GetCrewFunction(0), "Ca_p");
    EXPECT_STREQ(c2.GetCrewName(1), "Ann");
    EXPECT_STREQ(c2.GetCrewFunction(1), "_7");
    EXPECT_EQ(c2.GetCrewAge(2), 50);
    EXPECT_STREQ(c2.GetCrewFunction(3), "D_p");
}

TEST_F(CrewRecords, AcceptedLines) {
    // Refused, yet it counts as the first line, so the reset is over before the table starts and
    // the final count covers the table's lines only.
    ASSERT_EQ(Load("BEGIN"), 0);  // the first line empties the roster
    // The longest word taken: 399 characters.
    const std::string word399 = "ZEMOCREW Capt-Ann-35-70-80-" + std::string(399 - 18, 'x');
    // 9 is the key and one blank; the 18 taken off above are "Capt-Ann-35-70-80-", so the word
    // itself is exactly 399 long.
    ASSERT_EQ(word399.size(), 9u + 399u);
    struct Case {
        const char *line;
        const char *name, *code;
        int age, pulse, weight;
    } cases[] = {
        {"ZEMOCREW Capt-Ann_Lee-35-70-80", "Ann Lee", "Capt", 35, 70, 80},
        {"zemocrew Capt-Ann-35-70-80", "Ann", "Capt", 35, 70, 80},      // key in any case
        {"ZEMOCREW -Bo-20-70-60", "Bo", "", 20, 70, 60},
        {"ZEMOCREW Captain-Ann-35-70-80", "Ann", "Capt", 35, 70, 80},   // code cut to 4
        {"ZEMOCREW A_b-Ann-35-70-80", "Ann", "A_b", 35, 70, 80},        // codes are not cleaned
        {"ZEMOCREW Capt-O'Brien-35-70-80", "O Brien", "Capt", 35, 70, 80},
        {"ZEMOCREW Capt-ABCDEFGHIJKLMNOPQRSTUVWXYZ-35-70-80", "ABCDEFGHIJKLMNOPQRSTUVWXY", "Capt", 35, 70, 80},
        {"ZEMOCREW Capt-___-35-70-80", "   ", "Capt", 35, 70, 80},      // blanks only: not empty
        {"ZEMOCREW Capt-Ann-1-1-5", "Ann", "Capt", 1, 1, 5},
        {"ZEMOCREW Capt-Ann-140-180-300", "Ann", "Capt", 140, 180, 300},
        {"ZEMOCREW Capt-Ann-+35-0070-80kg", "Ann", "Capt", 35, 70, 80},
        {"ZEMOCREW Capt-Ann-35-70-80-99 more", "Ann", "Capt", 35, 70, 80},  // a sixth field changes nothing
        {"ZEMOCREW\tCapt-Ann-35-70-80", "Ann", "Capt", 35, 70, 80},
        {"ZEMOCREWCapt-Ann-35-70-80", "Ann", "Capt", 35, 70, 80},       // the key is the first 8 characters
        {"ZEMOCREW Capt-Bo-000035-70-80", "Bo", "Capt", 3, 70, 80},     // a field is its first 5 characters
        {"ZEMOCREW\v\fCapt-Ann-35-70-80\fmore", "Ann", "Capt", 35, 70, 80},  // \v and \f are blanks
        {word399.c_str(), "Ann", "Capt", 35, 70, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(Load(c.line), 1);
        ASSERT_EQ(crew->GetCrewCount(), 1);
        EXPECT_STREQ(crew->GetCrewName(0), c.name);
        EXPECT_STREQ(crew->GetCrewFunction(0), c.code);
        EXPECT_EQ(crew->GetCrewAge(0), c.age);
        EXPECT_EQ(crew->GetCrewPulse(0), c.pulse);
        EXPECT_EQ(crew->members[0].weight, c.weight);
        EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + c.weight);
        EXPECT_EQ(PublishedSeats(), 3.0);
        // Each case starts from an empty roster; without this the fifth line would find all four
        // seats taken. The name is read back from the roster because it may differ from the
        // line's, as with "O'Brien".
        ASSERT_EQ(crew->RemoveMember(crew->GetCrewName(0)), 1);
    }
    // Counts accepted lines, not members: the removals above do not lower it.
    EXPECT_EQ(crew->crewLinesLoaded, (int)(sizeof(cases) / sizeof(cases[0])));
}

TEST_F(CrewRecords, RefusedLinesLeaveNoTrace) {
    // Ann uses up the first-line reset and gives the refused lines a roster, a mass and a seat
    // count they could spoil.
    ASSERT_EQ(Load("ZEMOCREW Capt-Ann-35-70-80"), 1);
    std::string longWord = "ZEMOCREW Capt-Bo-35-70-80-" + std::string(400, 'x');
    // The prefix is 17 characters and its five fields are valid, so only the length can get this
    // word refused; one character less is accepted.
    std::string word400 = "ZEMOCREW Capt-Bo-35-70-80-" + std::string(400 - 17, 'x');
    ASSERT_EQ(word400.size(), 9u + 400u);
    // Accepted ranges are age 1 to 140, pulse 1 to 180 and weight 5 to 300; the numeric cases step
    // just outside them or leave a field empty.
    const char *cases[] = {
        "ZEMOCREW Capt-Bo-0-70-80",     // age 0
        "ZEMOCREW Capt-Bo-141-70-80",
        "ZEMOCREW Capt-Bo-12345-70-80",  // read as 12345
        "ZEMOCREW Capt-Bo-35-0-80",     // dead
        "ZEMOCREW Capt-Bo-35-181-80",
        "ZEMOCREW Capt-Bo-35-70-4",
        "ZEMOCREW Capt-Bo-35-70-301",
        "ZEMOCREW Capt-Bo-35-70-",      // weight reads as 0
        "ZEMOCREW Capt-Bo-35-70",       // no weight
        "ZEMOCREW Capt-Bo-35",
        "ZEMOCREW Capt-Bo",
        "ZEMOCREW Capt",
        "ZEMOCREW Capt--35-70-80",      // empty name
        "ZEMOCREW -",
        "ZEMOCREW",
        "ZEMOCREW   ",
        "ZEMOCRE Capt-Bo-35-70-80",
        "O2_TANK 55.00",
        "",
        longWord.c_str(),               // a word longer than 399 characters
        word400.c_str(),                // exactly 400
    };
    for (const char *line : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Load(line), 0);
        EXPECT_EQ(crew->GetCrewCount(), 1);
        // Slot 1 is where the next member would go: it must hold nothing of a line that was
        // refused halfway through its fields.
        EXPECT_EQ(crew->members[1].name[0], '\0');
        EXPECT_EQ(crew->members[1].age, 0);
        EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + 80.0);
        EXPECT_EQ(PublishedSeats(), 3.0);
    }
    EXPECT_EQ(crew->crewLinesLoaded, 1);
    EXPECT_EQ(crew->LoadCrewLine(nullptr), 0);
    EXPECT_EQ(Load("ZEMOCREW Capt-Cy-35-70-80"), 1);  // the rest of the block is still read
}

TEST_F(CrewRecords, FirstLineEmptiesTheRosterWhateverItHolds) {
    ASSERT_EQ(crew->AddMember("Old One", 30, 70, 70, ""), 1);
    ASSERT_EQ(crew->AddMember("Old Two", 30, 70, 80, ""), 1);
    // 70 + 80 on top of the test vessel's empty mass of 500.
    ASSERT_EQ(oapiGetEmptyMass(h), 650.0);
    // The reset publishes an aux count of 0 itself; an accepted line leaves it.
    CrewAirlock &rec = airlockTable[crew->airlockIndex];
    // A non-zero count makes the reset visible in rot.y, which would otherwise be 0 before and
    // after.
    ASSERT_EQ(rec.SetAuxCount(1000), 1);
    // Any first line triggers the reset, also one that is no crew line; the 0 says only that the
    // reader did not take it.
    ASSERT_EQ(Load("STATUS Landed Moon"), 0);
    EXPECT_EQ(crew->GetCrewCount(), 0);
    EXPECT_EQ(crew->crewMass, 0.0);
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS);
    EXPECT_EQ(PublishedSeats(), 4.0);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.y, 0.0);
    EXPECT_EQ(crew->crewLinesLoaded, 0);
    // Later lines only append.
    ASSERT_EQ(rec.SetAuxCount(1000), 1);
    ASSERT_EQ(Load("ZEMOCREW -A-30-70-70"), 1);
    EXPECT_EQ(FindPoint(h, "ZEmo")->rot.y, 1000.0);
    // A foreign line between two crew lines neither resets nor ends the block: A is still aboard
    // when B is added.
    ASSERT_EQ(Load("RPOS 0 0 0"), 0);
    ASSERT_EQ(Load("ZEMOCREW -B-30-70-80"), 1);
    EXPECT_EQ(crew->GetCrewCount(), 2);
    EXPECT_EQ(crew->crewMass, 150.0);
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + 150.0);
    EXPECT_EQ(PublishedSeats(), 2.0);
}

TEST_F(CrewRecords, LinesBeyondTheSeatsArePassedOn) {
    const char *lines[] = {"ZEMOCREW -A-30-70-70", "ZEMOCREW -B-30-70-70", "ZEMOCREW -C-30-70-70",
                           "ZEMOCREW -D-30-70-70"};
    double seatsAfter[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(Load(lines[i]), 1);
        EXPECT_EQ(PublishedSeats(), seatsAfter[i]);
    }
    // The fifth line is well formed; only the missing seat refuses it, and mass and roster stay at
    // four members of 70 kg.
    EXPECT_EQ(Load("ZEMOCREW -E-30-70-70"), 0);
    EXPECT_EQ(crew->GetCrewCount(), 4);
    EXPECT_EQ(oapiGetEmptyMass(h), TEST_EMPTY_MASS + 280.0);
}

// The value as written into buffers of every size that matters: cut like
// snprintf cuts (at most size - 1 characters and the terminator, nothing
// written beyond), the name at 39 characters, numbers of any sign and length.
TEST(CrewLineValue, WrittenWhole_OrCutByItsBuffer) {
    // The expected text is 53 characters in a buffer of 80, so the cuts seen here, the code to 7
    // characters and the name from 45 to 39, are the formatter's own and not the buffer's.
    const std::string longName(45, 'N'), longWant = "LongCod-" + std::string(39, 'N') + "-1-2-3";
    struct Case {
        const char *code, *name;
        int age, pulse, weight, size;
        const char *want;
    } cases[] = {
        {"Capt", "Ann Lee", 35, 70, 80, 64, "Capt-Ann_Lee-35-70-80"},
        {"Capt", "Ann Lee", 35, 70, 80, 22, "Capt-Ann_Lee-35-70-80"},  // exactly fits
        {"Capt", "Ann Lee", 35, 70, 80, 21, "Capt-Ann_Lee-35-70-8"},
        {"Capt", "Ann Lee", 35, 70, 80, 9, "Capt-Ann"},
        {"Capt", "Ann Lee", 35, 70, 80, 10, "Capt-Ann_"},  // the blank at the cut is a '_' too
        {"Capt", "Ann Lee", 35, 70, 80, 2, "C"},
        {"Capt", "Ann Lee", 35, 70, 80, 1, ""},
        {"", "Bo", 0, 0, 0, 64, "-Bo-0-0-0"},
        {"Ca p-x", "Bo", -7, INT_MIN, INT_MAX, 64, "Ca_p_x-Bo--7--2147483648-2147483647"},
        {"LongCode9", longName.c_str(), 1, 2, 3, 80, longWant.c_str()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + std::to_string(c.size));
        char buf[100];
        // The filler goes past the largest size passed, 80, so a write beyond the stated size
        // shows up as a changed '#'.
        memset(buf, '#', sizeof buf);
        FormatCrewValue(c.code, c.name, c.age, c.pulse, c.weight, buf, c.size);
        EXPECT_STREQ(buf, c.want);
        // Starts at the stated size, not at the terminator: bytes inside the size but behind the
        // text are not checked.
        for (int i = c.size; i < (int)sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << i;
    }
}

TEST(CrewRecordsNotReady, NothingIsReadOrWritten) {
    ASSERT_TRUE(StartCrewWorld());
    // This vessel gets Init and nothing more, unlike the ones from MakeReadyVessel.
    OBJHANDLE h = MakeVessel("Half");
    CrewManager &c = TestVessel(h)->crew;
    ASSERT_EQ(c.Init(h), 1);
    // A line a ready vessel accepts, so the refusal comes from the vessel's state and not from the
    // text.
    char line[] = "ZEMOCREW -A-30-70-70";
    EXPECT_EQ(c.LoadCrewLine(line), 0);
    // Still -1, the value before any line was seen: the refused call must not count as the first
    // line, which would have set it to 0.
    EXPECT_EQ(c.crewLinesLoaded, -1);
    EXPECT_EQ(c.crewCount, 0);
}

}  // namespace
