// Docking two vessels at their first ports, and undocking, for the world's users.
#include "sim/WorldState.h"

namespace sim {

int DockVessels(OBJHANDLE a, OBJHANDLE b) {
    HostVesselData *va = RecordOf(a), *vb = RecordOf(b);
    if (!va || !vb) return 4;
    return DockPorts(va, 0, vb, 0);
}

bool UndockVessel(OBJHANDLE a) {
    HostVesselData *v = RecordOf(a);
    if (!v || v->docks.empty()) return false;
    return UndockPort(v, 0, true);
}

}  // namespace sim
