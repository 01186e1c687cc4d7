// Faults the random runs found, each as the shortest sequence that showed it,
// kept so that they stay fixed: a second transfer while a carrier waits must
// not overwrite the one transfer file.
#include <gtest/gtest.h>

#include "tests/properties/PropertyWorld.h"

namespace {

const DWORD KEY_E = 0x12;

// Two members of a shelter leave for the docked shelter in one step. Had the
// second transfer rewritten the file while the first carrier was on its
// way, the first carrier would bring the second person and the second
// carrier (named "ZEmoTKOBA11") would wait for a vessel of that name forever.
TEST(TransferFileTest, SecondTransferWhileTheFirstCarrierIsOnItsWay) {
    std::string why;
    ASSERT_TRUE(prop::StartWorld(&why)) << why;
    ShuttlePB *a = prop::MakeShelter("KOBA1", 0, {});
    ShuttlePB *b = prop::MakeShelter("KOBA2", 0.001, {"ZEMOCREW -Pc-30-70-60", "ZEMOCREW -Pd-31-70-61"});
    ASSERT_TRUE(a && b);
    ASSERT_EQ(sim::DockVessels(a->GetHandle(), b->GetHandle()), 0);
    sim::PressKey(b->GetHandle(), KEY_E);
    sim::PressKey(b->GetHandle(), KEY_E);
    sim::Step(40);  // two seconds: every carrier scanned several times
    // Both arrive, or the second stays aboard KOBA2: nobody is lost.
    prop::Census c = prop::TakeCensus();
    EXPECT_EQ(c.count("Pc"), 1u);
    EXPECT_EQ(c.count("Pd"), 1u);
    EXPECT_EQ(c.size(), 2u);
}

// The rescue ship sends a member to KOBA2, whose door is closed (asleep), so
// the carrier waits; docked to KOBA1 next, the ship sends another. Checking
// only for a carrier to the vessel it now sends to, it would rewrite the one
// transfer file and lose the first person.
TEST(TransferFileTest, RescueShipWaitsForTheCarrierOfAnotherVessel) {
    std::string why;
    ASSERT_TRUE(prop::StartWorld(&why)) << why;
    ShuttlePB *a = prop::MakeShelter("KOBA1", 0, {});
    ShuttlePB *b = prop::MakeShelter("KOBA2", 0.001, {"ZEMOCREW -Pc-30-70-60"});
    ASSERT_TRUE(a && b);
    sim::CreateOptions o;
    o.lng = 0.003;
    o.lines = {"CREW Pe-40-70-80", "CREW Pf-30-70-75"};
    OBJHANDLE ship = sim::CreateVessel("Rescue1", "RescueShip", o);
    ASSERT_TRUE(ship) << sim::LastError();
    ASSERT_EQ(sim::DockVessels(ship, b->GetHandle()), 0);
    sim::PressKey(ship, KEY_E);
    sim::PressKey(b->GetHandle(), 0x06);  // key 5: KOBA2's crew goes to sleep, its door closes
    sim::Step(40);
    sim::UndockVessel(ship);
    ASSERT_EQ(sim::DockVessels(ship, a->GetHandle()), 0);
    sim::PressKey(ship, KEY_E);
    sim::Step(40);
    prop::Census c = prop::TakeCensus();
    EXPECT_EQ(c.count("Pe"), 1u);
    EXPECT_EQ(c.count("Pf"), 1u);
    EXPECT_EQ(c.size(), 3u);
}

}  // namespace
