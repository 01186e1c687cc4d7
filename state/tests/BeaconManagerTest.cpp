// The beacon manager: definition, switching, colours and the strobe timing
// that follows the time acceleration.
#include <gtest/gtest.h>

#include "sim/SimTestSupport.h"
#include "state/BeaconManager.h"

namespace {

// Gives each test a reset world with one vessel and a manager on which Init has not run yet, so a
// test can look at the inert state or call CreateTwo. record is the host's side of the same
// vessel: its beacons list shows which pointers were registered.
class BeaconTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim::ResetTestWorld()) << sim::LastError();
        sim::RegisterPlainClass("Plain", 100.0, 2.0);
        OBJHANDLE h = sim::CreateVessel("Lamp", "Plain");
        ASSERT_TRUE(h) << sim::LastError();
        vessel = sim::Interface(h);
        record = sim::Record(h);
        ASSERT_TRUE(vessel && record);
        beacons = new BeaconManager;
    }
    // Runs even when SetUp stopped at a failed assertion; beacons may then still be null, and
    // deleting null does nothing.
    void TearDown() override { delete beacons; }

    // Slot 1: the shelter's front strobe; slot 3: a steady light.
    void CreateTwo() {
        beacons->Init(vessel);
        beacons->CreateBeacon(1, _V(0.3, 0.9, 1.4), _V(0, 1, 0), 0.1);
        // Has to follow CreateBeacon, which sets the slot's timing to zero.
        beacons->SetBeaconStrobe(1, 1.0, 0.1, 0.0);
        beacons->CreateBeacon(3, _V(0.07, 0.54, -1.39), _V(1, 0, 0), 0.2);
    }

    void ExpectTiming(int slot, double period, double duration, double tofs) {
        // Adds the slot to a failure message, as the same three checks serve several slots.
        SCOPED_TRACE(slot);
        EXPECT_DOUBLE_EQ(beacons->specs[slot].period, period);
        EXPECT_DOUBLE_EQ(beacons->specs[slot].duration, duration);
        EXPECT_DOUBLE_EQ(beacons->specs[slot].tofs, tofs);
    }

    VESSEL *vessel = nullptr;
    HostVesselData *record = nullptr;
    BeaconManager *beacons = nullptr;
};

}  // namespace

TEST_F(BeaconTest, CreatedDarkSteadyAndRegistered) {
    CreateTwo();
    ASSERT_EQ(record->beacons.size(), 2u);
    // The host's list is in order of registration, not by slot: slot 1 is entry 0 and slot 3 entry
    // 1. Comparing addresses shows that the host holds the manager's own records and not copies.
    EXPECT_EQ(record->beacons[0], &beacons->specs[1]);
    EXPECT_EQ(record->beacons[1], &beacons->specs[3]);
    const BEACONLIGHTSPEC &b = beacons->specs[3];
    EXPECT_EQ(b.shape, BEACONSHAPE_STAR);
    EXPECT_EQ(b.pos, &beacons->positions[3]);
    EXPECT_EQ(b.col, &beacons->colors[3]);
    EXPECT_DOUBLE_EQ(b.pos->x, 0.07);
    EXPECT_DOUBLE_EQ(b.col->x, 1.0);
    EXPECT_DOUBLE_EQ(b.size, 0.2);
    EXPECT_DOUBLE_EQ(b.falloff, 0.4);
    EXPECT_FALSE(b.active);
    ExpectTiming(3, 0, 0, 0);
    EXPECT_EQ(beacons->slotUsed[3], 1);
    EXPECT_EQ(beacons->slotUsed[2], 0);
    // The strobe's base timing is what SetBeaconStrobe gave.
    EXPECT_DOUBLE_EQ(beacons->baseSpecs[1].period, 1.0);
    EXPECT_DOUBLE_EQ(beacons->baseSpecs[1].duration, 0.1);
}

// Nothing is registered again after a change. The host's entry points at the manager's record, and
// that record's col at the colors array, so a write by slot shows through at once.
TEST_F(BeaconTest, SwitchingAndColourReachTheHostRecord) {
    CreateTwo();
    beacons->SetBeaconActive(1, true);
    EXPECT_TRUE(record->beacons[0]->active);
    beacons->SetBeaconColor(1, _V(1, 0, 0));
    EXPECT_DOUBLE_EQ(record->beacons[0]->col->x, 1.0);
    EXPECT_DOUBLE_EQ(record->beacons[0]->col->y, 0.0);
    beacons->SetBeaconActive(1, false);
    EXPECT_FALSE(record->beacons[0]->active);
    // A slot never created: only the manager's own record changes.
    beacons->SetBeaconActive(5, true);
    // SetBeaconActive checks the cookie and the range but not slotUsed, so the flag is stored
    // although the host has no pointer to this record.
    EXPECT_TRUE(beacons->specs[5].active);
    EXPECT_EQ(record->beacons.size(), 2u);
}

