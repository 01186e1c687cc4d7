// The crew recount and the add-crew dialog with its three input boxes.
#include <string.h>

#include "cockpit/tests/CockpitFixture.h"

namespace cockpit_test {
namespace {

// Titles in the order the boxes open. They are compared as whole strings, so a change of wording
// in the dialog has to be made here as well.
const char *const kNameTitle = "Enter new crew's name (or escape)";
const char *const kAgeTitle = "Enter crew's age";
const char *const kFunctionTitle = "Enter function (Capt,Sec,Vip,Sci,Doc,Tech,Crew,Pax)";

using CockpitRecount = ShelterTest;

// crewAboard counts roster entries whatever their pulse, crewAlive only those above the limit:
// pulses 70, 5 and 0 give three aboard and one alive.
TEST_F(CockpitRecount, CountsEverybodyAndTheLiving) {
    ship->RecountCrew();
    EXPECT_EQ(ship->crewAboard, 0);
    EXPECT_EQ(ship->crewAlive, 0);
    // Pulse 5 or less is dead; 6 is alive.
    ASSERT_EQ(ship->crewManager.AddMember("Ann", 30, 70, 70, "Capt"), 1);
    ASSERT_EQ(ship->crewManager.AddMember("Bob", 30, 5, 70, ""), 1);
    ASSERT_EQ(ship->crewManager.AddMember("Cy", 30, 0, 70, ""), 1);
    ship->RecountCrew();
    EXPECT_EQ(ship->crewAboard, 3);
    EXPECT_EQ(ship->crewAlive, 1);
    // Slot 1 is Bob, the second one added. Raising his pulse from 5 to 6 crosses the limit, so the
    // living go from one to two while the number aboard stays at three.
    ASSERT_EQ(ship->crewManager.SetCrewPulse(1, 6), 1);
    ship->RecountCrew();
    EXPECT_EQ(ship->crewAboard, 3);
    EXPECT_EQ(ship->crewAlive, 2);
}

class CockpitRecountNoCrewSystem : public ShelterTest {
protected:
    // Replaces the base SetUp instead of extending it: calling that one too would build a shelter
    // with the add-on installed.
    void SetUp() override { MakeShelter(false); }
};

TEST_F(CockpitRecountNoCrewSystem, GivesNobody) {
    // Stale values on purpose: zeros afterwards prove that the recount writes both counters even
    // without a crew system, rather than returning early and leaving them.
    ship->crewAboard = 7;
    ship->crewAlive = 7;
    ship->RecountCrew();
    EXPECT_EQ(ship->crewAboard, 0);
    EXPECT_EQ(ship->crewAlive, 0);
}

// The dialog is a small state machine in addCrewStep. At 1, 3 and 5 the next AddCrewDialog(0)
// opens a box and moves on to 2, 4 or 6, where it waits; an accepted answer moves it to 3, 5 or 7.
// At 7 the next call tries to add the member and returns to 0, which is idle.
class CockpitDialog : public ShelterTest {
protected:
    // A reference to the ship's own input state, so tests can both read the dialog's progress and
    // force it into a chosen step.
    AddCrewInput &in() { return ship->addCrewInput; }
    // Advances one step as the simulation step does and expects the box.
    void ExpectBoxOpens(int stepAfter, const char *title) {
        ship->AddCrewDialog(0);
        EXPECT_EQ(in().addCrewStep, stepAfter);
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the title from
        // being read when no box is open.
        ASSERT_TRUE(sim::InputBoxOpen());
        EXPECT_EQ(sim::InputBoxTitle(), title);
    }
    // One complete pass from restart to idle. It checks the steps but not the outcome, so it also
    // serves a full roster; callers check the message and the roster. The answers must be 2 to 38
    // characters long or the box refuses them.
    void RunDialog(const char *name, const char *age, const char *function) {
        ship->AddCrewDialog(1);
        ExpectBoxOpens(2, kNameTitle);
        ASSERT_EQ(sim::AnswerInputBox(name), 1);
        ExpectBoxOpens(4, kAgeTitle);
        ASSERT_EQ(sim::AnswerInputBox(age), 1);
        ExpectBoxOpens(6, kFunctionTitle);
        ASSERT_EQ(sim::AnswerInputBox(function), 1);
        EXPECT_EQ(in().addCrewStep, 7);
        // The last answer only stores the function text. It takes this further call to act on the
        // three texts.
        ship->AddCrewDialog(0);
        EXPECT_EQ(in().addCrewStep, 0);
    }
};

TEST_F(CockpitDialog, ThreeBoxesAddAMember) {
    ship->AddCrewDialog(1);
    EXPECT_EQ(in().addCrewStep, 1);
    EXPECT_FALSE(sim::InputBoxOpen());  // the box waits for the next step
    ExpectBoxOpens(2, kNameTitle);
    EXPECT_EQ(sim::AnswerInputBox("John Doe"), 1);
    EXPECT_EQ(in().addCrewStep, 3);
    EXPECT_STREQ(in().addCrewName, "John Doe");
    ExpectBoxOpens(4, kAgeTitle);
    EXPECT_EQ(sim::AnswerInputBox("42 years"), 1);
    EXPECT_EQ(in().addCrewStep, 5);
    // The field keeps the raw text; the number 42 appears only once the member is added.
    EXPECT_STREQ(in().addCrewAge, "42 years");
    ExpectBoxOpens(6, kFunctionTitle);
    EXPECT_EQ(sim::AnswerInputBox("Doc"), 1);
    EXPECT_EQ(in().addCrewStep, 7);
    EXPECT_STREQ(in().addCrewFunction, "Doc");
    ship->AddCrewDialog(0);
    EXPECT_EQ(in().addCrewStep, 0);
    EXPECT_FALSE(sim::InputBoxOpen());

    EXPECT_STREQ(ship->message, "Crew \"John Doe\" aged 42 added to KOBA");
    // No simulation step runs in this test, so the timer is read just as the dialog set it.
    EXPECT_EQ(ship->messageTimer, 5.0);
    ASSERT_EQ(ship->crewManager.GetCrewCount(), 1);
    EXPECT_STREQ(ship->crewManager.GetCrewName(0), "John Doe");
    EXPECT_EQ(ship->crewManager.GetCrewAge(0), 42);
    // The boxes ask for neither pulse nor weight; the dialog supplies 70 for both. That pulse is
    // above the limit of 5, so the newcomer counts as living.
    EXPECT_EQ(ship->crewManager.GetCrewPulse(0), 70);
    EXPECT_STREQ(ship->crewManager.GetCrewFunction(0), "Doc");
    EXPECT_EQ(ship->crewManager.members[0].weight, 70.0);
    // Recounted: the new member breathes.
    EXPECT_EQ(ship->crewAboard, 1);
    EXPECT_EQ(ship->crewAlive, 1);
}

// The message names the member as the roster keeps them: 25 characters,
// letters, digits and blanks, so that it matches every later message.
TEST_F(CockpitDialog, MessageNamesTheMemberAsTheRosterKeepsThem) {
    // 29 characters, which the box accepts. The apostrophe and the hyphen become blanks, and the
    // cut after 25 characters leaves only the "M" of "Maria".
    RunDialog("O'Brien-Smith Alexandra Maria", "42", "Doc");
    EXPECT_STREQ(ship->crewManager.GetCrewName(0), "O Brien Smith Alexandra M");
    EXPECT_STREQ(ship->message, "Crew \"O Brien Smith Alexandra M\" aged 42 added to KOBA");
}

TEST_F(CockpitDialog, AgeAsTypedHeldWithinFiveToHundred) {
    struct {
        const char *typed;
        int age;
    } cases[] = {{"03", 5}, {"-7", 5}, {"abc", 5}, {"150", 100}, {"  42", 42}, {"99", 99},
                 {" 0", 5}};
    // The slot the next member will take. Seven cases against four seats mean that the roster is
    // emptied once, before the fifth case.
    int slot = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Four seats: empty the roster before it fills.
        if (slot == 4) {
            while (ship->crewManager.GetCrewCount() > 0)
                ASSERT_EQ(ship->crewManager.RemoveMember(ship->crewManager.GetCrewName(0)), 1);
            slot = 0;
        }
        RunDialog("Al", c.typed, "Sci");
        // Stops here if the member was not added, since the age below would then be read from a
        // slot nobody occupies.
        ASSERT_EQ(ship->crewManager.GetCrewCount(), slot + 1);
        EXPECT_EQ(ship->crewManager.GetCrewAge(slot), c.age);
        char want[256];
        snprintf(want, sizeof want, "Crew \"Al\" aged %i added to KOBA", c.age);
        EXPECT_STREQ(ship->message, want);
        ++slot;
    }
}

TEST_F(CockpitDialog, SingleDigitAgeIsTooShortForTheBox) {
    // Every answer needs two characters: "3" is refused, "03" taken.
    ship->AddCrewDialog(1);
    ExpectBoxOpens(2, kNameTitle);
    ASSERT_EQ(sim::AnswerInputBox("Al"), 1);
    ExpectBoxOpens(4, kAgeTitle);
    EXPECT_EQ(sim::AnswerInputBox("3"), 0);
    // A refusal leaves the step at 4, so the same box can be answered again without another
    // AddCrewDialog call.
    EXPECT_EQ(in().addCrewStep, 4);
    EXPECT_EQ(sim::AnswerInputBox("03"), 1);
    EXPECT_EQ(in().addCrewStep, 5);
}

// A lack of seats is not reported when the dialog starts: all three boxes are still answered, and
// the refusal comes with the final step, which returns to idle as usual.
TEST_F(CockpitDialog, FullRosterRunsToTheEndAndSaysSo) {
    for (const char *name : {"Ann", "Bob", "Cy", "Di"})
        ASSERT_EQ(ship->crewManager.AddMember(name, 30, 70, 70, ""), 1);
    ship->RecountCrew();
    RunDialog("Eve", "33", "Pax");
    EXPECT_STREQ(ship->message, "ERROR: Crew not added (vessel full?)");
    EXPECT_EQ(ship->crewManager.GetCrewCount(), 4);
    EXPECT_EQ(ship->crewAboard, 4);
}

TEST_F(CockpitDialog, WaitingStepsDoNothing) {
    // The steps are set by hand with no box open, which shows that the step number alone decides.
    // Otherwise a waiting dialog would open another box at each simulation step.
    for (char step : {0, 2, 4, 6}) {
        SCOPED_TRACE((int)step);
        in().addCrewStep = step;
        ship->AddCrewDialog(0);
        EXPECT_EQ(in().addCrewStep, step);
        EXPECT_FALSE(sim::InputBoxOpen());
    }
    EXPECT_EQ(ship->crewManager.GetCrewCount(), 0);
}

TEST_F(CockpitDialog, RestartClearsWhatWasTyped) {
    ship->AddCrewDialog(1);
    ExpectBoxOpens(2, kNameTitle);
    ASSERT_EQ(sim::AnswerInputBox("Bob"), 1);
    ExpectBoxOpens(4, kAgeTitle);
    // The M key while the age box waits.
    ship->AddCrewDialog(1);
    // The restart goes back from step 4 to 1 and drops the accepted "Bob", so nothing from the
    // abandoned entry can end up in the next member.
    EXPECT_EQ(in().addCrewStep, 1);
    EXPECT_STREQ(in().addCrewName, "");
    EXPECT_STREQ(in().addCrewAge, "");
    EXPECT_STREQ(in().addCrewFunction, "");
    // The old age box is dismissed first. Its escape must not disturb the restarted dialog, whose
    // next advance still opens the name box.
    ASSERT_TRUE(sim::EscapeInputBox());
    ExpectBoxOpens(2, kNameTitle);
}

TEST_F(CockpitDialog, AnswerLengthsAndSteps) {
    // Lengths on both sides of the two limits: 1 is refused and 2 taken, 38 taken and 39 refused.
    const std::string len1(1, 'a'), len2(2, 'b'), len38(38, 'c'), len39(39, 'd');
    struct {
        char step;
        const std::string *text;
        bool accepted;
        char stepAfter;
        char *field;  // where an accepted text goes, null when nowhere
    } cases[] = {
        {2, &len1, false, 2, nullptr},
        {2, &len39, false, 2, nullptr},
        {2, &len2, true, 3, in().addCrewName},
        {2, &len38, true, 3, in().addCrewName},
        {4, &len38, true, 5, in().addCrewAge},
        {6, &len2, true, 7, in().addCrewFunction},
        {4, &len1, false, 4, nullptr},
        {6, &len39, false, 6, nullptr},
        // A box answered outside its waiting step: taken, nothing changes.
        {0, &len2, true, 0, nullptr},
        {3, &len2, true, 3, nullptr},
        {7, &len38, true, 7, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << (int)c.step << " length " << c.text->size());
        // Clears what the previous case stored. The field pointers in the table stay valid because
        // they point into this same structure, which is wiped in place.
        memset(&in(), 0, sizeof in());
        in().addCrewStep = c.step;
        // The callback takes a writable char pointer, so it gets a terminated copy instead of the
        // shared constant string.
        std::vector<char> text(c.text->begin(), c.text->end());
        text.push_back('\0');
        EXPECT_EQ(AddCrewInputClbk(nullptr, text.data(), &in()), c.accepted);
        EXPECT_EQ(in().addCrewStep, c.stepAfter);
        for (char *field : {in().addCrewName, in().addCrewAge, in().addCrewFunction}) {
            // Compares addresses, not texts: the field named by the case must hold the answer and
            // the others must be empty. With a null field, that means all three.
            EXPECT_STREQ(field, field == c.field ? c.text->c_str() : "");
        }
    }
    in().addCrewStep = 2;
    // A null text is refused like one that is too short, and the dialog keeps waiting.
    EXPECT_FALSE(AddCrewInputClbk(nullptr, nullptr, &in()));
    EXPECT_EQ(in().addCrewStep, 2);
}

TEST_F(CockpitDialog, DrivenByKeyAndSimulationSteps) {
    // Key M, then one box a step, answered between the steps.
    EXPECT_EQ(sim::PressKey(handle, 0x32), 0);
    EXPECT_FALSE(sim::InputBoxOpen());
    const char *titles[3] = {kNameTitle, kAgeTitle, kFunctionTitle};
    const char *answers[3] = {"Ann Lee", "37", "Capt"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i]);
        sim::Step(1);
        ASSERT_TRUE(sim::InputBoxOpen());
        EXPECT_EQ(sim::InputBoxTitle(), titles[i]);
        EXPECT_EQ(sim::InputBoxVessel(), handle);
        EXPECT_EQ(sim::AnswerInputBox(answers[i]), 1);
        // A waiting step does not reopen the box.
        EXPECT_FALSE(sim::InputBoxOpen());
    }
    // The fourth step opens no box; it adds the member from the three stored answers.
    sim::Step(1);
    EXPECT_FALSE(sim::InputBoxOpen());
    EXPECT_STREQ(ship->message, "Crew \"Ann Lee\" aged 37 added to KOBA");
    ASSERT_EQ(ship->crewManager.GetCrewCount(), 1);
    EXPECT_STREQ(ship->crewManager.GetCrewFunction(0), "Capt");
    EXPECT_EQ(ship->crewAboard, 1);
    EXPECT_EQ(ship->crewAlive, 1);
}

TEST_F(CockpitDialog, RefusedNameKeepsTheBoxWaiting) {
    ship->AddCrewDialog(1);
    ExpectBoxOpens(2, kNameTitle);
    EXPECT_EQ(sim::AnswerInputBox("J"), 0);
    EXPECT_EQ(in().addCrewStep, 2);
    // A step taken after the refusal neither advances the dialog nor closes the box, which still
    // accepts "Jo" afterwards.
    ship->AddCrewDialog(0);
    EXPECT_EQ(in().addCrewStep, 2);
    EXPECT_EQ(sim::AnswerInputBox("Jo"), 1);
    EXPECT_EQ(in().addCrewStep, 3);
}

}  // namespace
}  // namespace cockpit_test
