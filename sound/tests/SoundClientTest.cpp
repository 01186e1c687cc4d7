// The sound client: finding the add-on, its refusals, the guarded calls and
// the log file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "sound/SoundClient.h"
#include "sound/tests/FakeSonex.h"

namespace {

// Drives the client's calls against a recording fake DLL and checks three things: the returned
// number, the calls that reached the fake and the exact bytes of the log. A test installs the
// fake, connects so that the client stores the function addresses, then makes the guarded calls.
// The client's function table, its entry count and the fake's call list are shared state, so the
// expected values hold only from a fresh start.
const std::string HEADER = "Sonex Log Started\n*****************************\n\n";
const std::string RULE = "--------------------------------------\n";  // 38 minus signs
const char *const NOT_LOADED =
    "ERR01= Vessel->ConnectToSonexDLL3: Unable to connect to Sonex 3.5 - not installed or activated";
const char *const NULL_VESSEL = "ERR01= Vessel->ConnectToSonexDLL3: A vessel passed a NULL handle to this function";
const char *const MISSING = "ERR02= ConnectToSonexDLL3: Unable to find routines missing Sonex3.5 ?";
const char *const OLD = "ERR03= unable to connect to GetMyID, Older Sonex.dll ?";

// The client ends each non-null text with a newline, so an entry whose second text is "" closes
// with two: the text's own and that of the empty line.
std::string Entry(const std::string &text) { return RULE + text + "\n\n"; }

// Binary mode keeps the line ends as they are on disk. A missing file reads as an empty string,
// which is why absence is checked with LogExists instead.
std::string ReadLog() {
    std::ifstream in("Sonex_Log.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool LogExists() {
    struct stat st;
    return stat("Sonex_Log.txt", &st) == 0;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim::ResetTestWorld()) << sim::LastError();
        // The list is a static that outlives a test; leftovers would upset the checks on its size
        // and on entry 0.
        fake_sonex::Calls().clear();
    }
    // Any vessel handle: the client only hands it on.
    OBJHANDLE Vessel() const { return U32ToHandle(0x10042); }
};

}  // namespace

// A failed module lookup returns before the table is written, so the zeros below need a table that
// was empty beforehand.
TEST_F(SoundTest, AddOnNotLoaded) {
    EXPECT_EQ(ConnectToSonexDLL3(Vessel()), -1);
    EXPECT_EQ(ReadLog(), HEADER + Entry(NOT_LOADED));
    // Nothing reaches any sound function afterwards.
    EXPECT_EQ(SetSoundOption(0, 3, 1), 0);
    EXPECT_EQ(ReplaceStockSound(0, "Sound\\KOBA\\aircond.wav", 14), 0);
    EXPECT_TRUE(fake_sonex::Calls().empty());
}

TEST_F(SoundTest, NullVesselIsRefused) {
    // With the add-on present, only the handle check, which comes before the module lookup, can
    // cause the refusal.
    fake_sonex::Install();
    EXPECT_EQ(ConnectToSonexDLL3(0), -1);
    EXPECT_EQ(ReadLog(), HEADER + Entry(NULL_VESSEL));
    EXPECT_TRUE(fake_sonex::Calls().empty());
}

TEST_F(SoundTest, ConnectsAndAsksForTheVesselsId) {
    fake_sonex::Install();
    EXPECT_EQ(ConnectToSonexDLL3(Vessel()), 7);
    ASSERT_EQ(fake_sonex::Calls().size(), 1u);
    EXPECT_EQ(fake_sonex::Calls()[0].name, "GetVesselSoundID3");
    EXPECT_EQ(fake_sonex::Calls()[0].vessel, Vessel());
    EXPECT_FALSE(LogExists());
}

struct MissingCase {
    const char *missing;
    int result;
    const char *log;  // null: nothing logged
};

TEST_F(SoundTest, EachMissingFunction) {
    const MissingCase cases[] = {
        {"LoadVesselWaveSonex3", -1, MISSING},     {"PlayVesselWaveSonex3", -1, MISSING},
        {"PlayVesselExclusiveWaveSonex3", -1, MISSING}, {"StopVesselWave3", -1, MISSING},
        {"IsPlayingVesselWave3", -1, MISSING},     {"IsPlayingRadioVesselWave", -1, MISSING},
        {"SoundOption3", -1, MISSING},             {"SetFrequency", -1, MISSING},
        {"ReplaceStockSonex3", -1, MISSING},       {"GetVesselSoundID3", -1, OLD},
        // Not needed for an id.
        {"GetVersionSonex3", 7, nullptr},
    };
    for (const MissingCase &c : cases) {
        SCOPED_TRACE(c.missing);
        // Each round starts without a log, so the expected text is one header and one entry, and
        // the last case can show that no file was written.
        HostRemoveFile("Sonex_Log.txt");
        fake_sonex::Install(c.missing);
        EXPECT_EQ(ConnectToSonexDLL3(Vessel()), c.result);
        if (c.log)
            EXPECT_EQ(ReadLog(), HEADER + Entry(c.log));
        else
            EXPECT_FALSE(LogExists());
        // Connecting overwrites every slot, so a function found in one round can't mask its
        // absence in the next.
        fake_sonex::Uninstall();
    }
}

