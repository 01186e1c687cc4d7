// The story of a run, told from views of the world: crew coming and going,
// deaths, warnings, sleep, destruction and why, the HUD's pages and
// messages, and the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/Story.h"

namespace {

// Tells small made-up runs to a Story and compares the lines it answers with. Person makes a crew
// record, Shelter puts records into a view of one shelter, and Step gathers shelters into the view
// of one moment. Observe compares each view with what the same Story saw before, so the order of
// the calls matters and each separate run needs its own Story; the first view sets the start.
// Summary tells how things stand after the last view, while Page, Message and HeatingWarning read
// HUD lines without a Story.
CrewRecord Person(const std::string &name, int pulse = 70, const std::string &code = "Capt") {
    CrewRecord c;
    c.code = code;
    c.name = name;
    c.age = 40;
    c.pulse = pulse;
    c.weight = 70;
    return c;
}

// A shelter on the ground, up, awake, with the crew given.
ShelterView Shelter(const std::string &name, std::vector<CrewRecord> crew, double o2 = 100) {
    ShelterView v;
    v.vessel = name;
    v.state.known = true;
    v.state.o2Level = o2;
    v.state.inflateLevel = 2;
    v.state.crew = crew;
    v.state.aboard = (int)crew.size();
    // Adds 1 for each record that counts as alive, so the totals always fit the crew list a test
    // passes in; a test that changes state.crew afterwards leaves aboard and alive as they were.
    for (const CrewRecord &c : crew) v.state.alive += c.alive();
    v.groundContact = true;
    return v;
}

// Fills in the shelters and nothing else; a test adds the created and deleted names or the HUD
// itself where it needs them.
StepView Step(std::vector<ShelterView> shelters) {
    StepView s;
    s.shelters = shelters;
    return s;
}

// Joins kind and rest with a blank, so "page" and "K status" compare as "page K status". Nothing
// else of a StoryLine is checked through it.
std::vector<std::string> Lines(const std::vector<StoryLine> &story) {
    std::vector<std::string> out;
    for (const StoryLine &l : story) out.push_back(l.kind + " " + l.rest);
    return out;
}

using Texts = std::vector<std::string>;

// Closes the status page of a shelter that is awake. A message is the line after it, so a page
// that ends with this line has no message.
const std::string kHelp = "(help: E=EVA, 1/2=select S=info M=Add crew)";

}  // namespace

