/*
 * Creating a beacon fills a slot's record and hands its address to the host; switching,
 * recolouring and strobe changes are then plain writes into the same arrays. Each of these calls
 * first checks the cookie, which Init sets once it has a vessel, and the slot's range, and does
 * nothing when either fails. Timing is held twice, live and base, and Rescale derives the live
 * values from the base when Update meets a new time acceleration.
 */
#include "state/BeaconManager.h"

#include <string.h>

namespace {

const double ACCEL_SENTINEL = -8975345.0;  // no real time acceleration takes it

// The cast turns a negative slot into a very large number, so the one comparison refuses both ends
// of the range.
bool SlotOk(int slot) { return (unsigned)slot < (unsigned)BEACON_SLOTS; }

}  // namespace

BeaconManager::BeaconManager() : vessel(0), cookie(0), timeAccel(0.0), appliedTimeAccel(ACCEL_SENTINEL) {
    // A vessel object comes from the heap uninitialised: without this the
    // cookie test of every operation would read an indeterminate value.
    memset(slotUsed, 0, sizeof slotUsed);
    memset(specs, 0, sizeof specs);
    memset(baseSpecs, 0, sizeof baseSpecs);
    memset(positions, 0, sizeof positions);
    memset(colors, 0, sizeof colors);
}

void BeaconManager::Init(VESSEL *v) {
    vessel = v;
    if (v) {
        cookie = BEACON_COOKIE;
        appliedTimeAccel = ACCEL_SENTINEL;
    }
}

void BeaconManager::CreateBeacon(int slot, VECTOR3 pos, VECTOR3 col, double size) {
    if (cookie != BEACON_COOKIE || !SlotOk(slot)) return;
    positions[slot] = pos;
    colors[slot] = col;
    BEACONLIGHTSPEC &s = specs[slot];
    s.shape = BEACONSHAPE_STAR;
    s.pos = &positions[slot];
    s.col = &colors[slot];
    s.size = size;
    s.falloff = 0.4;
    s.period = 0.0;
    s.duration = 0.0;
    s.tofs = 0.0;
    s.active = false;
    baseSpecs[slot] = s;
    vessel->AddBeacon(&specs[slot]);
    slotUsed[slot] = 1;
}

void BeaconManager::SetBeaconActive(int slot, bool on) {
    if (cookie != BEACON_COOKIE || !SlotOk(slot)) return;
    specs[slot].active = on;
}

void BeaconManager::SetBeaconColor(int slot, VECTOR3 col) {
    if (cookie != BEACON_COOKIE || !SlotOk(slot)) return;
    colors[slot] = col;
}

void BeaconManager::SetBeaconStrobe(int slot, double period, double duration, double tofs) {
    if (cookie != BEACON_COOKIE || !SlotOk(slot)) return;
    specs[slot].period = period;
    specs[slot].duration = duration;
    specs[slot].tofs = tofs;
    baseSpecs[slot] = specs[slot];
}

void BeaconManager::Rescale(double a) {
    appliedTimeAccel = a;
    // Always from the base values, so going back to 1 restores them exactly.
    for (int i = 0; i < BEACON_SLOTS; ++i) {
        if (slotUsed[i] != 1 || !(specs[i].period > 0.0)) continue;
        // With a = 10 a base period of 1.0 and duration of 0.1 become 10.0 and 1.0: the duration
        // stays a tenth of the period.
        specs[i].period = baseSpecs[i].period * a;
        specs[i].duration = baseSpecs[i].duration * a;
        specs[i].tofs = baseSpecs[i].tofs * a;
    }
}
