// A small world for the crew system's tests, on the shared test world: a test
// vessel class that owns a CrewManager, the stand-in for the crew add-on's
// "ZEmo" class, and the add-on's files in a temporary root.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "crew/CrewAirlock.h"
#include "crew/CrewManager.h"
#include "tests/world/ShelterWorld.h"

// A vessel with a 500 kg empty mass and one docking port; its crew system is
// started by the test.
class CrewTestVessel final : public VESSEL2 {
public:
    CrewTestVessel(OBJHANDLE h, int fm) : VESSEL2(h, fm) {}
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    // The host's lines, then the crew lines.
    void clbkSaveState(FILEHANDLE scn) override;
    CrewManager crew;
};

const double TEST_EMPTY_MASS = 500.0;
extern const char *const TEST_CLASS;  // "CrewTest"

enum AddonState { ADDON_MISSING, ADDON_OUTDATED, ADDON_CURRENT };

// A fresh world in a fresh root with the add-on installed as asked (version
// file 1.5 when outdated, 2.0 when current). Returns false on failure.
bool StartCrewWorld(AddonState addon = ADDON_CURRENT, double dt = 0.05);

// Vessels are placed around a fixed point 100 km above the body; positions
// given to the helpers are offsets from it in the global frame (m).
VECTOR3 Anchor();
VECTOR3 AtAnchor(VECTOR3 offset);

// A flying test vessel at that offset, with the identity orientation.
OBJHANDLE MakeVessel(const std::string &name, VECTOR3 globalPos = {0, 0, 0});
CrewTestVessel *TestVessel(OBJHANDLE h);
HostVesselData *Host(OBJHANDLE h);

// A test vessel whose crew system is ready: Init, DeclareAirlock with the box
// x -1..1, y -1..3, z 1..2.5 and the door as given, then `seats` seats.
OBJHANDLE MakeReadyVessel(const std::string &name, int door = 1, int seats = 4,
                          VECTOR3 globalPos = {0, 0, 0});

// The attachment record of the vessel with this id and side; null when none.
const sim::AttachmentRecord *FindPoint(OBJHANDLE h, const char *id, bool toParent = false);
int CountPoints(OBJHANDLE h, const char *id, bool toParent);

// A "ZEmo" vessel at a global position; with walkerPoint it also shows the
// "Z-Em" point with (age, pulse, weight).
OBJHANDLE MakeZemo(const std::string &name, VECTOR3 globalPos, bool walkerPoint = true, int age = 30,
                   int pulse = 70, int weight = 80);

// One ready shelter in a fresh world: door open, 4 seats.
class ReadyShelterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartCrewWorld());
        h = MakeReadyVessel("Shelter", 1, 4);
        ASSERT_NE(h, nullptr);
        crew = &TestVessel(h)->crew;
    }
    OBJHANDLE h = nullptr;
    CrewManager *crew = nullptr;
};
