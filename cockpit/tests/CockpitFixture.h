// A shelter in the stand-in world, for the cockpit's tests: created through
// the module's own entry points, with the crew add-on's files in the root so
// that its crew system is ready.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/Platform.h"
#include "tests/world/ShelterWorld.h"
#include "vessel/ShuttlePB.h"

namespace cockpit_test {

const COLORREF kGreen = 0x008000;
const COLORREF kRed = 0x0000FF;
const COLORREF kYellow = 0x00C8E4;
const COLORREF kBannerRed = 0x0000C8;
const COLORREF kBlack = 0x000000;

class ShelterTest : public ::testing::Test {
protected:
    // withCrewAddon false leaves the add-on out: the crew system never gets ready.
    void MakeShelter(bool withCrewAddon = true) {
        testworld::WorldSetup s;
        s.shelterClass = "KOBA";
        s.shelterModule = "TarnKoba";
        std::string why;
        ASSERT_TRUE(testworld::StartShelterWorld(s, &why)) << why;
        // With a function of its crew configuration folder, the folder of the
        // EVA transfer file.
        if (withCrewAddon) {
            ASSERT_TRUE(testworld::InstallCrewAddon("2.1", "zemoSCI-geologist-Geo.cfg"));
        }
        sim::RegisterPlainClass("ZEmo", 80, 1);
        handle = sim::CreateVessel("KOBA1", "KOBA");
        ASSERT_NE(handle, nullptr) << sim::LastError();
        ship = sim::As<ShuttlePB>(handle);
        ASSERT_NE(ship, nullptr);
    }
    void SetUp() override { MakeShelter(); }

    // An inflated shelter with its door open, as after the deploy actions.
    void Inflate() {
        ship->inflateLevel = 2.0;
        ship->deployLightsDone = 1;
        ship->crewManager.SetDoorState(1);
    }

    void AddCrew(const char *name, int age, int pulse, const char *function) {
        ASSERT_EQ(ship->crewManager.AddMember(name, age, pulse, 70, function), 1) << name;
        ship->RecountCrew();
    }

    // One HUD frame drawn straight onto a fresh canvas of W x H pixels. A
    // probe text drawn after it shows the state the callback left behind.
    std::vector<sim::HudText> DrawHud(int w, int h, sim::HudText *after = nullptr) {
        HDC dc = sim::platform::CreateCanvas(w, h);
        HUDPAINTSPEC hps = {w, h, w / 2, h / 2, 1.0, 10};
        ship->clbkDrawHUD(0, &hps, dc);
        // The frame is read back once (a recorded frame is closed by reading it).
        if (after) TextOutA(dc, 0, 0, "probe", 5);
        std::vector<sim::HudText> texts = sim::platform::CanvasTexts(dc);
        sim::platform::ReleaseCanvas(dc);
        if (after) {
            EXPECT_FALSE(texts.empty());
            if (!texts.empty()) {
                *after = texts.back();
                texts.pop_back();
            }
        }
        return texts;
    }

    OBJHANDLE handle = nullptr;
    ShuttlePB *ship = nullptr;
};

}  // namespace cockpit_test
