// The shelter's scenario block.
#include "vessel/ShuttlePB.h"

void ShuttlePB::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    // Without a crew system the people of the scenario are not aboard, but
    // their lines go back as they came.
    if (crewManager.stateFlags == 3)
        crewManager.SaveCrew(scn);
    else
        keptCrew.Write(scn);
    saveVars.SaveState(scn);
}

void ShuttlePB::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    char *line = 0;
    while (oapiReadScenario_nextline(scn, line)) {
        if (!line) continue;
        if (crewManager.LoadCrewLine(line) == 1) continue;
        if (crewManager.stateFlags != 3 && keptCrew.Keep(line) == 1) continue;
        if (saveVars.ParseScenarioLine(line) == 1) continue;
        ParseScenarioLineEx(line, status);
    }

    // A shelter that had started to inflate comes back lit with its door open.
    if (inflateLevel > 0) {
        SetAnimation(inflateAnim, inflateLevel);
        beacons.SetBeaconActive(1, true);
        beacons.SetBeaconActive(2, true);
        beacons.SetBeaconActive(3, true);
        crewManager.SetDoorState(1);
        deployLightsDone = 1;
    }
    RecountCrew();
    SetCryogenic(cryoActive);
    if (destroyed == 1) DestroyVessel("destroyed, all aboard died");
}
