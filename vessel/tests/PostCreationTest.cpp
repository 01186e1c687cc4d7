// After creation: the sound configuration, the docking beacon and the
// transponder.
#include "sound/tests/FakeSonex.h"
#include "vessel/tests/ShelterFixture.h"

using namespace shelter_test;

namespace {

struct Expected {
    const char *name;
    int number;     // option or stock sound
    int value;      // SoundOption3
    const char *path;
};

void ExpectSoundSetup(OBJHANDLE vessel, int intact, const char *airCond) {
    const Expected rows[] = {
        {"SoundOption3", 13, intact, ""},       {"ReplaceStockSonex3", 14, 0, airCond},
        {"SoundOption3", 14, 0, ""},            {"SoundOption3", 3, 1, ""},
        {"SoundOption3", 1, 0, ""},             {"SoundOption3", 9, 0, ""},
        {"SoundOption3", 12, 1, ""},            {"SoundOption3", 16, 0, ""},
        {"SoundOption3", 17, 0, ""},            {"SoundOption3", 8, 1, ""},
    };
    const std::vector<fake_sonex::Call> &calls = fake_sonex::Calls();
    ASSERT_EQ(calls.size(), 11u);
    EXPECT_EQ(calls[0].name, "GetVesselSoundID3");
    EXPECT_EQ(calls[0].vessel, vessel);
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const fake_sonex::Call &c = calls[i + 1];
        EXPECT_EQ(c.name, rows[i].name);
        EXPECT_EQ(c.a, 7);
        EXPECT_EQ(c.b, rows[i].number);
        if (c.name == "SoundOption3")
            EXPECT_EQ(c.c, rows[i].value);
        else
            EXPECT_EQ(c.path, rows[i].path);
    }
}

}  // namespace

class PostCreationTest : public ShelterTest {};

TEST_F(PostCreationTest, NewShelterConfiguresItsSounds) {
    fake_sonex::Install();
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->soundId, 7);
    ExpectSoundSetup(v->GetHandle(), 1, "Sound\\KOBA\\aircond.wav");
}

TEST_F(PostCreationTest, SleepingShelterGetsTheCryogenicAirConditioning) {
    fake_sonex::Install();
    ShuttlePB *v = CreateFromLines({"SAVEVAR00 0" + Mark() + "2.00,1" + Mark() + "1,"});
    ASSERT_TRUE(v);
    // The load's own switch came before the connection: nothing reached the
    // add-on then.
    ExpectSoundSetup(v->GetHandle(), 1, "Sound\\KOBA\\aircondcryo.wav");
}

TEST_F(PostCreationTest, DestroyedShelterKeepsOptionThirteenOff) {
    fake_sonex::Install();
    ShuttlePB *v = CreateFromLines({"SAVEVAR00 2" + Mark() + "1,"});
    ASSERT_TRUE(v);
    ExpectSoundSetup(v->GetHandle(), 0, "Sound\\KOBA\\aircond.wav");
}

TEST_F(PostCreationTest, RefusedSoundIdMakesNoCalls) {
    fake_sonex::Install();
    fake_sonex::NextSoundId() = -1;
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->soundId, -1);
    ASSERT_EQ(fake_sonex::Calls().size(), 1u);  // only the id request
    // The radio is set up all the same.
    EXPECT_TRUE(Rec(v)->transponderEnabled);
}

struct ChannelCase {
    double idsDraw, xpdrDraw;
    unsigned long ids, xpdr;
};

TEST_F(PostCreationTest, ChannelsAtTheEndsOfTheRandomRange) {
    const ChannelCase cases[] = {
        // int(0.99999 x 630) = int(629.9937) = 629.
        {0.99999, 0.0, 629, 0},
        {0.0, 0.99999, 0, 629},
        // int(0.5 x 630) = 315; int(0.0015 x 630) = int(0.945) = 0.
        {0.5, 0.0015, 315, 0},
    };
    for (const ChannelCase &c : cases) {
        SCOPED_TRACE(c.idsDraw);
        StartWorld(0.05);
        ShuttlePB *v = Create();
        ASSERT_TRUE(v);
        // Post-creation again, with the next two draws known: the docking
        // beacon draws first, the transponder second.
        sim::PushRandValues({c.idsDraw, c.xpdrDraw});
        v->clbkPostCreation();
        HostVesselData *r = Rec(v);
        ASSERT_EQ(r->docks.size(), 1u);
        EXPECT_TRUE(r->docks[0].idsEnabled);
        EXPECT_EQ(r->docks[0].idsChannel, c.ids);
        EXPECT_TRUE(r->transponderEnabled);
        EXPECT_EQ(r->transponderChannel, c.xpdr);
    }
}

TEST_F(PostCreationTest, GenericCockpitHidesTheHostsIndicators) {
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->clbkLoadGenericCockpit());
    EXPECT_EQ(sim::DefNavDisplay(), 0);
    EXPECT_EQ(sim::DefRcsDisplay(), 0);
}

TEST_F(PostCreationTest, EveryCreationDrawsNewChannels) {
    sim::PushRandValues({0.1, 0.5, 0.25});
    ShuttlePB *v = Create();
    ASSERT_TRUE(v);
    // The airlock's scan timer takes the first draw at set-up; post-creation
    // then takes 0.5 and 0.25: 315 and int(157.5) = 157.
    EXPECT_EQ(Rec(v)->docks[0].idsChannel, 315u);
    EXPECT_EQ(Rec(v)->transponderChannel, 157u);
}
