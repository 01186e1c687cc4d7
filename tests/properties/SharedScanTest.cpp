// The shelters' ingress scans look at a list of the crew vessels that one
// pass over all vessels makes for every scan of a step. Played again with so
// many more crew vessels that the list cannot hold them, every scan passes
// over every vessel itself: the same random run must then take in the same
// people, at the same steps, with the same transcript. The extra vessels have
// a crew vessel's class but no points, so no scan takes them.
#include <gtest/gtest.h>

#include "crew/CrewVesselList.h"
#include "tests/properties/RandomRun.h"

namespace {

const char *const STANDING_CLASS = "ZEmoStanding";

struct Played {
    std::vector<std::string> steps;  // after every action: what, and each shelter's roster in order
    std::vector<std::string> transcript;
    int arrivals = 0;                // messages of somebody taken in
    int overflow = 0;                // the shared list's state at the end
};

Played Play(unsigned seed, int standing) {
    Played p;
    prop::RandomRun run(seed);
    std::string why;
    EXPECT_TRUE(run.Start(&why)) << why;
    std::vector<std::string> &lines = sim::CaptureTranscript();
    sim::RegisterPlainClass(STANDING_CLASS, 100.0, 1.0);
    for (int i = 0; i < standing; i++) {
        sim::CreateOptions o;
        o.lng = 1.0 + 0.001 * i;  // far from everybody
        EXPECT_TRUE(sim::CreateVessel("Standing" + std::to_string(i), STANDING_CLASS, o)) << sim::LastError();
    }
    lines.clear();
    run.Run(200, [&](const std::string &what) {
        std::string s = what;
        for (OBJHANDLE h : run.shelters) {
            if (!sim::Record(h)) continue;
            ShuttlePB *v = sim::As<ShuttlePB>(h);
            s += " | " + std::string(v->GetName()) + ":";
            for (int i = 0; i < v->crewManager.crewCount; i++) s += " " + std::string(v->crewManager.members[i].name);
            if (v->messageTimer > 0 && (strstr(v->message, "entered into KOBA") || strstr(v->message, "transfered to KOBA")))
                ++p.arrivals;
        }
        p.steps.push_back(s);
    });
    p.transcript = lines;
    p.overflow = crewVesselList.overflow;
    return p;
}

class SharedScanTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(SharedScanTest, TakesInTheSameCrewAtTheSameStepsAsAPassOverEveryVessel) {
    Played shared = Play(GetParam(), 0);
    Played every = Play(GetParam(), CREW_VESSEL_LIST_SIZE + 1);
    EXPECT_EQ(shared.overflow, 0);
    EXPECT_EQ(every.overflow, 1);
    // A run in which nobody came aboard would show nothing.
    EXPECT_GT(shared.arrivals, 0);
    ASSERT_EQ(shared.steps.size(), every.steps.size());
    for (size_t i = 0; i < shared.steps.size(); i++) ASSERT_EQ(shared.steps[i], every.steps[i]) << "action " << i;
    EXPECT_EQ(shared.transcript, every.transcript);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SharedScanTest, ::testing::Values(21u, 22u, 23u, 24u));

}  // namespace
