// koba-sim list: the scenarios of a root with their descriptions, one a line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/ScenarioList.h"

namespace fs = std::filesystem;

class ToolsScenarioList : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("koba-tools-list-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Scenarios" / "KOBA");
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string &rel, const std::string &text) {
        std::ofstream(root / "Scenarios" / rel, std::ios::binary) << text;
    }
    fs::path root;
};

TEST_F(ToolsScenarioList, NamesAsRunTakesThemWithTheirDescriptionOnOneLine) {
    // The description's lines are joined; 0xB0 (Windows-1252) is the degree sign.
    Write("KOBA/Hot.scn", "BEGIN_DESC\r\nHot. It burns up\r\n  above 856\xB0.\r\n\r\nEND_DESC\r\nBEGIN_SHIPS\r\nEND_SHIPS\r\n");
    Write("Plain.scn", "BEGIN_SHIPS\nEND_SHIPS\n");
    Write("KOBA/Hot.tml", "1 hud\n");  // no scenario
    std::vector<ScenarioEntry> list = ListScenarios(root.string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "KOBA/Hot");
    EXPECT_EQ(list[0].description, "Hot. It burns up above 856\xC2\xB0.");
    EXPECT_EQ(list[1].name, "Plain");
    EXPECT_EQ(list[1].description, "");
    // "KOBA/Hot" is 8 characters: "Plain" is padded by 3, then two blanks.
    EXPECT_EQ(ScenarioListText(list), "KOBA/Hot  Hot. It burns up above 856\xC2\xB0.\nPlain\n");
}

TEST_F(ToolsScenarioList, ADescriptionAfterTheShipsIsNoDescription) {
    Write("Late.scn", "BEGIN_SHIPS\nEND_SHIPS\nBEGIN_DESC\nlate\nEND_DESC\n");
    EXPECT_EQ(ScenarioDescription((root / "Scenarios" / "Late.scn").string()), "");
    EXPECT_EQ(ListScenarios((root / "nothing").string()).size(), 0u);
}

// What cannot be read is named, never passed over in silence: the folder
// itself (here a file where the folder should be), or a folder inside it.
TEST_F(ToolsScenarioList, AScenarioFolderThatIsNoFolderIsNamed) {
    Write("Plain.scn", "BEGIN_SHIPS\nEND_SHIPS\n");
    std::vector<std::string> unread;
    EXPECT_EQ(ListScenarios(root.string(), &unread).size(), 1u);
    EXPECT_TRUE(unread.empty());

    const fs::path other = root / "other";
    fs::create_directories(other);
    std::ofstream(other / "Scenarios") << "a file";
    EXPECT_TRUE(ListScenarios(other.string(), &unread).empty());
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0].find((other / "Scenarios").string() + ": "), 0u) << unread[0];
}

TEST_F(ToolsScenarioList, AFolderThatCannotBeReadIsNamed) {
    if (geteuid() == 0) GTEST_SKIP() << "a folder cannot be made unreadable for root";
    Write("Plain.scn", "BEGIN_SHIPS\nEND_SHIPS\n");
    std::vector<std::string> unread;
    fs::create_directories(root / "Scenarios" / "Locked");
    fs::permissions(root / "Scenarios" / "Locked", fs::perms::none);
    const size_t listed = ListScenarios(root.string(), &unread).size();
    fs::permissions(root / "Scenarios" / "Locked", fs::perms::owner_all);
    EXPECT_EQ(listed, 1u);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unread[0].find((root / "Scenarios" / "Locked").string() + ": "), 0u) << unread[0];
}
