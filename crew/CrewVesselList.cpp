/*
 * Finds the simulation's crew vessels by class name and keeps them in one module-wide list. A call
 * first compares the simulated time, vessel count and last handle with those stored in the list,
 * and walks the host's vessels again only on a difference. Callers receive a pointer to the shared
 * list itself, so a later call may rewrite what they hold.
 */
#include "crew/CrewVesselList.h"

#include "host/CrewAddon.h"

CrewVesselList crewVesselList = {0.0, 0, 0, 0, 0, 0, {0}, {0}};

bool IsCrewVesselClass(const char *cls) {
    // Character by character, so a shorter name stops at its terminator.
    return cls && cls[0] == ZEMO_CLASS_NAME[0] && cls[1] == ZEMO_CLASS_NAME[1] && cls[2] == ZEMO_CLASS_NAME[2] &&
           cls[3] == ZEMO_CLASS_NAME[3];
}

const CrewVesselList *CurrentCrewVessels() {
    CrewVesselList &list = crewVesselList;
    const double simTime = oapiGetSimTime();
    const unsigned long count = oapiGetVesselCount();
    const OBJHANDLE last = count > 0 ? oapiGetVesselByIndex((int)count - 1) : 0;
    // The made flag forces the first pass even when the time and count equal the zeros the list
    // starts with.
    if (!list.made || list.simTime != simTime || list.vesselCount != count || list.lastVessel != last) {
        list.simTime = simTime;
        list.vesselCount = count;
        list.lastVessel = last;
        list.made = 1;
        list.overflow = 0;
        int n = 0;  // counted here, not in the list, through the host calls
        for (unsigned long i = 0; i < count; i++) {
            OBJHANDLE h = oapiGetVesselByIndex((int)i);
            if (!h) continue;
            VESSEL *v = oapiGetVesselInterface(h);
            if (!v || !IsCrewVesselClass(v->GetClassName())) continue;
            // Tested only when a further crew vessel turns up, so exactly 256 still fit and the
            // 257th sets overflow.
            if (n == CREW_VESSEL_LIST_SIZE) {
                list.overflow = 1;
                break;
            }
            list.vessels[n] = h;
            list.interfaces[n] = v;
            ++n;
        }
        list.count = n;
    }
    // The overflow flag is kept with the list, so repeated calls in the same step return null
    // without another walk.
    return list.overflow ? 0 : &list;
}
