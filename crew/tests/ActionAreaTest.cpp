// Action areas in the add-on's shared block; the block is a test double that
// stands in for the one "Modules\Zemo.dll" exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crew/FunctionTable.h"
#include "crew/tests/CrewTestWorld.h"

namespace {

// Shared by all the tests here and kept between them, so each one clears it before use.
ActionAreaBlock block;
// The add-on's export is a function that returns the block's address, so this function's address
// is what gets registered.
ActionAreaBlock *GetBlock() { return &block; }

void RegisterAddonModule() {
    sim::RegisterNativeModule("Zemo.dll", {{ZEMO_ACTION_EXPORT, (void *)&GetBlock}});
}

// Gives each test an empty block, a registered add-on module and one ready vessel with 4 seats.
// The block is not attached yet: the manager picks it up at its first area declaration.
class CrewActionAreas : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&block, 0, sizeof(block));
        ASSERT_TRUE(StartCrewWorld());
        RegisterAddonModule();
        h = MakeReadyVessel("Shelter", 1, 4);
        ASSERT_NE(h, nullptr);
        crew = &TestVessel(h)->crew;
        // Block records name their owner by the 32-bit form of the vessel handle, so the tests
        // compare against that.
        owner = HandleToU32(h);
    }
    int Declare(int id, double radius = 2.0, int active = 0, const char *sound = "s.wav",
                const char *text = "text") {
        return crew->DeclareActionArea(id, _V(0, 0.6, -1.7), radius, active, sound, text);
    }
    OBJHANDLE h = nullptr;
    CrewManager *crew = nullptr;
    uint32_t owner = 0;
};

// Owner and area id together identify a record, so a second declaration with the same id rewrites
// the first record instead of taking another.
TEST_F(CrewActionAreas, DeclaringTwiceUpdatesInPlace) {
    ASSERT_EQ(Declare(55, 2.0, 0, "action_activated.wav", "Uncryogenize completed"), 1);
    EXPECT_EQ(crew->actionTable, &block);
    // A reference, so the checks after the second declaration read the rewritten record.
    const ActionArea &a = block.records[0];
    EXPECT_EQ(a.inUse, 1);
    EXPECT_EQ(a.ownerVessel, owner);
    EXPECT_EQ(a.position.y, 0.6);
    EXPECT_EQ(a.position.z, -1.7);
    EXPECT_EQ(a.radius, 2.0);
    EXPECT_EQ(a.areaId, 55);
    EXPECT_EQ(a.active, 0);
    EXPECT_STREQ(a.soundFile, "action_activated.wav");
    EXPECT_STREQ(a.text, "Uncryogenize completed");
    EXPECT_EQ(block.usedCount, 1);
    EXPECT_EQ(crew->actionAreaCount, 1);

    ASSERT_EQ(crew->DeclareActionArea(55, _V(1, 2, 3), 3.5, 1, nullptr, nullptr), 1);
    // The next record is still free and both counts stay at 1, which shows that nothing was added.
    EXPECT_EQ(block.records[1].inUse, 0);
    EXPECT_EQ(a.radius, 3.5);
    EXPECT_EQ(a.position.x, 1.0);
    EXPECT_EQ(a.active, 1);
    EXPECT_STREQ(a.soundFile, "");  // cleared, nothing given
    EXPECT_STREQ(a.text, "");
    EXPECT_EQ(block.usedCount, 1);
    EXPECT_EQ(crew->actionAreaCount, 1);
}

// The smallest accepted radius is 1.0: 0.999 is refused and leaves the used count at 0.
TEST_F(CrewActionAreas, Refusals) {
    EXPECT_EQ(Declare(1, 0.5), 0);
    EXPECT_EQ(Declare(1, 0.999), 0);
    EXPECT_EQ(block.usedCount, 0);
    EXPECT_EQ(Declare(1, 1.0), 1);

    // This manager never went through Init, so it must refuse even though a usable block exists.
    CrewManager fresh;
    EXPECT_EQ(fresh.DeclareActionArea(1, _V(0, 0, 0), 2.0, 0, "", ""), 0);
    EXPECT_EQ(fresh.SetActionAreaActive(1, 1), 0);
    EXPECT_EQ(fresh.GetTriggeredActionArea(), -1);
}

