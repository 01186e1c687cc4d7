// The sound add-on stand-in as a vessel module meets it: loaded by the
// simulator from Modules/Plugin/Sonex.dll, its functions found by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addons/tests/AddonTestRoot.h"
#include "addons/sound/SonexAddon.h"

namespace {

// Loads the sound DLL into a simulator world through the plugin loader and calls its exports by
// name, as a vessel module would. The fixture installs one build of the library, resets the world
// so that it gets loaded, and keeps the module handle and the transcript buffer for the test body.
// Tests fetch typed function pointers with Fn, call them, and compare both the results and the
// transcript lines that Take drains. The name table serves the full build and the variants alike.
const char *const ALL_NAMES[] = {"LoadVesselWaveSonex3", "PlayVesselWaveSonex3", "PlayVesselExclusiveWaveSonex3",
                                 "StopVesselWave3",      "IsPlayingVesselWave3", "IsPlayingRadioVesselWave",
                                 "SoundOption3",         "SetFrequency",         "GetVesselSoundID3",
                                 "ReplaceStockSonex3",   "GetVersionSonex3"};

class AddonSonex : public ::testing::Test {
protected:
    // A fatal failure inside Start returns only from Start, but googletest then skips the test
    // body, so tests can use module and lines without checking them.
    void SetUp() override { Start(addontest::BuiltRoot() + "/Modules/Plugin/Sonex.dll"); }

    // library: the real path of the build to install as Modules/Plugin/Sonex.dll.
    void Start(const std::string &library) {
        // The order matters: the world's root must exist before the library is copied into it, and
        // the copy must be in place before the reset that loads plugins.
        ASSERT_TRUE(addontest::StartWorld("sonex", {}, {}, 0.05, false));
        ASSERT_TRUE(addontest::CopyIntoRoot(library, "Modules/Plugin/Sonex.dll")) << library;
        sim::WorldOptions o = sim::Options();
        o.loadPlugins = true;
        ASSERT_TRUE(sim::ResetWorld(o)) << sim::LastError();
        // GetModuleHandleA only finds a module that is already loaded, so a non-null handle shows
        // that the reset loaded the DLL and not this test.
        module = GetModuleHandleA("Sonex.dll");
        ASSERT_NE(module, nullptr);
        sim::RegisterPlainClass("Plain", 1000, 1);
        lines = &sim::CaptureTranscript();
    }

    // F must be the typedef from SonexAddon.h that belongs to the name, as the cast checks
    // nothing. A name the build lacks gives a null pointer, which must not be called.
    template <class F>
    F Fn(const char *name) {
        return reinterpret_cast<F>(GetProcAddress(module, name));
    }

    // The transcript lines printed since the last call, without their time stamps.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (const std::string &l : *lines) {
            // Cuts after the first "] ", so a later one inside a path survives. A line without
            // that mark is kept whole.
            size_t end = l.find("] ");
            out.push_back(end == std::string::npos ? l : l.substr(end + 2));
        }
        // Empties the captured buffer itself, so the next Take starts from here. Tests also call
        // Take just to drop the lines of their setup.
        lines->clear();
        return out;
    }

    HMODULE module = nullptr;
    std::vector<std::string> *lines = nullptr;
};

TEST_F(AddonSonex, ExportsAllElevenNames) {
    for (const char *name : ALL_NAMES) EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
}

TEST_F(AddonSonex, HandsOutOneIdPerVesselInOrderOfFirstRequest) {
    OBJHANDLE a = sim::CreateVessel("KOBA1", "Plain");
    OBJHANDLE b = sim::CreateVessel("Rescue1", "Plain");
    auto id = Fn<SonexGetVesselSoundIdFunc>("GetVesselSoundID3");
    Take();
    // The vessel created second asks first and gets 0: ids follow the order of requests, not of
    // creation. This also needs a slot list that is empty when the test starts.
    EXPECT_EQ(id(b), 0);
    EXPECT_EQ(id(a), 1);
    EXPECT_EQ(id(b), 0);  // asked again: the same id
    EXPECT_EQ(id(nullptr), -1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"sound GetVesselSoundID3 Rescue1 0", "sound GetVesselSoundID3 KOBA1 1",
                                                "sound GetVesselSoundID3 Rescue1 0",
                                                "sound GetVesselSoundID3 (null) -1"}));
}

