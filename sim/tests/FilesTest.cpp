// The file layer and the folder listing: Windows-style relative paths in the
// root, letters matched without regard to case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/Platform.h"
#include "sim/SimTestSupport.h"

namespace {

std::string ReadAll(const char *winPath) {
    FILE *f = HostOpenFile(winPath, "rb");
    if (!f) return "<none>";
    std::string s;
    int c;
    while ((c = fgetc(f)) != EOF) s += (char)c;
    fclose(f);
    return s;
}

// Each case twice: looked up anew every time, and with the look-ups kept
// (as a fuzz process keeps them while its root does not change), where every
// change made through the layer must be seen all the same.
class SimFileLayer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        sim::KeepRootLookups(GetParam());
        ASSERT_TRUE(sim::ResetTestWorld());
        ASSERT_TRUE(sim::WriteRootFile("Config/ZEMOIdConfig/Capt.cfg", "capt"));
        ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n"));
        ASSERT_TRUE(sim::WriteRootFile("Modules/ZEmo.dll", "lib"));
    }
    void TearDown() override { sim::KeepRootLookups(false); }
};

INSTANTIATE_TEST_SUITE_P(LookUps, SimFileLayer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Kept" : "Anew"; });

TEST_P(SimFileLayer, ResolvesEachPartWithoutRegardToCase) {
    struct Case {
        const char *path;
        const char *content;  // "<none>": not found
    } cases[] = {
        {"meshes\\ZEmo\\ver.dtf", "2.0\n"},
        {"MESHES\\ZEMO\\VER.DTF", "2.0\n"},
        {"config\\zemoidconfig\\capt.cfg", "capt"},
        {"config/ZEMOIdConfig/Capt.cfg", "capt"},   // forward slashes too
        {"modules\\ZEmo.dll", "lib"},
        {".\\Modules\\.\\zemo.dll", "lib"},         // "." parts are no folder
        {"config\\\\zemoidconfig\\capt.cfg", "capt"},  // doubled separators
        {"meshes\\ZEmo\\ver.dtf\\", "2.0\n"},
        {"meshes\\ZEmo\\missing.dtf", "<none>"},
        {"nofolder\\ver.dtf", "<none>"},
        {"meshes\\ver.dtf\\ZEmo", "<none>"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.content, ReadAll(c.path)) << c.path;
}

TEST_P(SimFileLayer, PrefersTheExactNameWhenSeveralDifferOnlyInCase) {
    ASSERT_TRUE(sim::WriteRootFile("Config/a.txt", "lower"));
    ASSERT_TRUE(sim::WriteRootFile("Config/A.txt", "upper"));
    EXPECT_EQ("lower", ReadAll("Config\\a.txt"));
    EXPECT_EQ("upper", ReadAll("Config\\A.txt"));
}

TEST_P(SimFileLayer, WithoutTheExactNameTakesTheFirstReadableMatchInNameOrder) {
    // By bytes 'B' sorts before 'b': "B.txt" comes first, then "b.TXT".
    ASSERT_TRUE(sim::WriteRootFile("Config/b.TXT", "second"));
    ASSERT_TRUE(sim::WriteRootFile("Config/B.txt", "first"));
    EXPECT_EQ("first", ReadAll("config\\b.txt"));
    // A link to nothing that sorts first is passed over, as is a file
    // whose name does not match.
    ASSERT_EQ(0, symlink("nowhere", "Config/A.dat"));
    ASSERT_TRUE(sim::WriteRootFile("Config/a.DAT", "readable"));
    ASSERT_TRUE(sim::WriteRootFile("Config/a.da", "other"));
    EXPECT_EQ("readable", ReadAll("config\\a.dat"));
    // Created under another case, a file goes where that match is.
    FILE *f = HostOpenFile("config\\B.TXT", "wb");
    ASSERT_NE(nullptr, f);
    fputs("rewritten", f);
    fclose(f);
    EXPECT_EQ("rewritten", ReadAll("Config\\B.txt"));
    EXPECT_EQ("second", ReadAll("Config\\b.TXT"));
}

TEST_P(SimFileLayer, RejectsPathsThatLeaveTheRoot) {
    // The parent of the root holds a file the module must never reach.
    ASSERT_TRUE(sim::WriteRootFile("../outside-koba.txt", "secret"));
    const char *paths[] = {
        "..\\outside-koba.txt", "config\\..\\..\\outside-koba.txt", "config\\..\\Meshes\\ZEmo\\ver.dtf",
        "/etc/hostname", "\\etc\\hostname", "C:\\ver.dtf", "c:ver.dtf", "",
    };
    for (const char *p : paths) {
        EXPECT_EQ(nullptr, HostOpenFile(p, "rb")) << p;
        EXPECT_EQ(nullptr, HostOpenFile(p, "wb")) << p;
        EXPECT_EQ(-1, HostRemoveFile(p)) << p;
    }
    EXPECT_EQ("2.0\n", ReadAll("Meshes\\ZEmo\\ver.dtf"));
}

TEST_P(SimFileLayer, CreatesNewFilesInTheMatchingFolderWithTheNameAsGiven) {
    FILE *f = HostOpenFile("config\\ZEmotmp.cfg", "wb");
    ASSERT_NE(nullptr, f);
    fputs("record", f);
    fclose(f);
    // It went into the existing "Config" folder, named as the module wrote it.
    std::vector<sim::platform::DirEntry> entries;
    ASSERT_TRUE(sim::platform::ListDirectory("Config", &entries));
    std::vector<std::string> names;
    for (auto &e : entries) names.push_back(e.name);
    EXPECT_EQ((std::vector<std::string>{"ZEMOIdConfig", "ZEmotmp.cfg"}), names);
    EXPECT_EQ("record", ReadAll("CONFIG\\zemotmp.CFG"));

    // Rewriting under another case replaces the same file.
    f = HostOpenFile("CONFIG\\ZEMOTMP.CFG", "wb");
    ASSERT_NE(nullptr, f);
    fputs("second", f);
    fclose(f);
    EXPECT_EQ("second", ReadAll("config\\ZEmotmp.cfg"));

    // No folder is created on the way.
    EXPECT_EQ(nullptr, HostOpenFile("newfolder\\x.cfg", "wb"));
    // Appending creates too.
    f = HostOpenFile("config\\log.txt", "a");
    ASSERT_NE(nullptr, f);
    fclose(f);
    EXPECT_EQ("", ReadAll("Config\\LOG.TXT"));
}

TEST_P(SimFileLayer, AnswersTheSameSpellingAnewAfterEveryChange) {
    // Each path is asked before and after the change, spelled alike.
    EXPECT_EQ("<none>", ReadAll("config\\zemotmp.cfg"));
    FILE *f = HostOpenFile("CONFIG\\ZEmotmp.cfg", "wb");
    ASSERT_NE(nullptr, f);
    fputs("record", f);
    fclose(f);
    EXPECT_EQ("record", ReadAll("config\\zemotmp.cfg"));
    EXPECT_EQ(0, HostRemoveFile("Config\\ZEMOTMP.cfg"));
    EXPECT_EQ("<none>", ReadAll("config\\zemotmp.cfg"));
    // Written beside the layer, as tests and the fuzz harness do.
    EXPECT_EQ("<none>", ReadAll("config\\late.cfg"));
    ASSERT_TRUE(sim::WriteRootFile("Config/Late.cfg", "late"));
    EXPECT_EQ("late", ReadAll("config\\late.cfg"));
    // Another root: the same spelling names its files.
    EXPECT_EQ("lib", ReadAll("modules\\zemo.dll"));
    ASSERT_TRUE(sim::ResetTestWorld());
    EXPECT_EQ("<none>", ReadAll("modules\\zemo.dll"));
}

TEST_P(SimFileLayer, RemovesByAnyCaseAndReportsMissingFiles) {
    EXPECT_EQ(0, HostRemoveFile("meshes\\zemo\\VER.dtf"));
    EXPECT_EQ("<none>", ReadAll("Meshes\\ZEmo\\ver.dtf"));
    EXPECT_EQ(-1, HostRemoveFile("meshes\\zemo\\VER.dtf"));
}

std::vector<std::string> List(const char *pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) return {"<invalid>"};
    do {
        names.push_back(std::string(data.cFileName) +
                        ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : ""));
    } while (FindNextFileA(h, &data));
    EXPECT_FALSE(FindNextFileA(h, &data));  // stays at its end
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST_P(SimFileLayer, ListsMatchingFilesSortedByName) {
    for (const char *n : {"Config/ZEMOIdConfig/Pilo.cfg", "Config/ZEMOIdConfig/Medi.CFG",
                          "Config/ZEMOIdConfig/notes.txt", "Config/ZEMOIdConfig/cfg",
                          "Config/ZEMOIdConfig/Sub.cfg/inner.cfg"})
        ASSERT_TRUE(sim::WriteRootFile(n, "x"));
    struct Case {
        const char *pattern;
        std::vector<std::string> names;
    } cases[] = {
        // Byte order: upper-case letters before lower-case ones; the folder
        // "Sub.cfg" is no file.
        {"config\\ZEMOIdConfig\\*.cfg", {"Capt.cfg", "Medi.CFG", "Pilo.cfg"}},
        {"CONFIG\\zemoidconfig\\*.CFG", {"Capt.cfg", "Medi.CFG", "Pilo.cfg"}},
        {"config\\ZEMOIdConfig\\?apt*.cfg", {"Capt.cfg"}},
        {"config\\ZEMOIdConfig\\?api*.cfg", {"<invalid>"}},
        {"config\\ZEMOIdConfig\\*.txt", {"notes.txt"}},
        {"config\\ZEMOIdConfig\\*", {"Capt.cfg", "Medi.CFG", "Pilo.cfg", "Sub.cfg/", "cfg", "notes.txt"}},
        {"config\\ZEMOIdConfig\\*.wav", {"<invalid>"}},
        {"config\\NoSuchFolder\\*.cfg", {"<invalid>"}},
        {"config\\..\\Config\\ZEMOIdConfig\\*.cfg", {"<invalid>"}},
        {"/tmp/*", {"<invalid>"}},
    };
    for (const Case &c : cases) EXPECT_EQ(c.names, List(c.pattern)) << c.pattern;
}

TEST_P(SimFileLayer, FindCallsRefuseHandlesTheyDidNotMake) {
    WIN32_FIND_DATAA data;
    int dummy = 0;
    EXPECT_FALSE(FindNextFileA(&dummy, &data));
    EXPECT_FALSE(FindClose(&dummy));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

}  // namespace
