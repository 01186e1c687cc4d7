// Across two shelters, walkers and a rescue ship, random runs of EVA,
// transfers, walking in, dialog additions, the rescue ship's sending, docking
// changes, sleep and deaths: every person is in exactly one place, each
// shelter's empty mass is the bare shelter plus its crew, and oxygen never
// rises.
#include <gtest/gtest.h>

#include <map>

#include "tests/properties/RandomRun.h"

namespace {

class PersonsTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(PersonsTest, EveryPersonInOnePlaceAndMassesFollowTheCrew) {
    prop::RandomRun run(GetParam());
    std::string why;
    ASSERT_TRUE(run.Start(&why)) << why;
    std::map<OBJHANDLE, double> lastO2;
    for (OBJHANDLE s : run.shelters) lastO2[s] = sim::As<ShuttlePB>(s)->o2Level;
    // At the start: 2 + 2 aboard the shelters, 2 aboard the ship.
    ASSERT_EQ(prop::TakeCensus().size(), 6u);

    bool failed = false;
    run.Run(250, [&](const std::string &what) {
        if (failed) return;
        std::string wrong = prop::EveryoneOnce(run.population);
        if (!wrong.empty()) {
            ADD_FAILURE() << what << ": " << wrong;
            failed = true;
        }
        for (OBJHANDLE s : run.shelters) {
            ShuttlePB *v = sim::As<ShuttlePB>(s);
            const CrewManager &m = v->crewManager;
            double weights = 0;
            for (int i = 0; i < m.crewCount; i++) weights += m.members[i].weight;
            if (v->GetEmptyMass() != prop::SHELTER_BARE_MASS + weights || m.crewMass != weights) {
                ADD_FAILURE() << what << ": " << v->GetName() << " weighs " << v->GetEmptyMass()
                              << " kg empty, crew " << m.crewMass << " kg, members " << weights << " kg";
                failed = true;
            }
            if (v->o2Level > lastO2[s]) {
                ADD_FAILURE() << what << ": oxygen of " << v->GetName() << " rose from " << lastO2[s] << " to "
                              << v->o2Level;
                failed = true;
            }
            lastO2[s] = v->o2Level;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Seeds, PersonsTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