TEST_F(SoundTest, FunctionsFoundBeforeARefusalStayReachable) {
    // Without "SetFrequency" the vessel gets no id, but the option function
    // was found and stays stored.
    fake_sonex::Install("SetFrequency");
    // All names are looked up before the first check for a missing one, so the refusal leaves the
    // other slots filled. The fake answers 1000 + option, here 1003.
    EXPECT_EQ(ConnectToSonexDLL3(Vessel()), -1);
    EXPECT_EQ(SetSoundOption(5, 3, 1), 1003);
}

struct OptionCase {
    int id, option;
    bool reaches;
};

TEST_F(SoundTest, OptionBounds) {
    fake_sonex::Install();
    ASSERT_EQ(ConnectToSonexDLL3(Vessel()), 7);
    // Ids run from 0 to 59 and options from 1 to 17: each limit is tried on the limit and one step
    // beyond.
    const OptionCase cases[] = {
        {5, 0, false}, {5, 18, false}, {60, 3, false}, {-1, 3, false},
        {59, 17, true}, {0, 1, true},  {5, 13, true},
    };
    for (const OptionCase &c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.option);
        fake_sonex::Calls().clear();
        int r = SetSoundOption(c.id, c.option, 1);
        if (c.reaches) {
            EXPECT_EQ(r, 1000 + c.option);  // the add-on's result
            ASSERT_EQ(fake_sonex::Calls().size(), 1u);
            EXPECT_EQ(fake_sonex::Calls()[0].a, c.id);
            EXPECT_EQ(fake_sonex::Calls()[0].b, c.option);
            EXPECT_EQ(fake_sonex::Calls()[0].c, 1);
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(fake_sonex::Calls().empty());
        }
    }
}

struct StockCase {
    int id;
    const char *path;
    int stock;
    bool reaches;
};

TEST_F(SoundTest, StockSoundBounds) {
    fake_sonex::Install();
    ASSERT_EQ(ConnectToSonexDLL3(Vessel()), 7);
    // Only the id and the path are guarded. The stock number passes through unchecked: 99 gives
    // 2099 and -3 gives 1997.
    const StockCase cases[] = {
        {5, nullptr, 14, false}, {60, "a.wav", 14, false}, {-1, "a.wav", 14, false},
        {5, "a.wav", 99, true},  {59, "b.wav", 14, true},  {0, "c.wav", -3, true},
    };
    for (const StockCase &c : cases) {
        SCOPED_TRACE(c.id);
        fake_sonex::Calls().clear();
        int r = ReplaceStockSound(c.id, c.path, c.stock);
        if (c.reaches) {
            EXPECT_EQ(r, 2000 + c.stock);
            ASSERT_EQ(fake_sonex::Calls().size(), 1u);
            EXPECT_EQ(fake_sonex::Calls()[0].path, c.path);
            EXPECT_EQ(fake_sonex::Calls()[0].b, c.stock);
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(fake_sonex::Calls().empty());
        }
    }
}

// A null text leaves out its whole line, while "" still writes an empty one. The header appears
// once, because the later calls find the file.
TEST_F(SoundTest, LogEntriesAndNullTexts) {
    WriteSoundLog("first", "");
    WriteSoundLog("second", nullptr);
    WriteSoundLog(nullptr, "third");
    EXPECT_EQ(ReadLog(), HEADER + RULE + "first\n\n" + RULE + "second\n" + RULE + "third\n");
}

TEST_F(SoundTest, ExistingLogIsOnlyAppendedTo) {
    {
        std::ofstream out("Sonex_Log.txt", std::ios::binary);
        out << "earlier run\n";
    }
    WriteSoundLog("now", "");
    EXPECT_EQ(ReadLog(), "earlier run\n" + Entry("now"));
}

TEST_F(SoundTest, AtMostOneHundredAndOneEntries) {
    // The count is compared with 100 before writing: call 101 sees 100 and writes, call 102 sees
    // 101 and is dropped.
    for (int i = 0; i < 102; ++i) WriteSoundLog("x", "");
    std::string expected = HEADER;
    for (int i = 0; i < 101; ++i) expected += Entry("x");
    EXPECT_EQ(ReadLog(), expected);
}

TEST_F(SoundTest, UnwritableLogLosesOnlyThatEntry) {
    // A folder where the file should be: it can be neither opened nor created.
    ASSERT_EQ(mkdir("Sonex_Log.txt", 0755), 0);
    WriteSoundLog("lost", "");
    // The folder must go before the loop so that the first counted entry can create the file,
    // header included.
    ASSERT_EQ(rmdir("Sonex_Log.txt"), 0);
    // The lost entry did not use up one of the 101.
    for (int i = 0; i < 101; ++i) WriteSoundLog("x", "");
    std::string expected = HEADER;
    for (int i = 0; i < 101; ++i) expected += Entry("x");
    EXPECT_EQ(ReadLog(), expected);
}