TEST(ToolsStory, PagesMessagesAndTheHeatingWarningFromTheHud) {
    struct Case {
        Texts hud;
        const char *page, *message, *heating;
    };
    // A sleeping shelter shows "CRYOGENIC IN FUNCTION!" in the place of the help line, and the
    // message follows that instead. The heating line is there only at times and moves the lines
    // below it down by one, yet page and message must come out the same. From "98.12C\xB0" just
    // the number is taken, without its unit.
    const Case cases[] = {
        {{"AIRLOCK CAMERA", "0 crews aboard", "KOBA INFLATING PLEASE WAIT 40%"}, "inflating", "", ""},
        {{"AIRLOCK CAMERA", "0 crews aboard", "INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)"}, "ingress", "", ""},
        {{"AIRLOCK CAMERA", "1 crews aboard", "Oxygen tank level: 100.00%", "17 days O2 remaining (1 crews aboard)",
          kHelp, "Crew \"Ann\" aged 42 added to KOBA"},
         "status", "Crew \"Ann\" aged 42 added to KOBA", ""},
        {{"AIRLOCK CAMERA", "2 crews aboard", "Reentry temperature warning: 98.12C\xB0", "Oxygen tank level: 99.00%",
          "x", "CRYOGENIC IN FUNCTION!", "Cryogenic in function,Have a nice sleep"},
         "status", "Cryogenic in function,Have a nice sleep", "98.12"},
        {{"AIRLOCK CAMERA", "1 crews aboard", "Oxygen tank level: 100.00%", "x", kHelp}, "status", "", ""},
        {{"   DESTROYED !!!!   "}, "destroyed", "", ""},
        // The inflating page and the wreck's banner show a message too.
        {{"AIRLOCK CAMERA", "1 crews aboard", "KOBA INFLATING PLEASE WAIT 40%",
          "Error, KOBA still inflating, cryogenic program unavailable"},
         "inflating", "Error, KOBA still inflating, cryogenic program unavailable", ""},
        {{"   DESTROYED !!!!   ", "Destroyed by temperature"}, "destroyed", "Destroyed by temperature", ""},
        {{"something else"}, "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Story::Page(c.hud), c.page) << c.hud.back();
        EXPECT_EQ(Story::Message(c.hud), c.message) << c.hud.back();
        EXPECT_EQ(Story::HeatingWarning(c.hud), c.heating) << c.hud.back();
    }
}

TEST(ToolsStory, CrewWalkInAreAddedLeaveAndComeBack) {
    Story story;
    EXPECT_TRUE(story.Observe(Step({Shelter("KOBA1", {})})).empty()) << "the start tells nothing";
    StepView in = Step({Shelter("KOBA1", {Person("Bob", 70, "")})});
    // Bob is new in the crew and ZEmo_Bob vanishes in the same step; the two together make "walked
    // in". Ann Lee, in the next step, has no such vanished vessel and is told as added, with the
    // underscore of her record shown as a blank.
    in.deleted = {"ZEmo_Bob"};
    EXPECT_EQ(Lines(story.Observe(in)), std::vector<std::string>({"aboard KOBA1 \"Bob\" walked in (ZEmo_Bob)"}));
    EXPECT_EQ(Lines(story.Observe(Step({Shelter("KOBA1", {Person("Bob", 70, ""), Person("Ann_Lee")})}))),
              std::vector<std::string>({"aboard KOBA1 \"Ann Lee\" added"}));
    // Ann goes to the docked Rescue1 by carrier; Bob out on foot.
    StepView out = Step({Shelter("KOBA1", {})});
    // Bob is matched by his name in ZEmo_Bob, which leaves the carrier for Ann Lee; its name holds
    // the goal, Rescue1, and not hers. The carrier stands first here to show that the list's order
    // does not decide who took what.
    out.created = {"ZEmoTRescue1", "ZEmo_Bob"};
    EXPECT_EQ(Lines(story.Observe(out)), std::vector<std::string>({"left KOBA1 \"Bob\" on foot (ZEmo_Bob)",
                                                                    "left KOBA1 \"Ann Lee\" to Rescue1 (ZEmoTRescue1)"}));
    // Bob comes back: he is aboard again, no longer among those who left.
    StepView back = Step({Shelter("KOBA1", {Person("Bob", 70, "")})});
    back.deleted = {"ZEmo_Bob"};
    // The lines of this step are not checked, but the call is needed: it takes Bob off the list of
    // those who left, and the summary below counts only Ann Lee there.
    story.Observe(back);
    EXPECT_EQ(Lines(story.Summary()),
              std::vector<std::string>({"summary KOBA1 awake, oxygen 100.00 %; aboard 1 (1 alive): \"Bob\" alive; "
                                        "left 1: \"Ann Lee\" to Rescue1"}));
}

TEST(ToolsStory, OxygenWarningAndDeathsWithTheirCause) {
    Story story;
    const std::vector<CrewRecord> two = {Person("Ann"), Person("Bo")};
    // The start lies just above the limit, so the warning has to come from a fall seen between two
    // steps.
    story.Observe(Step({Shelter("K", two, 10.01)}));
    EXPECT_TRUE(story.Observe(Step({Shelter("K", two, 10.00)})).empty()) << "10.00 is not below 10";
    EXPECT_EQ(Lines(story.Observe(Step({Shelter("K", two, 9.99)}))), std::vector<std::string>({"warning K oxygen 9.99 %"}));
    EXPECT_TRUE(story.Observe(Step({Shelter("K", two, 5)})).empty()) << "one warning";
    // A pulse of 0 is a death, and the oxygen of 0 in the same view gives its cause. In a shelter
    // destroyed in that step the cause is "destroyed" instead, as the next tests show.
    EXPECT_EQ(Lines(story.Observe(Step({Shelter("K", {Person("Ann", 0), Person("Bo", 0)}, 0)}))),
              std::vector<std::string>({"died K \"Ann\" no oxygen", "died K \"Bo\" no oxygen"}));
}

// The focus shelter's own warning on its HUD is told in its step, while the
// saved oxygen (two decimals) still reads 10.00; the fall below 10 in the
// saved lines later tells nothing more. Another shelter's warning is told by
// its saved lines, once.
TEST(ToolsStory, OxygenWarningInTheStepOfTheShelters) {
    Story story;
    const std::vector<CrewRecord> one = {Person("Ann")};
    const Texts status = {"AIRLOCK CAMERA", "1 crews aboard", "Oxygen tank level: 10.00%", "t", kHelp};
    // K has the HUD and L does not, with the same oxygen in both, so any difference in what is
    // told comes from the HUD alone.
    StepView v = Step({Shelter("K", one, 10.01), Shelter("L", one, 10.01)});
    v.hudVessel = "K";
    v.hudShelter = true;
    v.hud = status;
    EXPECT_EQ(Lines(story.Observe(v)), std::vector<std::string>({"page K status"}));
    v.shelters = {Shelter("K", one, 10.00), Shelter("L", one, 10.00)};
    v.hud.push_back("WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%");
    EXPECT_EQ(Lines(story.Observe(v)), std::vector<std::string>({"warning K oxygen 10.00 %",
                                                                 "message K \"WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%\""}));
    // K falls below 10 as well but was told one step earlier, so only L is new. The HUD still
    // shows the warning text, which is not told as a message again.
    v.shelters = {Shelter("K", one, 9.99), Shelter("L", one, 9.99)};
    EXPECT_EQ(Lines(story.Observe(v)), std::vector<std::string>({"warning L oxygen 9.99 %"}));
    v.shelters = {Shelter("K", one, 9.98), Shelter("L", one, 9.98)};
    EXPECT_TRUE(story.Observe(v).empty());
}

TEST(ToolsStory, DestroyedByHeatingOrLandingOrAsSaved) {
    Story story;
    ShelterView flying = Shelter("K", {Person("Ann")});
    // Without ground contact a landing is ruled out, which leaves heating as the cause. The copy
    // made for the burnt shelter keeps this value.
    flying.groundContact = false;
    story.Observe(Step({flying}));
    ShelterView burnt = flying;
    burnt.state.destroyed = 1;
    burnt.state.crew = {Person("Ann", 0)};
    burnt.altitude = 64100.4;
    burnt.airspeed = 6804.53;
    burnt.pressure = 10.694;
    // The figures are rounded for reading: 64100.4 m becomes 64.10 km, 6804.53 becomes 6804.5 m/s
    // and 10.694 becomes 10.69 Pa. The death is told before the destruction that caused it.
    EXPECT_EQ(Lines(story.Observe(Step({burnt}))),
              std::vector<std::string>({"died K \"Ann\" destroyed", "destroyed K heating at 64.10 km, 6804.5 m/s, 10.69 Pa"}));

    // On the ground: the vertical speed of the step before the contact.
    Story fall;
    ShelterView falling = Shelter("K2", {});
    falling.groundContact = false;
    fall.Observe(Step({falling}));
    ShelterView crashed = Shelter("K2", {});
    crashed.state.destroyed = 1;
    // The speed is read from the view that shows the wreck, as the falling view sets none; -7.884
    // is told as -7.88.
    crashed.verticalSpeed = -7.884;
    EXPECT_EQ(Lines(fall.Observe(Step({crashed}))), std::vector<std::string>({"destroyed K2 landing at -7.88 m/s"}));
    EXPECT_EQ(Lines(fall.Summary()),
              std::vector<std::string>({"summary K2 destroyed, oxygen 100.00 %; aboard 0 (0 alive); left 0"}));

    // Standing on the ground in hot air: heating, which the shelter looks at
    // before the ground; a slow landing does not destroy it.
    Story hot;
    ShelterView standing = Shelter("K3", {});
    hot.Observe(Step({standing}));
    ShelterView burntOnTheGround = standing;
    burntOnTheGround.state.destroyed = 1;
    // The shelter has ground contact in both steps, so contact alone must not make this a landing.
    burntOnTheGround.verticalSpeed = -3.99;
    burntOnTheGround.airspeed = 1000;
    burntOnTheGround.pressure = 3400;
    EXPECT_EQ(Lines(hot.Observe(Step({burntOnTheGround}))),
              std::vector<std::string>({"destroyed K3 heating at 0.00 km, 1000.0 m/s, 3400.00 Pa"}));

    Story loaded;
    // The same wreck as above, but as the first view of a new Story: no change from whole to
    // destroyed was seen, so no cause is given although the vertical speed is there.
    EXPECT_EQ(Lines(loaded.Observe(Step({crashed}))), std::vector<std::string>({"destroyed K2 as saved"}));
}

// A shelter whose crew lines are kept without a crew system: told at its
// start, counted nowhere.
TEST(ToolsStory, KeptCrewIsToldAndNotAboard) {
    Story story;
    ShelterView k = Shelter("K", {});
    // Only the count of kept crew is set; the crew list stays empty, which is why the summary has
    // 0 aboard and 0 left.
    k.state.kept = 2;
    k.state.keptWhy = "no crew system";
    EXPECT_EQ(Lines(story.Observe(Step({k}))),
              std::vector<std::string>({"warning K 2 crew not aboard (no crew system): kept in the scenario"}));
    // The same view again tells nothing: the warning belongs to the start, not to each step in
    // which crew are kept.
    EXPECT_TRUE(story.Observe(Step({k})).empty());
    EXPECT_EQ(Lines(story.Summary()),
              std::vector<std::string>({"summary K awake, oxygen 100.00 %; aboard 0 (0 alive); left 0"}));
}

TEST(ToolsStory, SleepAndWake) {
    Story story;
    ShelterView k = Shelter("K", {Person("Ann")});
    story.Observe(Step({k}));
    k.state.cryoActive = 1;
    EXPECT_EQ(Lines(story.Observe(Step({k}))), std::vector<std::string>({"sleep K"}));
    // Compares the first 17 characters, "summary K asleep," with its comma; the rest of the line
    // is covered by other tests.
    EXPECT_EQ(Lines(story.Summary())[0].substr(0, 17), "summary K asleep,");
    k.state.cryoActive = 0;
    EXPECT_EQ(Lines(story.Observe(Step({k}))), std::vector<std::string>({"wake K"}));
}

TEST(ToolsStory, TheFocusShelterPageAndEachNewMessageOnce) {
    Story story;
    StepView v = Step({Shelter("K", {Person("Ann")})});
    v.hudVessel = "K";
    // Marks the HUD as a shelter's. Without it the lines are not read for pages or messages, as
    // the end of this test shows.
    v.hudShelter = true;
    const Texts status = {"AIRLOCK CAMERA", "1 crews aboard", "Oxygen tank level: 100.00%", "t", kHelp};
    v.hud = status;
    v.hud.push_back("hello");
    EXPECT_EQ(Lines(story.Observe(v)), std::vector<std::string>({"page K status", "message K \"hello\""}));
    EXPECT_TRUE(story.Observe(v).empty()) << "the same message still shown";
    // The step without the message is what makes the next "hello" a new one; text that simply
    // stays on the HUD is told once.
    v.hud = status;
    EXPECT_TRUE(story.Observe(v).empty()) << "its 5 seconds are over";
    v.hud.push_back("hello");
    EXPECT_EQ(Lines(story.Observe(v)), std::vector<std::string>({"message K \"hello\""})) << "set again";
    // The page is still the status page, so no page line comes with the warning, and the message
    // that went away is not told either.
    v.hud = {"AIRLOCK CAMERA", "1 crews aboard", "Reentry temperature warning: 12.50C\xB0", "Oxygen tank level: 100.00%",
             "t", kHelp};
    EXPECT_EQ(Lines(story.Observe(v)), std::vector<std::string>({"warning K heating 12.50"}));
    EXPECT_TRUE(story.Observe(v).empty()) << "one warning while it is shown";
    // Another vessel's HUD (not a shelter) tells nothing.
    v.hudVessel = "Rescue1";
    v.hudShelter = false;
    // On a shelter this banner would be the "destroyed" page, so the silence here comes from
    // hudShelter being false.
    v.hud = {"   DESTROYED !!!!   "};
    EXPECT_TRUE(story.Observe(v).empty());
}