TEST_F(BeaconTest, StrobeTimingFollowsTheTimeAcceleration) {
    CreateTwo();
    // The first Update rescales from the sentinel even at 1.
    sim::SetTimeAcceleration(1);
    beacons->Update();
    EXPECT_DOUBLE_EQ(beacons->timeAccel, 1.0);
    EXPECT_DOUBLE_EQ(beacons->appliedTimeAccel, 1.0);
    ExpectTiming(1, 1.0, 0.1, 0.0);
    sim::SetTimeAcceleration(10);
    beacons->Update();
    ExpectTiming(1, 10.0, 1.0, 0.0);
    ExpectTiming(3, 0, 0, 0);  // steady stays steady
    sim::SetTimeAcceleration(1);
    beacons->Update();
    // Recomputed from the base values: exactly the original numbers.
    EXPECT_EQ(beacons->specs[1].period, 1.0);
    EXPECT_EQ(beacons->specs[1].duration, 0.1);
}

TEST_F(BeaconTest, OffsetScalesToo) {
    beacons->Init(vessel);
    beacons->CreateBeacon(2, _V(0, 0, 0), _V(0, 1, 0), 0.1);
    beacons->SetBeaconStrobe(2, 2.0, 0.25, 0.5);
    sim::SetTimeAcceleration(4);
    beacons->Update();
    // The base values 2.0, 0.25 and 0.5, each times 4.
    ExpectTiming(2, 8.0, 1.0, 2.0);
}

TEST_F(BeaconTest, NoRescaleWhileTheAccelerationStays) {
    CreateTwo();
    sim::SetTimeAcceleration(2);
    beacons->Update();
    ExpectTiming(1, 2.0, 0.2, 0.0);
    // A live value changed behind the manager's back stays as long as the
    // acceleration does not change.
    beacons->specs[1].period = 3.0;
    beacons->Update();
    // Rescale would have put 2.0 here, the base period of 1.0 times 2, so a surviving 3.0 shows
    // that the second Update left the timing alone.
    EXPECT_DOUBLE_EQ(beacons->specs[1].period, 3.0);
}

TEST_F(BeaconTest, StrobeSetUnderAccelerationIsNotScaledUntilItChanges) {
    CreateTwo();
    sim::SetTimeAcceleration(5);
    beacons->Update();
    beacons->SetBeaconStrobe(1, 2.0, 0.2, 0.0);
    beacons->Update();
    // The second Update finds 5 already applied and does not rescale, so the live numbers are the
    // ones just given.
    ExpectTiming(1, 2.0, 0.2, 0.0);
    sim::SetTimeAcceleration(10);
    beacons->Update();
    // The factor is the whole acceleration of 10 on the base of 2.0 and 0.2, not the step from 5
    // to 10.
    ExpectTiming(1, 20.0, 2.0, 0.0);
}

TEST_F(BeaconTest, SlotsOutsideTheTableAreIgnored) {
    CreateTwo();
    // 40 is the first index past the table and -1 the last one before it; the other two lie
    // further out on either side.
    const int slots[] = {40, -1, 1000, -40};
    for (int slot : slots) {
        SCOPED_TRACE(slot);
        beacons->CreateBeacon(slot, _V(0, 0, 0), _V(1, 1, 1), 1.0);
        beacons->SetBeaconActive(slot, true);
        beacons->SetBeaconColor(slot, _V(1, 1, 1));
        beacons->SetBeaconStrobe(slot, 1, 1, 1);
    }
    EXPECT_EQ(record->beacons.size(), 2u);
    // Slot 39 is the last valid one.
    beacons->CreateBeacon(39, _V(0, 0, 0), _V(1, 1, 1), 1.0);
    EXPECT_EQ(record->beacons.size(), 3u);
    EXPECT_EQ(record->beacons[2], &beacons->specs[39]);
}

TEST_F(BeaconTest, InertUntilInitialised) {
    beacons->CreateBeacon(1, _V(0, 0, 0), _V(0, 1, 0), 0.1);
    beacons->SetBeaconActive(1, true);
    beacons->SetBeaconStrobe(1, 1, 0.1, 0);
    beacons->Update();
    // The constructor leaves the cookie at 0, so CreateBeacon returned before it reached
    // AddBeacon.
    EXPECT_TRUE(record->beacons.empty());
    EXPECT_EQ(beacons->slotUsed[1], 0);
    EXPECT_FALSE(beacons->specs[1].active);
    EXPECT_DOUBLE_EQ(beacons->specs[1].period, 0.0);

    // Init without a vessel leaves it inert.
    beacons->Init(nullptr);
    EXPECT_NE(beacons->cookie, BEACON_COOKIE);
    beacons->CreateBeacon(1, _V(0, 0, 0), _V(0, 1, 0), 0.1);
    EXPECT_EQ(beacons->slotUsed[1], 0);

    beacons->Init(vessel);
    EXPECT_EQ(beacons->cookie, BEACON_COOKIE);
    // The sentinel is still in place because no Update has run since Init.
    EXPECT_DOUBLE_EQ(beacons->appliedTimeAccel, -8975345.0);
    // The same call did nothing twice above; with the cookie set it now registers the beacon.
    beacons->CreateBeacon(1, _V(0, 0, 0), _V(0, 1, 0), 0.1);
    EXPECT_EQ(record->beacons.size(), 1u);
}
