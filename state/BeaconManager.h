// The vessel's beacon lights: up to 40 records registered with the host once
// and kept alive here, switched, recoloured and given strobe timing by slot.
// The host counts strobe timing in simulation time, so the live timing is
// rescaled by the time acceleration to stay steady in real time.
#pragma once

#include "host/Host.h"

const int BEACON_COOKIE = 9873456;
const int BEACON_SLOTS = 40;

class BeaconManager {
public:
    // The manager is inert (every operation does nothing) until Init has run
    // with a vessel. The constructor only makes that inert state certain.
    BeaconManager();

    void Init(VESSEL *vessel);
    void CreateBeacon(int slot, VECTOR3 pos, VECTOR3 col, double size);
    void SetBeaconActive(int slot, bool on);
    void SetBeaconColor(int slot, VECTOR3 col);
    void SetBeaconStrobe(int slot, double period, double duration, double tofs);
    // Once per simulation step, before anything else touches the beacons.
    // Inline: most steps only read the time acceleration and find it as it was.
    void Update() {
        if (cookie != BEACON_COOKIE) return;
        double a = oapiGetTimeAcceleration();
        timeAccel = a;
        if (a != appliedTimeAccel) Rescale(a);
    }
    // The live strobe timing for time acceleration a.
    void Rescale(double a);

    // Fields, in this order. The host keeps pointers into specs, positions
    // and colors: the manager must not move once a beacon exists.
    VESSEL *vessel;
    int cookie;
    int slotUsed[BEACON_SLOTS];
    BEACONLIGHTSPEC specs[BEACON_SLOTS];
    BEACONLIGHTSPEC baseSpecs[BEACON_SLOTS];  // strobe timing at time acceleration 1
    VECTOR3 positions[BEACON_SLOTS];
    VECTOR3 colors[BEACON_SLOTS];
    double timeAccel;         // read in the last Update
    double appliedTimeAccel;  // the live timing is scaled for this one
};
