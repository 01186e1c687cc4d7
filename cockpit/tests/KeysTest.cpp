// The single-key commands: every key against its message, its consumed flag
// and the selection; the Shift/Ctrl rule and the refusals during sleep.
#include <string.h>

#include "cockpit/tests/CockpitFixture.h"

namespace cockpit_test {
namespace {

// Feeds key codes to the vessel's buffered key handler and compares its return value, the message
// buffer and the vessel's fields with what each key should leave. The fixture starts from an
// inflated shelter, no modifier held and a planted message with its timer at zero, so an untouched
// message can be told from a written one. Message, timer, selection and key state persist between
// presses on the same ship, so tests with several passes set them again before each. Two tests
// take other routes: one goes through the simulator's own keyboard call, the other uses a shelter
// made with MakeShelter(false).
const DWORD K1 = 0x02, K2 = 0x03, K5 = 0x06, KE = 0x12, KS = 0x1F, KM = 0x32;
const char *const kUnchanged = "earlier message";
const char *const kSleep = "Error, cryogenic in function, you are supposed to sleep";

class CockpitKeys : public ShelterTest {
protected:
    // The base set-up comes first because the later steps use the ship. Inflating matters since
    // key 5 is refused below full inflation, and the message is planted last so that nothing in
    // the set-up overwrites it.
    void SetUp() override {
        ShelterTest::SetUp();
        Inflate();
        memset(kstate, 0, sizeof kstate);
        MarkMessage();
    }
    // A known message with the timer run out, to see whether a key wrote one.
    void MarkMessage() {
        snprintf(ship->message, sizeof ship->message, "%s", kUnchanged);
        // The text alone would not show a key that wrote the same words again; zero can't be
        // confused with the 5.0 that Wrote() looks for.
        ship->messageTimer = 0;
    }
    // The order of the calls fixes the slots: Ann 0, Bob 1, Cy 2. Cy's pulse of 5 counts as dead,
    // so this roster gives three aboard but two alive. Bob's empty function covers messages with
    // that field blank.
    void ThreeAboard() {
        AddCrew("Ann", 30, 70, "Capt");
        AddCrew("Bob", 40, 70, "");
        AddCrew("Cy", 50, 5, "Doc");
    }
    // Sends a key-down with the fixture's kstate, so a test sets modifiers there beforehand. The
    // result is 1 when the key was consumed and 0 when it is left to the simulator.
    int Press(DWORD key) { return ship->clbkConsumeBufferedKey(key, true, kstate); }
    std::string Message() { return ship->message; }
    // true when the key wrote a message (the timer restarts at 5 s).
    bool Wrote() { return ship->messageTimer == 5.0; }

