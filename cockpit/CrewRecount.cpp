// Head counts of the shelter: everybody aboard, and those still breathing.
#include "vessel/ShuttlePB.h"

void ShuttlePB::RecountCrew() {
    crewAboard = crewManager.GetCrewCount();
    crewAlive = 0;
    // The count is asked again for every index: the roster is the authority,
    // the vessel's copy of it is only refreshed here.
    for (int i = 0; i < crewManager.GetCrewCount(); ++i) {
        // A pulse of 5 or less is a dead crew member: aboard, but not breathing.
        if (crewManager.GetCrewPulse(i) > 5) ++crewAlive;
    }
}
