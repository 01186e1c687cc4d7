// A world in this process with the shelter's module and the two cover
// classes registered, and helpers to read back what the host recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/ShelterWorld.h"
#include "vessel/ShuttlePB.h"

extern "C" int GetModuleVersion(void);

namespace shelter_test {

const char *const SHELTER_CLASS = "KOBA_Test";
const char *const COVER_LEFT = testworld::COVER_LEFT_CLASS;
const char *const COVER_RIGHT = testworld::COVER_RIGHT_CLASS;
const double COVER_MASS = testworld::COVER_MASS;

// The SAVEVAR item mark as the single byte it is.
inline std::string Mark() { return std::string(1, '\xA7'); }

class ShelterTest : public ::testing::Test {
protected:
    void SetUp() override { StartWorld(0.05); }

    void StartWorld(double dt, int flightModel = 1) {
        testworld::WorldSetup s;
        s.dt = dt;
        s.flightModel = flightModel;
        s.shelterClass = SHELTER_CLASS;
        s.shelterModule = "TarnKobaTest";
        s.coverClasses = true;
        std::string why;
        ASSERT_TRUE(testworld::StartShelterWorld(s, &why)) << why;
    }

    // The crew add-on counts as installed when its module file is there.
    void InstallCrewAddon() { ASSERT_TRUE(testworld::InstallCrewAddon()); }

    ShuttlePB *Create(const std::string &name = "Shelter", const sim::CreateOptions &opt = sim::CreateOptions()) {
        OBJHANDLE h = sim::CreateVessel(name, SHELTER_CLASS, opt);
        EXPECT_TRUE(h != 0) << sim::LastError();
        return h ? sim::As<ShuttlePB>(h) : nullptr;
    }

    ShuttlePB *CreateFromLines(const std::vector<std::string> &lines) {
        sim::CreateOptions opt;
        opt.lines = lines;
        return Create("Shelter", opt);
    }

    static HostVesselData *Rec(ShuttlePB *v) { return sim::Record(v->GetHandle()); }

    // Beacon slot 1..4 of the shelter, as the host reads it.
    static const BEACONLIGHTSPEC &Beacon(ShuttlePB *v, int slot) { return v->beacons.specs[slot]; }

    static std::vector<bool> BeaconsOn(ShuttlePB *v) {
        std::vector<bool> on;
        for (int slot = 1; slot <= 4; ++slot) on.push_back(v->beacons.specs[slot].active);
        return on;
    }
};

inline void ExpectVec(const VECTOR3 &got, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
    EXPECT_NEAR(got.z, z, tol);
}

}  // namespace shelter_test
