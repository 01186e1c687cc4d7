// The world's vessels, life cycle, time, input and transcript.
#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <filesystem>
#include <set>

#include "sim/SimExtensions.h"
#include "sim/tests/Probe.h"

using probe::Log;
using probe::Probe;

namespace {

// Drives the simulated world with probe vessels and checks what it did through two records: Log(),
// which holds the probes' callbacks in the order they ran, and the transcript, whose lines carry
// the simulated time. The fixture gives each of its tests a fresh world before the body runs.
// Hooks such as onPostStep, onDrawHud and probe::g_onClassCaps let a test act from inside a
// callback, where deleting, creating or opening a box is hardest on the world. A test clears Log()
// or the transcript before the part it measures, since creation writes to both. The date and reset
// tests need no vessels and do without the fixture.
class SimWorld : public ::testing::Test {
protected:
    // The tests count on this state: time 0, no vessels, and an empty Log(), which the first test
    // compares without clearing it.
    void SetUp() override {
        probe::FreshWorld();
        lines = &sim::CaptureTranscript();
    }
    // Reports a failed creation but still returns the null handle, because ASSERT_ macros work
    // only in functions that return void. The test then goes on with null.
    OBJHANDLE Make(const std::string &name, const sim::CreateOptions &o = sim::CreateOptions()) {
        OBJHANDLE h = sim::CreateVessel(name, "Probe", o);
        EXPECT_NE(nullptr, h) << sim::LastError();
        return h;
    }
    // The tests use the result without a null check, so h must belong to a live vessel of class
    // Probe.
    Probe *P(OBJHANDLE h) { return sim::As<Probe>(h); }
    // Points at the live transcript instead of a copy: lines written later show up here, and
    // lines->clear() drops what was captured so far.
    std::vector<std::string> *lines = nullptr;
};

TEST_F(SimWorld, CreationRunsTheLifeCycleInOrder) {
    sim::CreateOptions o;
    // The two blanks before BAR would be lost if anything trimmed the lines on their way to the
    // vessel.
    o.lines = {"FOO 1", "  BAR two", "STATUS Landed Moon"};
    OBJHANDLE h = Make("P1", o);
    EXPECT_EQ((std::vector<std::string>{"init", "caps P1", "load P1", "postcreation P1"}), Log());
    // The lines arrive as given, one at a time.
    EXPECT_EQ(o.lines, P(h)->loaded);
    // A transcript line starts with the time in a field ten wide with two decimals, so 0 reads "[
    // 0.00]" and the first step of 0.05 reads "[      0.05]". The tests below compare this prefix
    // exactly.
    EXPECT_EQ((std::vector<std::string>{"[      0.00] create P1 Probe"}), *lines);

    // Without lines there is no clbkLoadStateEx.
    Log().clear();
    Make("P2");
    EXPECT_EQ((std::vector<std::string>{"init", "caps P2", "postcreation P2"}), Log());
}

TEST_F(SimWorld, HandlesFitIn32BitsAndAreNeverReused) {
    std::set<uint32_t> seen;
    OBJHANDLE a = Make("A"), b = Make("B");
    for (OBJHANDLE h : {a, b}) {
        // Going through uintptr_t keeps the full width of the pointer, so bits above the lower 32
        // fail the next check instead of being cut off unseen.
        uint64_t raw = (uint64_t)(uintptr_t)h;
        EXPECT_LE(raw, 0xFFFFFFFFull);
        EXPECT_EQ(raw, (uint64_t)HandleToU32(h));
        EXPECT_EQ(h, U32ToHandle(HandleToU32(h)));
        seen.insert(HandleToU32(h));
    }
    EXPECT_EQ(2u, seen.size());
    // Fatal on failure, since the checks after it mean something only once the vessel is gone.
    ASSERT_TRUE(oapiDeleteVessel(a));
    EXPECT_EQ(nullptr, oapiGetVesselInterface(a));
    EXPECT_FALSE(oapiDeleteVessel(a));  // gone already
    // A vessel of the same name gets a new handle; the old one stays dead.
    OBJHANDLE a2 = Make("A");
    EXPECT_NE(a, a2);
    EXPECT_EQ(nullptr, oapiGetVesselInterface(a));
    EXPECT_EQ(a2, probe::ByName("A"));
    // Nor after a reset of the world.
    probe::FreshWorld();
    // Were the numbering to start again with the world, this first vessel would get the value of
    // a, and a handle kept from the old world would reach a stranger.
    OBJHANDLE c = Make("A");
    EXPECT_NE(a, c);
    EXPECT_NE(a2, c);
    EXPECT_NE(b, c);
    EXPECT_EQ(nullptr, oapiGetVesselInterface(b));
}

TEST_F(SimWorld, HandleValuesOfNoVesselGiveNothing) {
    sim::CreateOptions o;
    // Moves the vessel's place so that its global position can be told from the zero vector; the
    // ASSERT below makes sure of it.
    o.lng = 10;
    OBJHANDLE a = Make("A", o);
    VECTOR3 live = {0, 0, 0};
    oapiGetGlobalPos(a, &live);
    ASSERT_NE(0.0, live.x * live.x + live.y * live.y + live.z * live.z);  // a zero below is the refusal's
    // Null, values that belong to no vessel, a neighbour of a live handle, and all bits set: a
    // lookup has to refuse each one by its full value.
    const uint32_t none[] = {0, 0xFFFF, 0x10000 /* serial 0 is never given */, HandleToU32(a) + 1, 0xFFFFFFFF};
    for (uint32_t raw : none) {
        OBJHANDLE h = U32ToHandle(raw);
        EXPECT_EQ(nullptr, oapiGetVesselInterface(h)) << raw;
        // Starts from the live position, so the zeros must be written by the call. A refusal that
        // left the output alone would fail here.
        VECTOR3 pos = live;
        oapiGetGlobalPos(h, &pos);
        EXPECT_EQ(0.0, pos.x) << raw;
        EXPECT_EQ(0.0, pos.y) << raw;
        EXPECT_EQ(0.0, pos.z) << raw;
        // The "x" serves the same end for the name: the empty string has to come from the call.
        char name[8] = "x";
        oapiGetObjectName(h, name, sizeof name);
        EXPECT_STREQ("", name) << raw;
    }
    // The real handle still resolves after the refused lookups.
    EXPECT_EQ(static_cast<VESSEL *>(P(a)), oapiGetVesselInterface(a));
}

TEST_F(SimWorld, ListsVesselsInCreationOrderAndFindsThemByExactName) {
    OBJHANDLE a = Make("KOBA1"), b = Make("Rescue1"), c = Make("KOBA2");
    ASSERT_EQ(3u, oapiGetVesselCount());
    EXPECT_EQ(a, oapiGetVesselByIndex(0));
    EXPECT_EQ(b, oapiGetVesselByIndex(1));
    EXPECT_EQ(c, oapiGetVesselByIndex(2));
    // One past the end and, below, -1 both give null instead of wrapping round to some vessel.
    EXPECT_EQ(nullptr, oapiGetVesselByIndex(3));
    EXPECT_EQ(nullptr, oapiGetVesselByIndex(-1));
    EXPECT_EQ(b, probe::ByName("Rescue1"));
    // Another case or a mere beginning of the name is no match.
    EXPECT_EQ(nullptr, probe::ByName("rescue1"));
    EXPECT_EQ(nullptr, probe::ByName("Rescue"));
    EXPECT_STREQ("Probe", oapiGetVesselInterface(c)->GetClassName());

    // Removing the middle vessel closes the gap: c moves from index 2 to index 1, so an index is
    // good only until the next deletion.
    oapiDeleteVessel(b);
    ASSERT_EQ(2u, oapiGetVesselCount());
    EXPECT_EQ(c, oapiGetVesselByIndex(1));
    EXPECT_EQ(nullptr, probe::ByName("Rescue1"));

    char name[16];
    // The size counts the terminator: 4 bytes hold "KOB" and the zero.
    oapiGetObjectName(a, name, 4);
    EXPECT_STREQ("KOB", name);
    // The buffer still holds "KOB" from the call above, so the empty string shows that a dead
    // handle clears it.
    oapiGetObjectName(b, name, sizeof name);
    EXPECT_STREQ("", name);
    // A name may be given twice (the shelter's covers share one): the
    // lookup finds the first.
    OBJHANDLE twin = sim::CreateVessel("KOBA1", "Probe");
    ASSERT_NE(nullptr, twin);
    EXPECT_NE(a, twin);
    EXPECT_EQ(a, probe::ByName("KOBA1"));
    oapiDeleteVessel(a);
    EXPECT_EQ(twin, probe::ByName("KOBA1"));
    // Of three, the first that is left, whichever goes.
    OBJHANDLE second = sim::CreateVessel("KOBA1", "Probe"), third = sim::CreateVessel("KOBA1", "Probe");
    // Three vessels share the name at this point: twin, second and third. Taking out the middle
    // one must leave the lookup on twin, and taking out twin must move it on to third, past the
    // hole that second left.
    oapiDeleteVessel(second);
    EXPECT_EQ(twin, probe::ByName("KOBA1"));
    oapiDeleteVessel(twin);
    EXPECT_EQ(third, probe::ByName("KOBA1"));
    oapiDeleteVessel(third);
    EXPECT_EQ(nullptr, probe::ByName("KOBA1"));
    // The deletions under one name leave the lookup of another untouched.
    EXPECT_EQ(c, probe::ByName("KOBA2"));
}

TEST_F(SimWorld, DeletionInsideAStepWaitsUntilTheCallbackReturns) {
    OBJHANDLE killer = Make("Killer");
    Make("Victim");
    Make("Witness");
    bool sawShrink = false;
    // Runs in the post-step of the first vessel, while the world is still going through its list.
    // The victim is next in line, so the deletion hits the very entry the loop would visit next.
    P(killer)->onPostStep = [&](Probe *self) {
        OBJHANDLE victim = probe::ByName("Victim");
        if (!victim) return;
        ASSERT_TRUE(oapiDeleteVessel(victim));
        Log().push_back("deleted");
        // Gone from the list at once; its object still exists until we return.
        sawShrink = oapiGetVesselCount() == 2 && probe::ByName("Victim") == nullptr;
        // The deleting vessel itself goes on working.
        self->SetEmptyMass(5);
        Log().push_back("after");
    };
    // Creation filled both records, so they are emptied to leave just this step's events.
    Log().clear();
    lines->clear();
    sim::Step();
    EXPECT_TRUE(sawShrink);
    // "exit Victim" comes after "after", so the object goes away once the killer's callback has
    // returned. The victim had its pre-step but gets no post-step, and the witness behind it is
    // not skipped.
    EXPECT_EQ((std::vector<std::string>{"prestep Killer", "prestep Victim", "prestep Witness",
                                        "poststep Killer", "deleted", "after", "exit Victim",
                                        "poststep Witness"}),
              Log());
    // The time is already that of the running step, since the deletion happens after the clock
    // moved on.
    EXPECT_EQ((std::vector<std::string>{"[      0.05] delete Victim"}), *lines);
}

TEST_F(SimWorld, AVesselMayDeleteItselfInItsStep) {
    OBJHANDLE a = Make("Self");
    Make("Other");
    P(a)->onPostStep = [](Probe *self) {
        oapiDeleteVessel(self->GetHandle());
        // Reads the name from the object after its own deletion. This works because the object is
        // destroyed only when the callback has returned, as "exit Self" in the log below confirms.
        Log().push_back(std::string("still named ") + self->GetName());
    };
    Log().clear();
    sim::Step();
    EXPECT_EQ((std::vector<std::string>{"prestep Self", "prestep Other", "poststep Self", "still named Self",
                                        "exit Self", "poststep Other"}),
              Log());
    EXPECT_EQ(1u, oapiGetVesselCount());
}

TEST_F(SimWorld, AVesselThatDeletesItselfWhileBeingCreatedLeavesNothingBehind) {
    // In each callback of the creation in turn.
    probe::g_onClassCaps = [](Probe *p) { oapiDeleteVessel(p->GetHandle()); };
    EXPECT_EQ(nullptr, sim::CreateVessel("Caps", "Probe"));
    // CreateVessel has not returned a handle yet when post-creation runs, so the hook is planted
    // from the class callback, the one place where the new probe can be reached in time.
    probe::g_onClassCaps = [](Probe *p) {
        p->onPostCreation = [](Probe *self) { oapiDeleteVessel(self->GetHandle()); };
    };
    EXPECT_EQ(nullptr, sim::CreateVessel("Post", "Probe"));
    EXPECT_EQ(0u, oapiGetVesselCount());
    EXPECT_EQ(nullptr, probe::ByName("Caps"));
    EXPECT_EQ(nullptr, probe::ByName("Post"));
    EXPECT_EQ((std::vector<std::string>{"init", "caps Caps", "exit Caps", "init", "caps Post", "postcreation Post",
                                        "exit Post"}),
              Log());
    // And from its HUD.
    probe::g_onClassCaps = nullptr;
    OBJHANDLE h = Make("Hud");
    P(h)->onDrawHud = [](Probe *self, HDC) { oapiDeleteVessel(self->GetHandle()); };
    sim::SetFocus(h);
    sim::Step();
    // The frame was drawn by a vessel that no longer exists, so it must name no owner. The focus
    // is empty too, as no other vessel is left to take it.
    EXPECT_EQ(nullptr, sim::HudFrameVessel());
    EXPECT_EQ(nullptr, oapiGetFocusObject());
    // One more step with neither vessel nor focus, to show that nothing still refers to the
    // deleted one.
    sim::Step();
}

TEST_F(SimWorld, VesselsCreatedInAStepStepFromTheNextOne) {
    OBJHANDLE a = Make("Maker");
    P(a)->onPostStep = [](Probe *) {
        // Names need not be unique, so without this check each step would add another child.
        if (!probe::ByName("Child")) probe::CreateLanded("Child", "Probe");
    };
    Log().clear();
    sim::Step();
    // The creation callbacks run at once, inside the maker's post-step, but the child gets no step
    // callback yet although the loop over the vessels is still under way.
    EXPECT_EQ((std::vector<std::string>{"prestep Maker", "poststep Maker", "init", "caps Child",
                                        "postcreation Child"}),
              Log());
    Log().clear();
    sim::Step();
    EXPECT_EQ((std::vector<std::string>{"prestep Maker", "prestep Child", "poststep Maker", "poststep Child"}),
              Log());
}

TEST_F(SimWorld, AnUnknownClassCreatesNothingAndSaysWhy) {
    EXPECT_EQ(nullptr, sim::CreateVessel("X", "NoSuchClass"));
    // Only the class name is looked for, which leaves the wording of the message free.
    EXPECT_NE(std::string::npos, sim::LastError().find("NoSuchClass")) << sim::LastError();
    // A refusal through the host's own call leaves its reason in LastError() and writes no line,
    // unlike the module's call below.
    EXPECT_TRUE(lines->empty());
    // What the world refuses a module is in the transcript: the module's
    // own message may only say that something failed.
    EXPECT_EQ(nullptr, probe::CreateLanded("X", "NoSuchClass"));
    EXPECT_EQ(0u, oapiGetVesselCount());
    EXPECT_EQ((std::vector<std::string>{"[      0.00] refused create X NoSuchClass: no class file "
                                        "Config\\NoSuchClass.cfg"}),
              *lines);
}

TEST_F(SimWorld, KeysCarryTheHeldModifiers) {
    OBJHANDLE h = Make("K");
    struct Case {
        bool shift, ctrl;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case &c : cases) {
        // The probe is told to return 7 or 1, so the check that follows proves PressKey hands back
        // the callback's own result and not a fixed success value.
        P(h)->keyResult = c.shift ? 7 : 1;
        EXPECT_EQ(c.shift ? 7 : 1, sim::PressKey(h, 0x12, c.shift, c.ctrl));
        EXPECT_EQ(0x12u, P(h)->lastKey);
        ASSERT_EQ(256u, P(h)->lastKstate.size());
        // Goes through the whole key state, so a stray byte is found too. Shift shows as 0x80 in
        // byte 0x2A and control as 0x80 in byte 0x1D; with both held, both are set and the other
        // 254 stay 0.
        for (int i = 0; i < 256; ++i) {
            unsigned char expect = 0;
            if (i == 0x2A && c.shift) expect = 0x80;
            if (i == 0x1D && c.ctrl) expect = 0x80;
            EXPECT_EQ(expect, P(h)->lastKstate[i]) << "byte " << i;
        }
    }
    EXPECT_EQ("key K down", Log().back());
    // Without a vessel the answer is -1, which the results 1 and 7 above cannot be mistaken for.
    EXPECT_EQ(-1, sim::PressKey(nullptr, 0x12));
}

// Input boxes: the callback decides; a refused text leaves the box open.
struct BoxRun {
    // Collects the answers in the order they came, refused ones included. The open box holds a
    // pointer to this struct, so a run has to outlive the box.
    std::vector<std::string> texts;
    bool accept = true;
    bool chain = false;  // open the next box from the callback
};
// Takes its BoxRun from usr. The text is stored before it is overwritten, otherwise the record
// would begin with X. The chain flag is not cleared here, so answering "Second" opens yet another
// "Second".
bool BoxClbk(void *, char *str, void *usr) {
    BoxRun *r = static_cast<BoxRun *>(usr);
    r->texts.push_back(str);
    str[0] = 'X';  // the text is the callback's own copy
    if (r->chain) probe::OpenBox("Second", BoxClbk, nullptr, usr);
    return r->accept;
}

TEST_F(SimWorld, InputBoxAcceptRefuseAndEscape) {
    OBJHANDLE h = Make("KOBA1");
    BoxRun run;
    P(h)->onPostStep = [&](Probe *) {
        // Opened from a vessel's callback, which makes that vessel the owner of the box. The two
        // conditions keep it to one box: none while one is open, none once an answer has come.
        if (run.texts.empty() && !sim::InputBoxOpen()) probe::OpenBox("Enter crew's \"age\"", BoxClbk, "", &run);
    };
    sim::Step();
    P(h)->onPostStep = nullptr;
    ASSERT_TRUE(sim::InputBoxOpen());
    EXPECT_EQ(h, sim::InputBoxVessel());
    EXPECT_EQ("Enter crew's \"age\"", sim::InputBoxTitle());

    run.accept = false;
    // AnswerInputBox gives 0 for a refused text, 1 for an accepted one and -1 when no box is open.
    EXPECT_EQ(0, sim::AnswerInputBox("abc"));
    EXPECT_TRUE(sim::InputBoxOpen());
    run.accept = true;
    // Held in a variable so that the X the callback writes can be looked for in the caller's
    // string afterwards.
    std::string answer = "42";
    EXPECT_EQ(1, sim::AnswerInputBox(answer));
    EXPECT_EQ("42", answer);
    EXPECT_FALSE(sim::InputBoxOpen());
    EXPECT_EQ(-1, sim::AnswerInputBox("late"));
    EXPECT_EQ((std::vector<std::string>{"abc", "42"}), run.texts);
    // Both answers leave a line, with their outcome. Quotes in the title are escaped and the
    // apostrophe is not; the late answer leaves no line because there was no box.
    EXPECT_EQ((std::vector<std::string>{"[      0.00] create KOBA1 Probe",
                                        "[      0.05] inputbox KOBA1 \"Enter crew's \\\"age\\\"\"",
                                        "[      0.05] input KOBA1 \"abc\" refused",
                                        "[      0.05] input KOBA1 \"42\" accepted"}),
              *lines);

    // Escape closes without calling back.
    probe::OpenBox("Third", BoxClbk, nullptr, &run);
    EXPECT_TRUE(sim::EscapeInputBox());
    EXPECT_FALSE(sim::InputBoxOpen());
    EXPECT_FALSE(sim::EscapeInputBox());
    // Still the two answers from before, so escaping did not reach the callback.
    EXPECT_EQ(2u, run.texts.size());
}

// Bytes from a timeline or a scenario can hold anything: every line of the
// transcript stays one line, and no escape sequence reaches a terminal.
TEST_F(SimWorld, TranscriptTextsAreEscaped) {
    Make("Odd\"\\\x1b[2J");
    BoxRun run;
    // Refusing keeps the callback's result at 0, and the transcript has to escape a refused text
    // just as well.
    run.accept = false;
    // Opened outside any vessel's callback, so the transcript shows "-" where the vessel's name
    // would stand.
    probe::OpenBox("Title\r\n", BoxClbk, nullptr, &run);
    // The length counts bytes after the compiler has read the escapes: five up to the c, then ESC,
    // four for "]0;x", then 07, line feed, 7F, 01 and z, 15 in all.
    EXPECT_EQ(0, sim::AnswerInputBox(std::string("a\"b\\c\x1b]0;x\x07\n\x7f\x01z", 15)));
    sim::Transcript("sound", std::string("Sound\x1b[31m\tx"));
    // The first path says where to write, the second is the one the transcript shows. That keeps
    // the expected line free of the folder the test runs in.
    ASSERT_TRUE(sim::SaveScenario(std::filesystem::absolute("odd.scn").string(), "runs\\odd \"1\".scn"));
    EXPECT_EQ((std::vector<std::string>{
                  "[      0.00] create Odd\\\"\\\\\\x1B[2J Probe",
                  "[      0.00] inputbox - \"Title\\x0D\\x0A\"",
                  "[      0.00] input - \"a\\\"b\\\\c\\x1B]0;x\\x07\\x0A\\x7F\\x01z\" refused",
                  "[      0.00] sound Sound\\x1B[31m\\x09x",
                  "[      0.00] saved runs\\\\odd \\\"1\\\".scn",
              }),
              *lines);
}

TEST_F(SimWorld, ABoxOpenedByTheCallbackStaysOpen) {
    OBJHANDLE h = Make("KOBA1");
    BoxRun run;
    run.chain = true;
    P(h)->onPostStep = [&](Probe *) {
        if (!sim::InputBoxOpen() && run.texts.empty()) probe::OpenBox("First", BoxClbk, nullptr, &run);
    };
    sim::Step();
    lines->clear();
    // Whether the text is accepted is known only when the callback returns, and by then the
    // callback has opened "Second". The answer's line must still come out ahead of that box's
    // line.
    EXPECT_EQ(1, sim::AnswerInputBox("Bob"));
    EXPECT_TRUE(sim::InputBoxOpen());
    EXPECT_EQ("Second", sim::InputBoxTitle());
    EXPECT_EQ(h, sim::InputBoxVessel());  // opened inside the vessel's callback
    // The answer first, then what its callback did.
    EXPECT_EQ((std::vector<std::string>{"[      0.05] input KOBA1 \"Bob\" accepted",
                                        "[      0.05] inputbox KOBA1 \"Second\""}),
              *lines);
    // Refused in the chained box: the new box replaced the old one and stays.
    run.accept = false;
    // The flag chain is still set, so this callback opens a new "Second" before it refuses. What
    // stays open is that new box, not the one just answered.
    EXPECT_EQ(0, sim::AnswerInputBox("x"));
    EXPECT_TRUE(sim::InputBoxOpen());
}

TEST_F(SimWorld, DeletingTheVesselOfTheOpenBoxClosesIt) {
    OBJHANDLE h = Make("KOBA1");
    BoxRun run;
    P(h)->onPostStep = [&](Probe *) {
        if (!sim::InputBoxOpen()) probe::OpenBox("Name", BoxClbk, nullptr, &run);
    };
    sim::Step();
    ASSERT_TRUE(sim::InputBoxOpen());
    // Deletes from outside a step, through the host's own call. The box goes with its vessel and
    // the callback is not told, as the empty texts below show.
    sim::DeleteVessel(h);
    EXPECT_FALSE(sim::InputBoxOpen());
    EXPECT_EQ(-1, sim::AnswerInputBox("x"));
    EXPECT_TRUE(run.texts.empty());
}

TEST_F(SimWorld, SimTimeGrowsWithTheTimeAccelerationAndSystemTimeDoesNot) {
    // Before the first step there is no last step length, so it reads 0, while the acceleration
    // starts at 1.
    EXPECT_EQ(0.0, oapiGetSimStep());
    EXPECT_EQ(1.0, oapiGetTimeAcceleration());
    sim::Step();
    EXPECT_DOUBLE_EQ(0.05, oapiGetSimStep());
    // Takes effect with the next step: the one already done keeps its 0.05, and the two that
    // follow are 0.5 each.
    oapiSetTimeAcceleration(10);
    sim::Step(2);
    // 0.05 + 2 * (0.05 * 10)
    EXPECT_DOUBLE_EQ(1.05, oapiGetSimTime());
    EXPECT_DOUBLE_EQ(0.5, oapiGetSimStep());
    // Three steps of 0.05 each, whatever the acceleration. The sums are compared with
    // EXPECT_DOUBLE_EQ because repeated adding of 0.05 rounds.
    EXPECT_DOUBLE_EQ(0.15, oapiGetSysTime());
    // Requests are held to the range 1 to 100000: 0.5 and -3 become 1, 1e6 becomes 100000, and
    // values inside the range or on its edge pass unchanged. The order matters as well, since each
    // entry changes the value and so leaves one transcript line.
    struct Case {
        double ask, get;
    } cases[] = {{0.5, 1}, {1e6, 100000}, {-3, 1}, {100000, 100000}, {100, 100}};
    for (const Case &c : cases) {
        oapiSetTimeAcceleration(c.ask);
        EXPECT_EQ(c.get, oapiGetTimeAcceleration()) << c.ask;
    }
    oapiSetTimeAcceleration(100);  // unchanged: no line
    EXPECT_EQ((std::vector<std::string>{"[      0.05] timeaccel 10", "[      1.05] timeaccel 1",
                                        "[      1.05] timeaccel 100000", "[      1.05] timeaccel 1",
                                        "[      1.05] timeaccel 100000", "[      1.05] timeaccel 100"}),
              *lines);
    sim::Step();
    // 1.05 + 0.05 * 100; the system time only by the real step.
    EXPECT_DOUBLE_EQ(6.05, oapiGetSimTime());
    EXPECT_DOUBLE_EQ(0.2, oapiGetSysTime());
}

TEST_F(SimWorld, EventsOfAStepCarryItsTime) {
    OBJHANDLE h = Make("A");
    // Splits a step in two so that something can happen between its halves. The clock moves in the
    // first half, hence the focus change is stamped 0.05 and not 0.00.
    sim::BeginStep();
    EXPECT_DOUBLE_EQ(0.05, sim::SimTime());
    sim::SetFocus(h);
    sim::EndStep();
    EXPECT_DOUBLE_EQ(0.10, sim::NextStepTime());
    EXPECT_EQ("[      0.05] focus A", lines->back());
}

// splitmix64, written out again here: 64-bit state advanced by the golden
// ratio constant, mixed, top 53 bits scaled to [0, 1).
double Reference(uint64_t &s) {
    // The state is taken by reference, so each call moves the caller's s on and the next call
    // gives the next number of the sequence.
    uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The shift keeps 53 bits and the divisor is 2 to the power of 53, so the conversion is exact
    // and the largest result, (2^53 - 1) / 2^53, stays below 1.
    return (double)(z >> 11) / 9007199254740992.0;
}

TEST_F(SimWorld, RandomNumbersFollowTheSeed) {
    probe::FreshWorld("Moon", 0.05, 42);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(oapiRand());
    uint64_t s = 42;
    for (double d : first) {
        // Compared for exact equality: both sides do the same integer steps and one exact
        // division, so no rounding can part them.
        EXPECT_EQ(Reference(s), d);
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    probe::FreshWorld("Moon", 0.05, 42);
    EXPECT_EQ(first[0], oapiRand());
    probe::FreshWorld("Moon", 0.05, 43);
    EXPECT_NE(first[0], oapiRand());

    // Values pushed by a test come first; the generator then goes on where it was.
    probe::FreshWorld("Moon", 0.05, 42);
    // Pushed values come out in the order given and use up no numbers of the generator, which is
    // why first[0] follows them and not first[2].
    sim::PushRandValues({0.25, 0.999});
    EXPECT_EQ(0.25, oapiRand());
    EXPECT_EQ(0.999, oapiRand());
    EXPECT_EQ(first[0], oapiRand());
    EXPECT_EQ(first[1], oapiRand());
}

TEST_F(SimWorld, TheDebugLineIsPrintedWhenItChanges) {
    OBJHANDLE h = Make("D");
    // One text for each step. Lines are due at 0.05 for the first "hello", at 0.15 for the quoted
    // text and at 0.20 for the change to empty; the repeats at 0.10 and 0.25 stay silent.
    const char *texts[] = {"hello", "hello", "say \"hi\" \\ there", "", ""};
    int step = 0;
    // Reads step through the reference, so the loop below picks the text by counting the same
    // variable.
    P(h)->onPostStep = [&](Probe *) { snprintf(oapiDebugString(), OAPI_DEBUG_STRING_SIZE, "%s", texts[step]); };
    lines->clear();
    for (step = 0; step < 5; ++step) sim::Step();
    EXPECT_EQ((std::vector<std::string>{"[      0.05] debug \"hello\"",
                                        "[      0.15] debug \"say \\\"hi\\\" \\\\ there\"",
                                        "[      0.20] debug \"\""}),
              *lines);
    // A line without its terminator is read up to the buffer's end.
    P(h)->onPostStep = [](Probe *) { memset(oapiDebugString(), 'a', OAPI_DEBUG_STRING_SIZE); };
    sim::Step();
    // With no zero in the buffer the last byte is given up: the line holds OAPI_DEBUG_STRING_SIZE
    // - 1 letters. This is the sixth step, hence 0.30.
    EXPECT_EQ("[      0.30] debug \"" + std::string(OAPI_DEBUG_STRING_SIZE - 1, 'a') + "\"", lines->back());
}

TEST_F(SimWorld, FocusChangesArePrintedAndReturnThePreviousFocus) {
    OBJHANDLE a = Make("A"), b = Make("B");
    lines->clear();
    EXPECT_EQ(nullptr, oapiSetFocusObject(a));
    EXPECT_EQ(a, oapiSetFocusObject(b));
    // Focusing the vessel that has the focus returns that vessel and writes no line.
    EXPECT_EQ(b, oapiSetFocusObject(b));
    EXPECT_EQ(b, oapiGetFocusObject());
    // A handle of no vessel is refused with null and leaves the focus where it was. Null alone
    // does not tell a refusal, as the first change above also returned it.
    EXPECT_EQ(nullptr, oapiSetFocusObject(U32ToHandle(0x7777)));
    EXPECT_EQ(b, oapiGetFocusObject());
    EXPECT_EQ((std::vector<std::string>{"[      0.00] focus A", "[      0.00] focus B"}), *lines);
    OBJHANDLE c = Make("C");
    lines->clear();
    oapiDeleteVessel(b, c);  // the alternative takes the focus
    EXPECT_EQ(c, oapiGetFocusObject());
    oapiDeleteVessel(c);     // without one, the first vessel does
    EXPECT_EQ(a, oapiGetFocusObject());
    oapiDeleteVessel(a);
    EXPECT_EQ(nullptr, oapiGetFocusObject());
    // The deletion is written before the focus change it causes. After the last vessel there is
    // nothing to focus, so no focus line follows.
    EXPECT_EQ((std::vector<std::string>{"[      0.00] delete B", "[      0.00] focus C", "[      0.00] delete C",
                                        "[      0.00] focus A", "[      0.00] delete A"}),
              *lines);
}

TEST(SimDate2Int, ReadsTheCompilerDateForm) {
    // The date becomes year * 10000 + month * 100 + day: "Apr 25 2006" gives 20060000 + 400 + 25 =
    // 20060425. A one-digit day may follow one blank or two. An unknown month, day 0 or 32, a
    // two-digit year, a missing blank, trailing text, an empty string and null all give 0.
    struct Case {
        const char *date;
        int value;
    } cases[] = {
        {"Apr 25 2006", 20060425}, {"Jan  1 2020", 20200101}, {"Dec 31 1999", 19991231}, {"Feb 9 2010", 20100209},
        {"Apx 25 2006", 0},        {"Apr 32 2006", 0},        {"Apr 0 2006", 0},         {"Apr 25 06", 0},
        {"Apr 25 2006x", 0},       {"Apr25 2006", 0},         {"", 0},                   {nullptr, 0},
    };
    // The cast is there for a parameter that is not const, and null gets a word of its own because
    // a null char pointer must not be streamed.
    for (const Case &c : cases) EXPECT_EQ(c.value, Date2Int(const_cast<char *>(c.date))) << (c.date ? c.date : "null");
}

TEST_F(SimWorld, AttachmentsKeepTheirVectorsExactly) {
    OBJHANDLE h = Make("A");
    VESSEL *v = oapiGetVesselInterface(h);
    // Deliberately not unit vectors: the host must not normalise them.
    VECTOR3 pos = _V(1.5, -2.25, 3), dir = _V(0, 0, 2), rot = _V(3, 4, 0);
    ATTACHMENTHANDLE p1 = v->CreateAttachment(false, pos, dir, rot, "ZEmo");
    // Created between the two others but with true as its first argument, so it is counted and
    // indexed apart from them: p2 keeps index 1 among the false ones.
    ATTACHMENTHANDLE c1 = v->CreateAttachment(true, _V(0, 0, 0), _V(0, 1, 0), _V(1, 0, 0), "Z-Em", true);
    ATTACHMENTHANDLE p2 = v->CreateAttachment(false, _V(9, 9, 9), _V(1, 1, 1), _V(-1, 0, 0), "XX");
    for (ATTACHMENTHANDLE a : {p1, c1, p2}) EXPECT_LE((uint64_t)(uintptr_t)a, 0xFFFFFFFFull);
    EXPECT_EQ(2u, v->AttachmentCount(false));
    EXPECT_EQ(1u, v->AttachmentCount(true));
    EXPECT_EQ(p1, v->GetAttachmentHandle(false, 0));
    EXPECT_EQ(p2, v->GetAttachmentHandle(false, 1));
    EXPECT_EQ(c1, v->GetAttachmentHandle(true, 0));
    EXPECT_EQ(nullptr, v->GetAttachmentHandle(true, 1));
    EXPECT_STREQ("ZEmo", v->GetAttachmentId(p1));
    EXPECT_STREQ("Z-Em", v->GetAttachmentId(c1));

    VECTOR3 a, b, c;
    v->GetAttachmentParams(p1, a, b, c);
    // Compares bytes instead of numbers, which also catches changes that == would let pass, such
    // as a lost sign of zero.
    EXPECT_EQ(0, memcmp(&a, &pos, sizeof a));
    EXPECT_EQ(0, memcmp(&b, &dir, sizeof b));
    EXPECT_EQ(0, memcmp(&c, &rot, sizeof c));
    // Published values such as (age, pulse, weight) come back bit for bit.
    VECTOR3 odd = _V(42, 0.1 + 0.2, -1e-300);
    v->SetAttachmentParams(p1, odd, _V(0, 0, 0), _V(1e300, 0, -0.0));
    v->GetAttachmentParams(p1, a, b, c);
    EXPECT_EQ(0, memcmp(&a, &odd, sizeof a));
    EXPECT_EQ(0.0, b.x);
    EXPECT_EQ(1e300, c.x);
    // -0.0 equals 0.0, so only the sign bit tells whether it survived.
    EXPECT_TRUE(std::signbit(c.z));

    EXPECT_TRUE(v->DelAttachment(p1));
    EXPECT_FALSE(v->DelAttachment(p1));
    // The indices close up after a deletion: p2 moves from 1 to 0, while its handle stays the
    // same.
    EXPECT_EQ(p2, v->GetAttachmentHandle(false, 0));
    EXPECT_EQ(nullptr, v->GetAttachmentId(p1));

    // Another vessel's handle is not this vessel's attachment.
    OBJHANDLE h2 = Make("B");
    VESSEL *v2 = oapiGetVesselInterface(h2);
    // Here a still holds 42 in x from the calls above, so the 0 checked next must have been
    // written by the refused call.
    v2->GetAttachmentParams(p2, a, b, c);
    EXPECT_EQ(0.0, a.x);
    EXPECT_EQ(nullptr, v2->GetAttachmentId(p2));
}

TEST_F(SimWorld, ARefusedDockSaysWhyInWords) {
    OBJHANDLE a = Make("A"), b = Make("B"), c = Make("C");
    // A class without a docking port, needed for the two cases that name Rock1.
    sim::RegisterPlainClass("Rock", 100, 1);
    OBJHANDLE rock = sim::CreateVessel("Rock1", "Rock");
    ASSERT_EQ(0, sim::DockVessels(a, b));
    // Code 1 means the first vessel's port is taken, 2 the second's, 3 that this pair cannot dock
    // at all, 4 that a vessel is missing. Code 3 covers several reasons, so the words are worked
    // out from the pair as well. Rock1 is tried on both sides because the text must name the
    // vessel without a port, not simply the first.
    struct Case {
        OBJHANDLE x, y;
        int code;
        const char *words;
    } cases[] = {
        {a, c, 1, "port 0 of A is docked already"},
        {c, b, 2, "port 0 of B is docked already"},
        {c, c, 3, "a vessel cannot dock to itself"},
        {c, rock, 3, "Rock1 has no docking port"},
        {rock, c, 3, "Rock1 has no docking port"},
        {c, nullptr, 4, "no such vessel"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.code, sim::DockVessels(k.x, k.y)) << k.words;
        EXPECT_EQ(k.words, sim::DockRefusalReason(k.x, k.y, k.code));
    }
}

TEST_F(SimWorld, DockingPairsPortsAndTellsBothVesselsInOrder) {
    OBJHANDLE a = Make("Rescue1"), b = Make("KOBA1");
    Log().clear();
    lines->clear();
    ASSERT_EQ(0, sim::DockVessels(a, b));
    VESSEL *va = oapiGetVesselInterface(a), *vb = oapiGetVesselInterface(b);
    EXPECT_EQ(b, va->GetDockStatus(va->GetDockHandle(0)));
    EXPECT_EQ(a, vb->GetDockStatus(vb->GetDockHandle(0)));
    // Each entry gives the vessel told, its port and its new mate. The vessel named first in the
    // call hears first, on docking and on undocking alike.
    EXPECT_EQ((std::vector<std::string>{"dockevent Rescue1 0 KOBA1", "dockevent KOBA1 0 Rescue1"}), Log());
    EXPECT_EQ(1, sim::DockVessels(a, b));  // port in use
    Log().clear();
    EXPECT_TRUE(sim::UndockVessel(a));
    EXPECT_EQ(nullptr, va->GetDockStatus(va->GetDockHandle(0)));
    EXPECT_EQ(nullptr, vb->GetDockStatus(vb->GetDockHandle(0)));
    EXPECT_EQ((std::vector<std::string>{"dockevent Rescue1 0 null", "dockevent KOBA1 0 null"}), Log());
    EXPECT_FALSE(sim::UndockVessel(a));
    // The refused second docking and the second undocking left no line. The undock line names only
    // the vessel that was asked to undock.
    EXPECT_EQ((std::vector<std::string>{"[      0.00] dock Rescue1 KOBA1", "[      0.00] undock Rescue1"}), *lines);

    // Deleting a docked vessel frees its mate, who hears of it.
    ASSERT_EQ(0, va->Dock(b, 0, 0, 1));
    Log().clear();
    oapiDeleteVessel(a);
    EXPECT_EQ(nullptr, vb->GetDockStatus(vb->GetDockHandle(0)));
    // The mate is told before the deleted vessel's exit, so during its callback the other object
    // still exists.
    EXPECT_EQ((std::vector<std::string>{"dockevent KOBA1 0 null", "exit Rescue1"}), Log());
}

TEST_F(SimWorld, TheHudOfTheFocusVesselIsRecordedWithTheDeviceDefaults) {
    OBJHANDLE a = Make("A"), b = Make("B");
    P(a)->onDrawHud = [](Probe *, HDC dc) {
        // Drawn before any setting is changed, so this text carries the defaults that the checks
        // on t0 look for.
        TextOutA(dc, 1, 2, "plain", 5);
        // Each setter returns the value it replaces, so these four calls also read the defaults:
        // left aligned, black on white, opaque.
        EXPECT_EQ((UINT)TA_LEFT, SetTextAlign(dc, TA_CENTER));
        EXPECT_EQ(RGB(0, 0, 0), SetTextColor(dc, RGB(0, 128, 0)));
        EXPECT_EQ(RGB(255, 255, 255), SetBkColor(dc, RGB(200, 0, 0)));
        EXPECT_EQ(OPAQUE, SetBkMode(dc, TRANSPARENT));
        TextOutA(dc, 512, 10, "AIRLOCK\0CAM", 11);  // the given length, inner zero and all
        TextOutA(dc, 0, 0, "neg", -1);              // refused
        // A device context that is not the canvas is ignored.
        int other = 0;
        HDC fake = reinterpret_cast<HDC>(&other);
        EXPECT_EQ(0u, SetTextAlign(fake, TA_RIGHT));
        EXPECT_FALSE(TextOutA(fake, 0, 0, "x", 1));
    };
    P(b)->onDrawHud = [](Probe *, HDC dc) { TextOutA(dc, 0, 0, "B", 1); };
    sim::Step();
    EXPECT_TRUE(sim::HudFrame().empty());  // no focus, no HUD
    sim::SetFocus(a);
    Log().clear();
    sim::Step();
    // The HUD callback is the last entry of the step and is given the canvas size.
    EXPECT_EQ("hud A 1024x768", Log().back());
    // Four texts were sent and two count: the one with the negative length and the one to the
    // foreign context are dropped.
    ASSERT_EQ(2u, sim::HudFrame().size());
    // These refer into the recorded frame, which the next step draws over, so they are read before
    // that step.
    const sim::HudText &t0 = sim::HudFrame()[0], &t1 = sim::HudFrame()[1];
    EXPECT_EQ(1, t0.x);
    EXPECT_EQ(2, t0.y);
    EXPECT_EQ((unsigned)TA_LEFT, t0.align);
    EXPECT_EQ(RGB(0, 0, 0), t0.color);
    EXPECT_EQ(OPAQUE, t0.bkMode);
    EXPECT_EQ(std::string("AIRLOCK\0CAM", 11), t1.text);
    EXPECT_EQ((unsigned)TA_CENTER, t1.align);
    EXPECT_EQ(RGB(0, 128, 0), t1.color);
    EXPECT_EQ(RGB(200, 0, 0), t1.bkColor);
    EXPECT_EQ(TRANSPARENT, t1.bkMode);
    EXPECT_EQ(a, sim::HudFrameVessel());
    // Each frame starts afresh, defaults included.
    sim::Step();
    ASSERT_EQ(2u, sim::HudFrame().size());
    EXPECT_EQ(RGB(0, 0, 0), sim::HudFrame()[0].color);
}

TEST_F(SimWorld, EachHudFrameHoldsOnlyItsOwnTexts) {
    // The canvas keeps the room of earlier texts: a shorter or smaller frame
    // after a larger one must show nothing of it.
    OBJHANDLE a = Make("A");
    // Static so that the lambda can use it without a capture. The value therefore outlives the
    // test, which is why the last line sets it back to 3 for a repeated run.
    static int texts = 3;
    P(a)->onDrawHud = [](Probe *, HDC dc) {
        const std::string longText(300, 'L');
        for (int i = 0; i < texts; ++i) TextOutA(dc, i, 0, texts == 3 ? longText.c_str() : "ab", texts == 3 ? 300 : 2);
    };
    sim::SetFocus(a);
    sim::Step();
    ASSERT_EQ(3u, sim::HudFrame().size());
    // The third text is checked at full length, so that the room it leaves behind is large enough
    // to show up in the smaller frames that follow.
    EXPECT_EQ(std::string(300, 'L'), sim::HudFrame()[2].text);
    texts = 2;
    sim::Step();
    ASSERT_EQ(2u, sim::HudFrame().size());
    EXPECT_EQ("ab", sim::HudFrame()[0].text);
    EXPECT_EQ("ab", sim::HudFrame()[1].text);
    EXPECT_EQ(1, sim::HudFrame()[1].x);
    texts = 0;
    sim::Step();
    EXPECT_TRUE(sim::HudFrame().empty());
    texts = 3;
}

TEST_F(SimWorld, AHudFrameDrawnOverTheLastOneShowsExactlyItsOwnTexts) {
    // Each text is written over the last frame's in its place: every field
    // and every byte must be this frame's, whether the text is the same,
    // differs in a byte or in length, or the frame grows again after
    // shrinking.
    struct Text {
        int x;
        COLORREF color;
        std::string text;
    };
    // Static for the capture-free lambda; it is filled before each step and emptied at the end of
    // the test.
    static std::vector<Text> frame;
    // Each row is drawn over the one before it. The fourth has a single empty text, which still
    // counts as one, the fifth grows from one text to three, and the sixth repeats the fifth
    // exactly.
    const std::vector<std::vector<Text>> frames = {
        {{1, RGB(0, 128, 0), "Oxygen tank level: 99.57 %"}, {2, RGB(0, 128, 0), "ab"}},
        {{1, RGB(0, 128, 0), "Oxygen tank level: 99.56 %"}, {2, RGB(0, 128, 0), "ab"}},  // one byte
        {{7, RGB(255, 0, 0), "Oxygen tank level: 99.56 %"}, {2, RGB(0, 128, 0), "abc"}},  // place, colour, length
        {{7, RGB(255, 0, 0), ""}},                                                         // shorter, an empty text
        {{3, RGB(0, 0, 255), "x"}, {4, RGB(0, 0, 255), std::string(40, 'M')}, {5, RGB(0, 0, 255), "ab"}},
        {{3, RGB(0, 0, 255), "x"}, {4, RGB(0, 0, 255), std::string(40, 'M')}, {5, RGB(0, 0, 255), "ab"}},
    };
    OBJHANDLE a = Make("A");
    P(a)->onDrawHud = [](Probe *, HDC dc) {
        for (const Text &t : frame) {
            SetTextColor(dc, t.color);
            // Passes pointer and length, so an empty text is drawn as a text of length 0 instead
            // of being left out.
            TextOutA(dc, t.x, 0, t.text.data(), (int)t.text.size());
        }
    };
    sim::SetFocus(a);
    for (size_t f = 0; f < frames.size(); ++f) {
        frame = frames[f];
        sim::Step();
        const std::vector<sim::HudText> &shown = sim::HudFrame();
        // Fatal on a mismatch, because the loop below indexes shown by the size of frame.
        ASSERT_EQ(frame.size(), shown.size()) << "frame " << f;
        for (size_t i = 0; i < frame.size(); ++i) {
            EXPECT_EQ(frame[i].x, shown[i].x) << "frame " << f << ", text " << i;
            EXPECT_EQ(frame[i].color, shown[i].color) << "frame " << f << ", text " << i;
            EXPECT_EQ(frame[i].text, shown[i].text) << "frame " << f << ", text " << i;
        }
    }
    frame.clear();
}

TEST_F(SimWorld, RecordsTheClassCapabilities) {
    probe::g_onClassCaps = [](Probe *p) {
        p->SetCW(0.1, 0.2, 0.3, 0.4);
        p->SetPitchMomentScale(1e-4);
        PROPELLANT_HANDLE t1 = p->CreatePropellantResource(100);
        // A tank of 50 holding 10: the third argument is not a mass, and the record must show 10
        // and not a full tank.
        PROPELLANT_HANDLE t2 = p->CreatePropellantResource(50, 10, 0.5);
        THRUSTER_HANDLE th[2] = {p->CreateThruster(_V(1, 0, 0), _V(0, 1, 0), 20, t1, 300, 250, 1000),
                                 p->CreateThruster(_V(-1, 0, 0), _V(0, -1, 0), 30, t2)};
        p->CreateThrusterGroup(th, 2, THGROUP_ATT_PITCHUP);
        // Starts at the second thruster, so th[1] belongs to both groups.
        p->CreateThrusterGroup(th + 1, 1, THGROUP_MAIN);
        MESHHANDLE m = oapiLoadMeshGlobal("tarn\\koba");
        // Loading the same mesh again gives the same handle.
        EXPECT_EQ(m, oapiLoadMeshGlobal("tarn\\koba"));
        VECTOR3 ofs = _V(0, 1, 0);
        EXPECT_EQ(0u, p->InsertMesh(m, 0, &ofs));
        EXPECT_EQ(1u, p->InsertMesh(oapiLoadMeshGlobal("tarn\\koba_fired"), 1));
        p->SetMeshVisibilityMode(1, MESHVIS_NEVER);
        unsigned anim = p->CreateAnimation(0.25);
        // The record's transform is read through a pointer after this callback has returned, so
        // the group list and the scaling are static and outlast it.
        static unsigned grp[1] = {3};
        static MGROUP_SCALE scale(0, grp, 1, _V(0, 0, 0), _V(2, 2, 2));
        ANIMATIONCOMPONENT_HANDLE c = p->AddAnimationComponent(anim, 0, 0.5, &scale);
        p->AddAnimationComponent(anim, 0.5, 1, &scale, c);
        // The number after the last animation belongs to none, so adding to it gives null and
        // setting it gives false.
        EXPECT_EQ(nullptr, p->AddAnimationComponent(anim + 1, 0, 1, &scale));
        p->SetAnimation(anim, 0.75);
        EXPECT_FALSE(p->SetAnimation(anim + 1, 0.75));
    };
    OBJHANDLE h = Make("Caps");
    const HostVesselData *r = sim::Record(h);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0.3, r->cw[2]);
    EXPECT_TRUE(r->pitchMomentScaleSet);
    EXPECT_FALSE(r->bankMomentScaleSet);
    ASSERT_EQ(2u, r->propellants.size());
    EXPECT_EQ(100, r->propellants[0].mass);  // -1 fills the tank
    EXPECT_EQ(10, r->propellants[1].mass);
    // 1000 empty + 100 + 10
    EXPECT_EQ(1110, oapiGetVesselInterface(h)->GetMass());
    ASSERT_EQ(2u, r->thrusters.size());
    EXPECT_EQ(r->propellants[0].id, r->thrusters[0].propellant);
    EXPECT_EQ(1000, r->thrusters[0].pRef);
    // The second thruster was created without a reference pressure and gets this default, while
    // the first keeps the 1000 it was given.
    EXPECT_EQ(101400.0, r->thrusters[1].pRef);
    ASSERT_EQ(2u, r->thrusterGroups.size());
    EXPECT_EQ((std::vector<uint32_t>{r->thrusters[0].id, r->thrusters[1].id}), r->thrusterGroups[0].thrusters);
    EXPECT_EQ(THGROUP_MAIN, r->thrusterGroups[1].type);
    ASSERT_EQ(2u, r->meshes.size());
    EXPECT_EQ("tarn\\koba", r->meshes[0].name);
    EXPECT_EQ(1.0, r->meshes[0].offset.y);
    EXPECT_EQ(MESHVIS_NEVER, r->meshes[1].visibility);
    // Two insertions and then the visibility change, in the order they were made.
    ASSERT_EQ(3u, r->meshChanges.size());
    EXPECT_EQ(sim::MeshChange::VISIBILITY, r->meshChanges[2].kind);
    ASSERT_EQ(1u, r->animations.size());
    EXPECT_EQ(0.25, r->animations[0].initialState);
    EXPECT_EQ(0.75, r->animations[0].state);
    // One call counts; the refused one on the unknown animation does not.
    EXPECT_EQ(1, r->animations[0].setCalls);
    ASSERT_EQ(2u, r->animations[0].components.size());
    EXPECT_EQ(r->animations[0].components[0].id, r->animations[0].components[1].parent);
    EXPECT_EQ(MGROUP_TRANSFORM::SCALE, r->animations[0].components[1].transform->Type());

    // The mass falls from 1110 to the empty 1000, and the thrusters stay in the record but lose
    // their tank, shown by id 0. The pointer r reads the live record, so it needs no second
    // lookup.
    oapiGetVesselInterface(h)->ClearPropellantResources();
    EXPECT_EQ(1000, oapiGetVesselInterface(h)->GetMass());
    EXPECT_EQ(0u, r->thrusters[0].propellant);
}

TEST_F(SimWorld, BeaconsAreReadThroughTheModulesPointers) {
    // Static, because the record reads them through pointers long after the callback that handed
    // them over.
    static VECTOR3 pos = {0, 1, 0}, col = {1, 0, 0};
    static BEACONLIGHTSPEC light = {BEACONSHAPE_STAR, &pos, &col, 1, 0.5, 0, 0, 0, false};
    probe::g_onClassCaps = [](Probe *p) { p->AddBeacon(&light); };
    OBJHANDLE h = Make("B");
    const HostVesselData *r = sim::Record(h);
    ASSERT_EQ(1u, r->beacons.size());
    // Changed after creation and without telling the vessel. The record has to show it, so it must
    // keep the module's pointer and not a copy; the colour below is one pointer further away.
    light.active = true;
    col = _V(0, 1, 0);
    EXPECT_TRUE(r->beacons[0]->active);
    EXPECT_EQ(1.0, r->beacons[0]->col->y);
}

TEST(SimReset, RefusesSettingsItCannotRun) {
    // Each row has one bad setting, and the error must contain the word in the last column, so a
    // refusal for the wrong reason fails too. Zero and a negative step length are both refused.
    struct Case {
        double dt;
        const char *body;
        const char *root;
        const char *mentions;
    } cases[] = {
        {0, "Moon", "", "step length"},
        {-0.05, "Moon", "", "step length"},
        {0.05, "Mars", "", "Mars"},
        {0.05, "Moon", "/no/such/folder/anywhere", "/no/such/folder/anywhere"},
    };
    for (const Case &c : cases) {
        sim::WorldOptions o;
        o.dt = c.dt;
        o.body = c.body;
        o.root = c.root;
        EXPECT_FALSE(sim::ResetWorld(o)) << c.mentions;
        EXPECT_NE(std::string::npos, sim::LastError().find(c.mentions)) << sim::LastError();
    }
    sim::WorldOptions earth;
    // Given in lower case on purpose: the world accepts it and answers with its own spelling,
    // "Earth".
    earth.body = "earth";
    ASSERT_TRUE(sim::ResetWorld(earth));
    EXPECT_STREQ("Earth", sim::BodyName());
    // The lookup by name finds the body as well as vessels.
    EXPECT_EQ(sim::BodyHandle(), probe::ByName("Earth"));
    char name[8];
    oapiGetObjectName(sim::BodyHandle(), name, sizeof name);
    EXPECT_STREQ("Earth", name);
}

TEST_F(SimWorld, AddOnsWriteTheirOwnTranscriptLines) {
    SimTranscriptLine("sound", "SoundOption3 0 13 1");
    sim::Step();
    // An empty text leaves no blank behind the kind, and the null kind below is written as "-".
    // Neither call may fail, since add-ons can pass anything.
    SimTranscriptLine("sound", "");
    SimTranscriptLine(nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"[      0.00] sound SoundOption3 0 13 1", "[      0.05] sound",
                                        "[      0.05] -"}),
              *lines);
}

}  // namespace
