// Nobody waits for ever: random runs with docking changes, crowds at full
// shelters, leftover carriers, and the whole world saved and loaded again in
// the middle. After each round, once seats are free and time has passed,
// nobody is in a carrier or walking towards a vessel that has room, and every
// person is in exactly one place.
#include <gtest/gtest.h>

#include "tests/properties/RandomRun.h"

namespace {

void ExpectEveryoneOnce(const prop::RandomRun &run, const std::string &what, bool *failed) {
    std::string wrong = prop::EveryoneOnce(run.population);
    if (wrong.empty()) return;
    ADD_FAILURE() << what << ": " << wrong;
    *failed = true;
}

// The vessel a walker is walking to, by its saved line; null when none.
OBJHANDLE WalkTarget(OBJHANDLE walker) {
    for (const std::string &l : sim::SaveVesselLines(walker))
        if (l.compare(0, 12, "ZEMO_WALKTO ") == 0) return sim::FindVessel(l.substr(12));
    return nullptr;
}

bool HasRoom(OBJHANDLE h) {
    prop::Airlock a;
    return h && prop::ReadAirlock(h, &a) && a.HasRoom();
}

void ExpectNobodyWaitingForRoom(const std::string &what, bool *failed) {
    for (OBJHANDLE h : sim::Vessels()) {
        VESSEL *v = sim::Interface(h);
        if (!v->GetClassName() || std::string(v->GetClassName()) != ZEMO_CLASS_NAME) continue;
        std::string name = v->GetName();
        if (name.compare(0, 5, "ZEmoT") == 0) {
            if (prop::CarrierCanBeTakenIn(h) && HasRoom(sim::FindVessel(name.substr(5)))) {
                ADD_FAILURE() << what << ": " << name << " still waits for a vessel with room";
                *failed = true;
            }
        } else if (HasRoom(WalkTarget(h))) {
            ADD_FAILURE() << what << ": " << name << " still walks to " << sim::Interface(WalkTarget(h))->GetName()
                          << ", which has room";
            *failed = true;
        }
    }
}

class LivenessTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(LivenessTest, NobodyWaitsForRoomThatIsThere) {
    prop::RandomRun run(GetParam(), true);
    std::string why;
    ASSERT_TRUE(run.Start(&why)) << why;
    bool failed = false;
    for (int round = 1; round <= 3 && !failed; round++) {
        run.Run(50, [&](const std::string &what) {
            if (!failed) ExpectEveryoneOnce(run, what, &failed);
        });
        if (failed) break;
        run.Settle(150.0);
        std::string what = "round " + std::to_string(round) + " settled";
        ExpectEveryoneOnce(run, what, &failed);
        ExpectNobodyWaitingForRoom(what, &failed);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LivenessTest, ::testing::Values(21u, 22u, 23u, 24u, 25u, 26u));

}  // namespace
