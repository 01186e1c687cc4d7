// Finding files of a simulator root the way the simulator on Windows does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/RootFiles.h"

namespace fs = std::filesystem;

// Builds a small simulator root in the temp folder for each test and looks things up in it with
// RootFileNoCase and ClassModule. SetUp clears and refills the folder, which has the process id in
// its name so that test runs side by side keep apart, and TearDown removes it. A lookup gives the
// path as it is spelled on disk, or an empty string when it finds or allows nothing. The tree
// needs a file system that tells case apart, as two of its modules differ only in that.
class ToolsRootFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("koba-tools-root-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The folders come first: Write creates none, and an ofstream that cannot open its file
        // fails without a word.
        fs::create_directories(root / "Config" / "TARN" / "Bin");
        fs::create_directories(root / "Modules");
        Write("Config/KOBA.cfg", "; the shelter\nClassName = KOBA\n  module   =  TarnKoba   ; its module\n");
        Write("Config/TARN/Bin/KOBA_CargoLeft.cfg", "ClassName = TARN\\Bin\\KOBA_CargoLeft\nMass = 20\n");
        Write("Config/Commented.cfg", "; Module = Old\nMass = 5\n");
        Write("Modules/Zemo.dll", "");
        Write("Modules/zemo.DLL", "");  // differs only by case: the exact name wins
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string &rel, const std::string &text) { std::ofstream(root / rel) << text; }
    std::string Find(const std::string &rel) { return RootFileNoCase(root.string(), rel); }
    fs::path root;
};

TEST_F(ToolsRootFiles, PathsWithEitherSeparatorAndAnyCase) {
    const std::string left = (root / "Config" / "TARN" / "Bin" / "KOBA_CargoLeft.cfg").string();
    EXPECT_EQ(Find("Config/TARN/Bin/KOBA_CargoLeft.cfg"), left);
    EXPECT_EQ(Find("Config\\TARN\\Bin\\KOBA_CargoLeft.cfg"), left);
    EXPECT_EQ(Find("config\\tarn\\bin\\koba_cargoleft.CFG"), left);
    EXPECT_EQ(Find("Modules/Zemo.dll"), (root / "Modules" / "Zemo.dll").string());
    EXPECT_EQ(Find("Modules/zemo.DLL"), (root / "Modules" / "zemo.DLL").string());
    // Neither exact: the smaller of the two names ("Zemo.dll" < "zemo.DLL").
    EXPECT_EQ(Find("MODULES/ZEMO.dll"), (root / "Modules" / "Zemo.dll").string());
}

TEST_F(ToolsRootFiles, NothingOutsideTheRoot) {
    EXPECT_EQ(Find("Config/None.cfg"), "");
    EXPECT_EQ(Find("Nofolder/KOBA.cfg"), "");
    // This path leads back to a file that exists, so it is the ".." itself that is refused, not
    // where it ends.
    EXPECT_EQ(Find("Config/../Config/KOBA.cfg"), "");
    EXPECT_EQ(Find("../etc/passwd"), "");
    EXPECT_EQ(RootFileNoCase((root / "missing").string(), "Config"), "");
}

TEST_F(ToolsRootFiles, ModuleOfAClass) {
    EXPECT_EQ(ClassModule(root.string(), "KOBA"), "TarnKoba");
    // The value comes from a line with a lower-case key, extra blanks and a comment behind it;
    // just the bare TarnKoba is left.
    EXPECT_EQ(ClassModule(root.string(), "koba"), "TarnKoba");
    EXPECT_EQ(ClassModule(root.string(), "TARN\\Bin\\KOBA_CargoLeft"), "");  // a plain class
    EXPECT_EQ(ClassModule(root.string(), "Commented"), "");                  // only a comment names one
    EXPECT_EQ(ClassModule(root.string(), "Nope"), "");
}
