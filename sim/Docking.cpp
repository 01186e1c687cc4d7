// Docking two vessels at their first ports, and undocking, for the world's users.
#include "sim/WorldState.h"

namespace sim {

int DockVessels(OBJHANDLE a, OBJHANDLE b) {
    HostVesselData *va = RecordOf(a), *vb = RecordOf(b);
    // Code 4 is this function's own answer for a handle without a record; otherwise the result is
    // that of DockPorts.
    if (!va || !vb) return 4;
    return DockPorts(va, 0, vb, 0);
}

std::string DockRefusalReason(OBJHANDLE a, OBJHANDLE b, int code) {
    HostVesselData *va = RecordOf(a), *vb = RecordOf(b);
    if (code == 0) return "";
    if (!va || !vb) return "no such vessel";
    switch (code) {
    case 1: return "port 0 of " + va->name + " is docked already";
    case 2: return "port 0 of " + vb->name + " is docked already";
    case 3:
        // Must precede the port test: code 3 covers both cases, and a vessel paired with itself
        // may well have ports.
        if (va == vb) return "a vessel cannot dock to itself";
        return (va->docks.empty() ? va->name : vb->name) + " has no docking port";
    }
    return "the simulator refused it (code " + std::to_string(code) + ")";
}

bool UndockVessel(OBJHANDLE a) {
    HostVesselData *v = RecordOf(a);
    // Checked first because port 0 exists only when docks is not empty.
    if (!v || v->docks.empty()) return false;
    return UndockPort(v, 0, true);
}

}  // namespace sim
