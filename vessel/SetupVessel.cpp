// The start state of a new shelter.
#include <string.h>

#include "crew/FunctionTable.h"
#include "vessel/SavedVariables.h"
#include "vessel/ShuttlePB.h"

void ShuttlePB::SetupVessel() {
    // Crew system: roster, airlock box, EVA exit point, seats and the
    // uncryogenize area, which stays off until the crew sleeps.
    crewStartResult = crewManager.Init(GetHandle());
    ReadCrewAddonVersion();
    crewManager.DeclareAirlock(0, -1.0f, 1.0f, -1.0f, 3.0f, 1.0f, 2.5f);
    crewManager.SetEvaPlacement(_V(0, 1, 1.7), _V(0, 0, 0));
    crewManager.SetMaxSeats(SHELTER_SEATS);
    crewManager.DeclareActionArea(KOBA_UNCRYO_AREA, _V(0, 0.6, -1.7), 2.0, 0, "action_activated.wav",
                                  "Uncryogenize completed");

    messageTimer = 0;
    selectedSlot = 0;
    memset(message, 0, sizeof message);
    MessageLine()[0] = '\0';

    addCrewInput.addCrewStep = 0;

    DefineInflateAnimation();
    cargoReleased = 0;
    loadedFolded = 0;

    // Four lights, all dark until the shelter has inflated: two green
    // strobes at the front, a steady green and a steady red at the back.
    beacons.Init(this);
    beacons.CreateBeacon(1, _V(0.303, 0.918, 1.39), _V(0, 1, 0), 0.1);
    beacons.SetBeaconStrobe(1, 1.0, 0.1, 0.0);
    beacons.CreateBeacon(2, _V(-0.303, 0.369, 1.39), _V(0, 1, 0), 0.1);
    beacons.SetBeaconStrobe(2, 1.0, 0.1, 0.0);
    beacons.CreateBeacon(3, _V(0.072, 0.54, -1.39), _V(0, 1, 0), 0.1);
    beacons.CreateBeacon(4, _V(-0.065, 0.54, -1.39), _V(1, 0, 0), 0.1);

    verticalSpeed = 0;
    o2Endurance = O2_ENDURANCE;
    deployLightsDone = 0;
    crewAboard = 0;
    o2Level = 100;
    crewAlive = 0;
    cryoActive = 0;
    o2StepUse = 0;
    o2Rate = O2_RATE_AWAKE / O2_ENDURANCE;
    destroyed = 0;
    reentryTemp = 0;
    lastStepDt = 0;
    soundId = -1;

    // Still folded here, so this changes nothing yet.
    SetCryogenic(0);
    RecountCrew();

    // The vessel state a scenario keeps; the roster has its own lines.
    saveVars.Clear();
    RegisterShelterVariables(saveVars, &o2Level, &inflateLevel, &cryoActive, &destroyed);
}
