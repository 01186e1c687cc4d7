// What a page or a report shows of a vessel: its name and class and, for a
// shelter, the state its module saves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/Telemetry.h"

struct VesselView {
    std::string name, className;
    uint32_t serial = 0;   // the simulator's serial number: tells apart vessels of one name
    bool shelter = false;  // its class runs the shelter module; state only then
    bool focus = false;
    ShelterState state;
};

// The shelter a plot follows: the focus vessel when it is a shelter, else
// the first shelter; null when there is none.
const VesselView *PlottedShelter(const std::vector<VesselView> &views);