// Three records belong to another vessel and carry the same id 55, so a search by id alone would
// overwrite record 0. The new area must land in record 3, the first free one.
TEST_F(CrewActionAreas, FreeRecordsAreFoundAndOthersLeftAlone) {
    for (int i = 0; i < 3; i++) {
        block.records[i].inUse = 1;
        block.records[i].ownerVessel = owner + 1;  // another vessel
        block.records[i].areaId = 55;
    }
    block.usedCount = 3;
    ASSERT_EQ(Declare(55, 4.0), 1);
    EXPECT_EQ(block.records[3].ownerVessel, owner);
    EXPECT_EQ(block.records[0].radius, 0.0);  // the other vessel's area 55 is untouched
    EXPECT_EQ(block.usedCount, 4);

    // With every record taken, a new id is refused and the vessel's own count stays at 1.
    for (int i = 0; i < ACTION_AREA_RECORDS; i++) block.records[i].inUse = 1;
    EXPECT_EQ(Declare(56), 0);  // no free record
    EXPECT_EQ(crew->actionAreaCount, 1);
}

// Ids 0 to 30 fill the vessel's allowance of 31, and id 31 is refused although the block still has
// free records.
TEST_F(CrewActionAreas, AVesselAddsAtMost31Areas) {
    for (int id = 0; id < 31; id++) ASSERT_EQ(Declare(id), 1) << id;
    EXPECT_EQ(Declare(31), 0);
    EXPECT_EQ(Declare(0, 5.0), 0);  // nor updates one after that
    // Still the radius of the first declaration, not the 5.0 of the refused update.
    EXPECT_EQ(block.records[0].radius, 2.0);
    EXPECT_EQ(block.usedCount, 31);

    // Another vessel has areas of its own.
    OBJHANDLE h2 = MakeReadyVessel("Other", 1, 4, _V(0, 0, 20));
    EXPECT_EQ(TestVessel(h2)->crew.DeclareActionArea(0, _V(0, 0, 0), 2.0, 0, "", ""), 1);
    // The limit is counted per vessel, so the other vessel's first area takes record 31, right
    // after the 31 used ones.
    EXPECT_EQ(block.records[31].ownerVessel, HandleToU32(h2));
}

// A new record and an update cut at different lengths: 98 and 50 characters when new, 99 and 51
// when rewritten. Declaring the same id twice covers both paths.
TEST_F(CrewActionAreas, TextsAreCutToTheirFields) {
    std::string sound(150, 's'), text(80, 't');
    ASSERT_EQ(Declare(7, 2.0, 0, sound.c_str(), text.c_str()), 1);
    EXPECT_EQ(strlen(block.records[0].soundFile), 98u);  // a new record
    EXPECT_EQ(strlen(block.records[0].text), 50u);
    ASSERT_EQ(Declare(7, 2.0, 0, sound.c_str(), text.c_str()), 1);
    EXPECT_EQ(strlen(block.records[0].soundFile), 99u);  // an update
    EXPECT_EQ(strlen(block.records[0].text), 51u);
    // The add-on's own bytes must still be 0 after both overlong texts.
    EXPECT_EQ(block.records[0].addonPrivate[0], 0);
}

// Version 1.9 is below the required 2.0, so no area is declared even though the module and its
// export are present.
TEST(CrewActionAreasAddon, OutdatedAddonRegistersNothing) {
    memset(&block, 0, sizeof(block));
    ASSERT_TRUE(StartCrewWorld(ADDON_CURRENT));
    // Written before the vessel is made, because Init reads the version and a non-zero value is
    // then cached.
    ASSERT_TRUE(sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "1.9"));
    RegisterAddonModule();
    OBJHANDLE h = MakeReadyVessel("Shelter", 1, 4);
    CrewManager &c = TestVessel(h)->crew;
    EXPECT_EQ(c.DeclareActionArea(55, _V(0, 0, 0), 2.0, 0, "", ""), 0);
    EXPECT_EQ(c.actionTable, nullptr);
    EXPECT_EQ(block.usedCount, 0);
    EXPECT_EQ(block.records[0].inUse, 0);
}

