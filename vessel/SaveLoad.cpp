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
    bool savedState = false;
    while (oapiReadScenario_nextline(scn, line)) {
        if (!line) continue;
        if (crewManager.LoadCrewLine(line) == 1) continue;
        if (crewManager.stateFlags != 3 && keptCrew.Keep(line) == 1) continue;
        if (saveVars.ParseScenarioLine(line) == 1) {
            if (KOBA_STRNICMP(line, "SAVEVAR", 7) == 0) savedState = true;
            continue;
        }
        ParseScenarioLineEx(line, status);
    }
    // Saved before or after the first step, a folded shelter's lines are
    // the same; the first step tells the two apart by the covers about it.
    loadedFolded = savedState && inflateLevel < COVER_RELEASE_LEVEL ? 1 : 0;

    // A shelter that had started to inflate comes back lit with its door open.
    if (inflateLevel > 0) {
        SetAnimation(inflateAnim, inflateLevel);
        ShowDeployed();
    }
    RecountCrew();
    // The program runs only in an inflated shelter: a folded one (below 1)
    // comes back awake, whatever the saved flag says.
    if (inflateLevel < 1) cryoActive = 0;
    SetCryogenic(cryoActive);
    // Asleep, the door is shut as key 5 shuts it: no walker comes in.
    if (cryoActive == 1) crewManager.SetDoorState(0);
    if (destroyed == 1) DestroyVessel("destroyed, all aboard died");
}
