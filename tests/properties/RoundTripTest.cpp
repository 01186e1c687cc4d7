// Save, load and save again, for the states a shelter reaches in random runs
// (crew walking in and out, the dialog, sleep, burning up, time passing).
#include <gtest/gtest.h>

#include "tests/properties/RandomRun.h"

namespace {

// The saved block without its docking lines: a copy must not take over the
// original's docking port.
std::vector<std::string> BlockOf(OBJHANDLE v) {
    std::vector<std::string> out;
    for (const std::string &l : sim::SaveVesselLines(v))
        if (l.compare(0, 8, "DOCKINFO") != 0) out.push_back(l);
    return out;
}

// A member line the reader refuses by design: a dead member (pulse 0).
bool DeadMember(const std::string &l) {
    if (l.compare(0, 9, "ZEMOCREW ") != 0) return false;
    // code-name-age-pulse-weight: the pulse is the fourth field.
    size_t d1 = l.find('-', 9), d2 = l.find('-', d1 + 1), d3 = l.find('-', d2 + 1), d4 = l.find('-', d3 + 1);
    return d4 != std::string::npos && l.substr(d3 + 1, d4 - d3 - 1) == "0";
}

class RoundTripTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(RoundTripTest, SaveLoadSaveKeepsTheLines) {
    prop::RandomRun run(GetParam());
    std::string why;
    ASSERT_TRUE(run.Start(&why)) << why;
    int copies = 0, checked = 0;
    bool failed = false;
    run.Run(200, [&](const std::string &what) {
        if (failed || ++checked % 10) return;
        for (OBJHANDLE s : run.shelters) {
            std::vector<std::string> first = prop::ModuleLines(s);
            std::vector<std::string> expected;
            for (const std::string &l : first)
                if (!DeadMember(l)) expected.push_back(l);
            // No step runs while the copy exists: it takes in nobody.
            sim::CreateOptions o;
            o.lines = BlockOf(s);
            OBJHANDLE copy = sim::CreateVessel("Copy" + std::to_string(++copies), prop::SHELTER_CLASS, o);
            ASSERT_TRUE(copy) << sim::LastError();
            std::vector<std::string> second = prop::ModuleLines(copy);
            sim::DeleteVessel(copy);
            if (second != expected) {
                std::string text;
                for (const std::string &l : first) text += "  first:  " + l + "\n";
                for (const std::string &l : second) text += "  second: " + l + "\n";
                ADD_FAILURE() << what << ": " << sim::Interface(s)->GetName() << " loads back into other lines\n"
                              << text;
                failed = true;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoundTripTest, ::testing::Values(11u, 12u, 13u, 14u));

}  // namespace