    char kstate[256];
};

// The key 1 and key 2 messages differ in spacing: two spaces follow the slot number for key 1, one
// for key 2. An empty function still leaves the space before the name, so Selected(1, false, "",
// "Bob", 40) has two spaces between the 1 and the quoted name.
std::string Selected(int slot, bool next, const char *function, const char *name, int age) {
    char buf[256];
    snprintf(buf, sizeof buf,
             "Slot %i%s%s \"%s\" aged %i Selected for EVA or Transfer, please press \"E\" to EVA",
             slot, next ? "  " : " ", function, name, age);
    return buf;
}

TEST_F(CockpitKeys, SelectionStopsAtBothEnds) {
    ThreeAboard();
    struct {
        DWORD key;
        int slotBefore, slotAfter;
        std::string text;
    } cases[] = {
        // Key 1 walks up to the last member and stays there; key 2 down to 0.
        {K1, 0, 1, Selected(1, true, "", "Bob", 40)},
        {K1, 1, 2, Selected(2, true, "Doc", "Cy", 50)},
        {K1, 2, 2, Selected(2, true, "Doc", "Cy", 50)},
        {K2, 2, 1, Selected(1, false, "", "Bob", 40)},
        {K2, 1, 0, Selected(0, false, "Capt", "Ann", 30)},
        {K2, 0, 0, Selected(0, false, "Capt", "Ann", 30)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        MarkMessage();
        // Setting the start slot for each row keeps the rows independent, so one failure doesn't
        // shift the ones after it.
        ship->selectedSlot = c.slotBefore;
        EXPECT_EQ(Press(c.key), 1);
        EXPECT_EQ(ship->selectedSlot, c.slotAfter);
        EXPECT_EQ(Message(), c.text);
        EXPECT_TRUE(Wrote());
    }
}

TEST_F(CockpitKeys, EmptyShelter) {
    struct {
        DWORD key;
        int consumed;
        const char *text;
    } cases[] = {
        {K1, 1, "Sorry no one aboard unable to select"},
        {K2, 1, "Sorry no one aboard unable to select"},
        {K5, 0, kUnchanged},  // nothing to put to sleep
        {KE, 1, "Error, no one on board, unable to EVA"},
        {KS, 1, "0 souls aboard ship KOBA1, 4 seats available"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        MarkMessage();
        EXPECT_EQ(Press(c.key), c.consumed);
        EXPECT_EQ(Message(), c.text);
        EXPECT_EQ(ship->selectedSlot, 0);
    }
    EXPECT_EQ(ship->cryoActive, 0);
}

TEST_F(CockpitKeys, SeatSummary) {
    AddCrew("Ann", 30, 70, "Capt");
    EXPECT_EQ(Press(KS), 1);
    EXPECT_EQ(Message(), "1 souls aboard ship KOBA1, 3 seats available");
    // A pulse of 0 still takes one of the four seats, which is why the last summary reads 4 and 0.
    AddCrew("Bob", 40, 0, "");  // the dead keep their seat
    AddCrew("Cy", 50, 70, "Doc");
    AddCrew("Di", 60, 70, "Sci");
    EXPECT_EQ(Press(KS), 1);
    EXPECT_EQ(Message(), "4 souls aboard ship KOBA1, 0 seats available");
}

TEST_F(CockpitKeys, CryogenicProgramStarts) {
    ThreeAboard();
    // Starts from a mode other than RCS_NONE, so the switch made by key 5 is visible.
    ship->SetAttitudeMode(RCS_ROT);
    EXPECT_EQ(Press(K5), 1);
    EXPECT_EQ(Message(), "Cryogenic in function,Have a nice sleep");
    EXPECT_EQ(ship->cryoActive, 1);
    EXPECT_EQ(ship->GetAttitudeMode(), RCS_NONE);
    EXPECT_EQ(ship->crewManager.doorState, 0);
    // Pressing it again repeats the whole sequence.
    MarkMessage();
    // The first press left the door closed; opening it again lets the second press be seen closing
    // it.
    ship->crewManager.SetDoorState(1);
    EXPECT_EQ(Press(K5), 1);
    EXPECT_EQ(Message(), "Cryogenic in function,Have a nice sleep");
    EXPECT_EQ(ship->crewManager.doorState, 0);
}

// Mended: the program cannot start while the shelter still inflates, and a
// wreck has none: key 5 says so and leaves the door, the attitude control,
// the lights and the cryogenic state as they were.
TEST_F(CockpitKeys, CryogenicProgramRefusedWhileInflatingOrDestroyed) {
    ThreeAboard();
    // The 0.999 row guards the boundary: the HUD percentage already rounds to 100 there, yet the
    // program must stay refused. The destroyed row is fully inflated at 2.0, so only the wreck can
    // cause its refusal.
    struct Case {
        const char *why;
        double inflateLevel;
        int destroyed;
        const char *message;
    } cases[] = {
        {"inflating", 0.5, 0, "Error, KOBA still inflating, cryogenic program unavailable"},
        {"just below full inflation", 0.999, 0, "Error, KOBA still inflating, cryogenic program unavailable"},
        {"destroyed", 2.0, 1, "Error, KOBA destroyed, cryogenic program unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ship->inflateLevel = c.inflateLevel;
        ship->destroyed = c.destroyed;
        ship->crewManager.SetDoorState(1);
        ship->SetAttitudeMode(RCS_ROT);
        MarkMessage();
        std::vector<bool> lights;
        // Slots 1 to 4 are saved before the press and compared afterwards at index slot - 1.
        for (int slot = 1; slot <= 4; ++slot) lights.push_back(ship->beacons.specs[slot].active);
        EXPECT_EQ(Press(K5), 1);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(ship->cryoActive, 0);
        EXPECT_EQ(ship->crewManager.doorState, 1);
        EXPECT_EQ(ship->GetAttitudeMode(), RCS_ROT);
        for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(ship->beacons.specs[slot].active, lights[slot - 1]) << slot;
    }
}

TEST_F(CockpitKeys, AddCrewKeyStartsTheDialogUnconsumed) {
    // A half-finished dialog, at step 4 with a name typed, proves that the key restarts it at step
    // 1 with an empty name.
    snprintf(ship->addCrewInput.addCrewName, sizeof ship->addCrewInput.addCrewName, "Half");
    ship->addCrewInput.addCrewStep = 4;
    EXPECT_EQ(Press(KM), 0);
    EXPECT_EQ(ship->addCrewInput.addCrewStep, 1);
    EXPECT_STREQ(ship->addCrewInput.addCrewName, "");
    EXPECT_EQ(Message(), kUnchanged);
}

TEST_F(CockpitKeys, ReleasedAndUnknownKeysAreNotConsumed) {
    ThreeAboard();
    for (DWORD key : {K1, K2, K5, KE, KS, KM}) {
        EXPECT_EQ(ship->clbkConsumeBufferedKey(key, false, kstate), 0) << key;
    }
    // 0x47 and 0x52 are refused with a message during cryogenic sleep; with the crew awake they
    // must pass through untouched.
    for (DWORD key : {0x01u, 0x04u, 0x10u, 0x1Eu, 0x47u, 0x52u, 0x53u, 0xC8u}) {
        EXPECT_EQ(Press(key), 0) << key;
    }
    EXPECT_EQ(Message(), kUnchanged);
    EXPECT_EQ(ship->selectedSlot, 0);
    EXPECT_EQ(ship->cryoActive, 0);
    EXPECT_EQ(ship->addCrewInput.addCrewStep, 0);
    EXPECT_EQ(ship->crewAboard, 3);
}

TEST_F(CockpitKeys, ShiftOrCtrlLeavesCommandsToTheSimulator) {
    ThreeAboard();
    // The middle slot of three, so a wrongly accepted key 1 or key 2 would each move the selection
    // visibly.
    ship->selectedSlot = 1;
    for (int modifier : {0x2A, 0x36, 0x1D, 0x9D}) {
        memset(kstate, 0, sizeof kstate);
        kstate[modifier] = (char)0x80;
        for (DWORD key : {K1, K2, K5, KE, KM}) {
            SCOPED_TRACE(testing::Message() << "modifier " << modifier << " key " << key);
            EXPECT_EQ(Press(key), 0);
            EXPECT_EQ(Message(), kUnchanged);
            EXPECT_EQ(ship->selectedSlot, 1);
            EXPECT_EQ(ship->cryoActive, 0);
            EXPECT_EQ(ship->addCrewInput.addCrewStep, 0);
            EXPECT_EQ(ship->crewAboard, 3);
        }
        // S still answers.
        EXPECT_EQ(Press(KS), 1);
        EXPECT_EQ(Message(), "3 souls aboard ship KOBA1, 1 seats available");
        // S has just replaced the planted text, which the next modifier's pass expects to find
        // again.
        MarkMessage();
    }
    // Only bit 0x80 means held; another modifier key or bit is not a modifier.
    memset(kstate, 0x7F, sizeof kstate);
    kstate[0x38] = (char)0x80;  // Alt
    EXPECT_EQ(Press(K1), 1);
    EXPECT_EQ(ship->selectedSlot, 2);
}

TEST_F(CockpitKeys, SleepingCrewIsRefused) {
    ThreeAboard();
    ASSERT_EQ(Press(K5), 1);
    ASSERT_EQ(ship->cryoActive, 1);
    ship->selectedSlot = 1;
    std::vector<DWORD> blocked = {K1, K2, KE};
    // Adds the twelve codes 0x47 to 0x52 to keys 1, 2 and E.
    for (DWORD k = 0x47; k <= 0x52; ++k) blocked.push_back(k);
    for (bool shift : {false, true}) {
        memset(kstate, 0, sizeof kstate);
        // Awake, Shift makes keys 1, 2 and E return 0; asleep, the refusal takes precedence, so
        // they return 1 and write the sleep message with or without it.
        if (shift) kstate[0x2A] = (char)0x80;
        for (DWORD key : blocked) {
            SCOPED_TRACE(testing::Message() << "key " << key << " shift " << shift);
            MarkMessage();
            EXPECT_EQ(Press(key), 1);
            EXPECT_EQ(Message(), kSleep);
            EXPECT_TRUE(Wrote());
            EXPECT_EQ(ship->selectedSlot, 1);
            EXPECT_EQ(ship->crewAboard, 3);
        }
    }
    // 5, S and M still work.
    memset(kstate, 0, sizeof kstate);
    MarkMessage();
    EXPECT_EQ(Press(K5), 1);
    EXPECT_EQ(Message(), "Cryogenic in function,Have a nice sleep");
    EXPECT_EQ(Press(KS), 1);
    EXPECT_EQ(Message(), "3 souls aboard ship KOBA1, 1 seats available");
    EXPECT_EQ(Press(KM), 0);
    EXPECT_EQ(ship->addCrewInput.addCrewStep, 1);
}

TEST_F(CockpitKeys, EvaOfTheSelectedMember) {
    ThreeAboard();
    ship->selectedSlot = 1;
    EXPECT_EQ(Press(KE), 1);
    EXPECT_EQ(Message(), "EVA OK - Bob left the ship");
    EXPECT_EQ(ship->selectedSlot, 0);
    // Recounted at once: Cy (pulse 5) moved into Bob's slot.
    EXPECT_EQ(ship->crewAboard, 2);
    // Only Ann remains alive: Bob has left and Cy counts as dead.
    EXPECT_EQ(ship->crewAlive, 1);
    EXPECT_STREQ(ship->crewManager.GetCrewName(1), "Cy");
}

TEST_F(CockpitKeys, EvaRefusalsKeepTheSelection) {
    ThreeAboard();
    // Closing the door is enough for the first answer, as cryoActive is not set here. Slot 5 lies
    // beyond the roster's last slot, 2. Neither refusal resets the selection to 0 as a successful
    // EVA does.
    struct {
        const char *what;
        int slot;
        int door;
        const char *text;
    } cases[] = {
        {"door closed", 2, 0, "Error, cryogenic program in function,, unable to EVA"},
        // A selection past the roster names nobody.
        {"stale selection", 5, 1, "Error, no crew by this name in ship"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MarkMessage();
        ship->selectedSlot = c.slot;
        ship->crewManager.SetDoorState(c.door);
        // Stale counts: the key recounts whatever the result.
        ship->crewAboard = 0;
        ship->crewAlive = 0;
        EXPECT_EQ(Press(KE), 1);
        EXPECT_EQ(Message(), c.text);
        EXPECT_EQ(ship->selectedSlot, c.slot);
        EXPECT_EQ(ship->crewAboard, 3);
        EXPECT_EQ(ship->crewAlive, 2);  // Cy's pulse of 5 counts as dead
    }
}

TEST_F(CockpitKeys, ThroughTheWorldsKeyboard) {
    ThreeAboard();
    EXPECT_EQ(sim::PressKey(handle, K1), 1);
    EXPECT_EQ(ship->selectedSlot, 1);
    // With either flag set, keys 1 and 2 come back unconsumed and the selection stays at 1, while
    // S below answers even with both.
    EXPECT_EQ(sim::PressKey(handle, K1, true, false), 0);
    EXPECT_EQ(sim::PressKey(handle, K2, false, true), 0);
    EXPECT_EQ(ship->selectedSlot, 1);
    EXPECT_EQ(sim::PressKey(handle, KS, true, true), 1);
    EXPECT_EQ(Message(), "3 souls aboard ship KOBA1, 1 seats available");
}

class CockpitKeysNoCrewSystem : public ShelterTest {
protected:
    // Replaces the base set-up without calling it, so the shelter is made here with false instead.
    // Inflation and the key-state array are left to the test.
    void SetUp() override { MakeShelter(false); }
};

// Only E reports the install error; 1 and S answer just as they do for an empty shelter.
TEST_F(CockpitKeysNoCrewSystem, EvaReportsTheInstallAndSelectionFindsNobody) {
    Inflate();
    char kstate[256] = {0};
    EXPECT_EQ(ship->clbkConsumeBufferedKey(KE, true, kstate), 1);
    EXPECT_STREQ(ship->message, "Misc error with ZEMO install it again");
    EXPECT_EQ(ship->clbkConsumeBufferedKey(K1, true, kstate), 1);
    EXPECT_STREQ(ship->message, "Sorry no one aboard unable to select");
    EXPECT_EQ(ship->clbkConsumeBufferedKey(KS, true, kstate), 1);
    EXPECT_STREQ(ship->message, "0 souls aboard ship KOBA1, 4 seats available");
}

}  // namespace
}  // namespace cockpit_test