TEST_F(AddonSonex, GivesNoIdToTheSixtyFirstVesselOrToAHandleThatIsNoVessel) {
    auto id = Fn<SonexGetVesselSoundIdFunc>("GetVesselSoundID3");
    // Takes ids 0 to 59, which fills the table; the next new vessel gets -1 although its handle is
    // valid.
    for (int i = 0; i < SONEX_MAX_IDS; ++i) {
        OBJHANDLE v = sim::CreateVessel("V" + std::to_string(i), "Plain");
        ASSERT_EQ(id(v), i);
    }
    OBJHANDLE late = sim::CreateVessel("Late", "Plain");
    EXPECT_EQ(id(late), -1);
    // A non-null handle without a vessel interface prints "?" as its name, whereas a null handle
    // prints "(null)".
    EXPECT_EQ(id(U32ToHandle(0x7fff0000u)), -1);
    std::vector<std::string> got = Take();
    // Guards the index below: with fewer than two lines, size() - 2 would wrap around.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], "sound GetVesselSoundID3 Late -1");
    EXPECT_EQ(got.back(), "sound GetVesselSoundID3 ? -1");
}

// Every call prints one line with its arguments in call order; the result
// says whether the id, wave or option was acceptable.
TEST_F(AddonSonex, PrintsEveryCallAndRefusesWhatItDoesNotKnow) {
    OBJHANDLE a = sim::CreateVessel("KOBA1", "Plain");
    ASSERT_EQ(Fn<SonexGetVesselSoundIdFunc>("GetVesselSoundID3")(a), 0);
    Take();
    auto option = Fn<SonexSoundOptionFunc>("SoundOption3");
    auto replace = Fn<SonexReplaceStockFunc>("ReplaceStockSonex3");
    auto load = Fn<SonexLoadWaveFunc>("LoadVesselWaveSonex3");
    auto play = Fn<SonexPlayWaveFunc>("PlayVesselWaveSonex3");
    auto exclusive = Fn<SonexPlayExclusiveFunc>("PlayVesselExclusiveWaveSonex3");
    auto stop = Fn<SonexStopWaveFunc>("StopVesselWave3");
    auto playing = Fn<SonexIsPlayingFunc>("IsPlayingVesselWave3");
    auto radio = Fn<SonexIsPlayingRadioFunc>("IsPlayingRadioVesselWave");
    auto freq = Fn<SonexSetFrequencyFunc>("SetFrequency");
    auto version = Fn<SonexGetVersionFunc>("GetVersionSonex3");

    // The calls run while the array is being initialised, and a braced list is evaluated left to
    // right. Rows therefore depend on the ones above: playing wave 3 gives 0 before its load row
    // and 1 after it. Moving a row can change its expected result.
    struct Case {
        int result, expected;
        const char *line;
    } cases[] = {
        {option(0, 13, 1), 1, "sound SoundOption3 0 13 1"},
        {option(0, 1, 0), 1, "sound SoundOption3 0 1 0"},
        {option(0, 17, 0), 1, "sound SoundOption3 0 17 0"},
        {option(0, 0, 1), 0, "sound SoundOption3 0 0 1"},
        {option(0, 18, 1), 0, "sound SoundOption3 0 18 1"},
        {option(1, 13, 1), 0, "sound SoundOption3 1 13 1"},  // id 1 was never handed out
        {option(-1, 13, 1), 0, "sound SoundOption3 -1 13 1"},
        {replace(0, "Sound\\KOBA\\aircond.wav", 14), 1, "sound ReplaceStockSonex3 0 Sound\\KOBA\\aircond.wav 14"},
        {replace(0, nullptr, 14), 0, "sound ReplaceStockSonex3 0 (null) 14"},
        {replace(0, "x.wav", 99), 0, "sound ReplaceStockSonex3 0 x.wav 99"},
        {replace(0, "", 3), 1, "sound ReplaceStockSonex3 0 \"\" 3"},
        // A line end in a path would split the transcript line.
        {replace(0, "a\nb\tc.wav", 2), 1, "sound ReplaceStockSonex3 0 a?b?c.wav 2"},
        {play(0, 3, 1, 255, 0), 0, "sound PlayVesselWaveSonex3 0 3 1 255 0"},  // wave 3 not loaded yet
        {load(0, 3, "Sound\\KOBA\\beep.wav", 0), 1, "sound LoadVesselWaveSonex3 0 3 Sound\\KOBA\\beep.wav 0"},
        {load(0, 64, "x.wav", 0), 0, "sound LoadVesselWaveSonex3 0 64 x.wav 0"},
        {load(0, 4, "y.wav", 0), 1, "sound LoadVesselWaveSonex3 0 4 y.wav 0"},
        {playing(0, 3), 0, "sound IsPlayingVesselWave3 0 3"},
        {play(0, 3, 1, 255, 22050), 1, "sound PlayVesselWaveSonex3 0 3 1 255 22050"},
        {playing(0, 3), 1, "sound IsPlayingVesselWave3 0 3"},
        {radio(0, 3), 1, "sound IsPlayingRadioVesselWave 0 3"},
        // An exclusive wave stops the vessel's others.
        {exclusive(0, 4, 0, 200, 0), 1, "sound PlayVesselExclusiveWaveSonex3 0 4 0 200 0"},
        {playing(0, 3), 0, "sound IsPlayingVesselWave3 0 3"},
        {playing(0, 4), 1, "sound IsPlayingVesselWave3 0 4"},
        {stop(0, 4), 1, "sound StopVesselWave3 0 4"},
        {playing(0, 4), 0, "sound IsPlayingVesselWave3 0 4"},
        {stop(5, 4), 0, "sound StopVesselWave3 5 4"},
        {freq(0, 4, 11025), 1, "sound SetFrequency 0 4 11025"},
        {freq(0, -1, 11025), 0, "sound SetFrequency 0 -1 11025"},
        {version(), SONEX_VERSION, "sound GetVersionSonex3"},
    };
    // The calls above ran in array order, so the lines came in the same order.
    std::vector<std::string> got = Take();
    // Must be fatal, since the loop indexes cases by the number of lines printed.
    ASSERT_EQ(got.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], cases[i].line);
        EXPECT_EQ(cases[i].result, cases[i].expected) << cases[i].line;
    }
}

