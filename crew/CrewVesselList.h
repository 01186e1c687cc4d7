// The crew vessels of the simulation (class name beginning with "ZEmo"), in
// the host's index order: what every shelter's ingress scan looks at. One
// pass over all vessels makes the list, and every scan of the same step reuses
// it while the vessel list is as it was, so that many shelters among many
// vessels do not each walk the whole simulation.
#pragma once

#include "host/Host.h"

const int CREW_VESSEL_LIST_SIZE = 256;

struct CrewVesselList {
    // What the list was made from: the step (s of simulated time), the number
    // of vessels and the last one. The host appends a new vessel and takes a
    // deleted one out, so any change of the vessel list changes the count or
    // the last vessel.
    double simTime;
    unsigned long vesselCount;
    OBJHANDLE lastVessel;
    int made;      // 1 once a pass made the list
    int overflow;  // 1: the pass found more crew vessels than fit
    int count;     // crew vessels listed
    OBJHANDLE vessels[CREW_VESSEL_LIST_SIZE];
    VESSEL *interfaces[CREW_VESSEL_LIST_SIZE];
};

// Module-wide, shared by every shelter.
extern CrewVesselList crewVesselList;

// The list for the vessels as they are now, made afresh when the step or the
// vessel list has changed; null when the simulation holds more crew vessels
// than the list does (the caller then looks at every vessel itself).
const CrewVesselList *CurrentCrewVessels();

// Whether a vessel's class makes it a crew vessel.
bool IsCrewVesselClass(const char *className);