// A failed lookup is not remembered: the same manager is refused without the module, refused again
// without the export, and succeeds once both exist.
TEST(CrewActionAreasAddon, MissingModuleOrExportIsRetried) {
    memset(&block, 0, sizeof(block));
    ASSERT_TRUE(StartCrewWorld());
    OBJHANDLE h = MakeReadyVessel("Shelter", 1, 4);
    CrewManager &c = TestVessel(h)->crew;
    EXPECT_EQ(c.DeclareActionArea(55, _V(0, 0, 0), 2.0, 0, "", ""), 0);  // no module
    EXPECT_EQ(c.actionTable, nullptr);
    sim::RegisterNativeModule("Zemo.dll", {{"SomethingElse", (void *)&GetBlock}});
    EXPECT_EQ(c.DeclareActionArea(55, _V(0, 0, 0), 2.0, 0, "", ""), 0);  // no export
    EXPECT_EQ(c.SetActionAreaActive(55, 1), 0);
    EXPECT_EQ(c.GetTriggeredActionArea(), -1);
    // The module with the wrong export is taken away first, so the next lookup meets only the
    // right one.
    sim::UnregisterNativeModule("Zemo.dll");
    RegisterAddonModule();
    EXPECT_EQ(c.DeclareActionArea(55, _V(0, 0, 0), 2.0, 0, "", ""), 1);
    // Set only by the successful attempt; after the first failure it was still null.
    EXPECT_EQ(c.actionTable, &block);
}

// Areas 54 and 55 occupy records 0 and 1, so switching 55 must change record 1 and leave record 0
// alone.
TEST_F(CrewActionAreas, SwitchingOnAndOff) {
    EXPECT_EQ(crew->SetActionAreaActive(55, 1), 0);  // no block yet
    ASSERT_EQ(Declare(54), 1);
    ASSERT_EQ(Declare(55), 1);
    EXPECT_EQ(crew->SetActionAreaActive(55, 1), 1);
    EXPECT_EQ(block.records[1].active, 1);
    EXPECT_EQ(block.records[0].active, 0);
    EXPECT_EQ(crew->SetActionAreaActive(99, 1), 0);  // never declared
    EXPECT_EQ(crew->SetActionAreaActive(55, 0), 1);
    EXPECT_EQ(block.records[1].active, 0);

    // Only the records the block says are used are looked at ...
    block.usedCount = 1;
    // Area 55 sits in record 1, beyond a used count of 1, so it is not found although its record
    // is still in use.
    EXPECT_EQ(crew->SetActionAreaActive(55, 1), 0);
    block.usedCount = 0;
    EXPECT_EQ(crew->SetActionAreaActive(54, 1), 0);
    // ... and a count beyond the block's records is held to them.
    block.usedCount = 1000000;
    EXPECT_EQ(crew->SetActionAreaActive(55, 1), 1);
    // An unknown id makes the search run to its end, which must be the last record of the block
    // and not the claimed million.
    EXPECT_EQ(crew->SetActionAreaActive(99, 1), 0);
    block.usedCount = ACTION_AREA_RECORDS;
    // Record 2 is still free, so the declaration succeeds, but a used count already at the block's
    // size must not grow past it.
    EXPECT_EQ(Declare(56), 1);
    EXPECT_EQ(block.usedCount, ACTION_AREA_RECORDS);
}

// The add-on reports a trigger by writing a vessel and an area id into the block. The owner's next
// call returns the id and clears both fields, so one trigger is reported once.
TEST_F(CrewActionAreas, OneEventPerTrigger) {
    EXPECT_EQ(crew->GetTriggeredActionArea(), -1);  // no block yet
    ASSERT_EQ(Declare(55), 1);
    EXPECT_EQ(crew->GetTriggeredActionArea(), -1);  // nothing pending

    // An event for another vessel is left for it.
    block.eventVessel = owner + 1;
    block.eventAreaId = 55;
    EXPECT_EQ(crew->GetTriggeredActionArea(), -1);
    // Left in place, because clearing it would lose the event for the vessel it names.
    EXPECT_EQ(block.eventVessel, owner + 1);

    block.eventVessel = owner;
    block.eventAreaId = 55;
    EXPECT_EQ(crew->GetTriggeredActionArea(), 55);
    EXPECT_EQ(block.eventVessel, 0u);
    EXPECT_EQ(block.eventAreaId, 0);
    EXPECT_EQ(crew->GetTriggeredActionArea(), -1);

    // An id this vessel never declared triggers nothing, and is consumed.
    block.eventVessel = owner;
    block.eventAreaId = 77;
    EXPECT_EQ(crew->GetTriggeredActionArea(), -1);
    // Cleared although nothing was reported; otherwise the unknown id would stay pending on every
    // later call.
    EXPECT_EQ(block.eventVessel, 0u);
}

}  // namespace