TEST_F(AddonSonex, CutsALongPathInItsLine) {
    OBJHANDLE a = sim::CreateVessel("KOBA1", "Plain");
    ASSERT_EQ(Fn<SonexGetVesselSoundIdFunc>("GetVesselSoundID3")(a), 0);
    Take();
    // Of the 300 characters, 200 reach the line; the sound number still follows, because only the
    // path is cut.
    std::string path(300, 'p');
    EXPECT_EQ(Fn<SonexReplaceStockFunc>("ReplaceStockSonex3")(0, path.c_str(), 14), 1);
    EXPECT_EQ(Take(), std::vector<std::string>{"sound ReplaceStockSonex3 0 " + std::string(200, 'p') + " 14"});
}

// The two variants stand for older installations: each lacks exactly one
// name, and the simulator loads them in the same place.
struct Variant {
    const char *library;
    const char *missing;
};

class AddonSonexVariant : public AddonSonex, public ::testing::WithParamInterface<Variant> {
protected:
    // Replaces the base SetUp without calling it, so the full build is never installed first. The
    // variant goes in under the same file name, which keeps the module lookup in Start valid.
    void SetUp() override { Start(std::string(KOBA_ADDON_VARIANTS) + "/" + GetParam().library); }
};

TEST_P(AddonSonexVariant, LacksOnlyItsOneName) {
    for (const char *name : ALL_NAMES) {
        // Compares text, not pointers. Checking equality both ways fails if the missing name is
        // present, and also if one of the other ten is absent.
        bool expectMissing = std::string(name) == GetParam().missing;
        EXPECT_EQ(GetProcAddress(module, name) == nullptr, expectMissing) << name;
    }
}

// Only GetVesselSoundID3 adds sound slots, so in the "noid" build every function taking an id
// would return 0. The test for these builds looks up names and calls none.
INSTANTIATE_TEST_SUITE_P(Builds, AddonSonexVariant,
                         ::testing::Values(Variant{"nofreq/Sonex.dll", "SetFrequency"},
                                           Variant{"noid/Sonex.dll", "GetVesselSoundID3"}));

}  // namespace
