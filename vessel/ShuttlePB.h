// The KOBA emergency shelter: the vessel class of this module.
#pragma once

#include "crew/CrewManager.h"
#include "host/Host.h"
#include "state/BeaconManager.h"
#include "vessel/KeptCrewLines.h"
#include "vessel/ShelterConstants.h"
#include "state/SaveVarRegistry.h"

// State and texts of the add-crew dialog, handed to every input box as its
// user data. Each text holds at most 38 characters and its terminator.
struct AddCrewInput {
    char addCrewStep;  // 0 idle ... 7 function accepted
    char addCrewName[40];
    char addCrewAge[40];
    char addCrewFunction[40];
};

// Mesh indexes and the action area the shelter declares.
const unsigned int KOBA_MESH_SHELTER = 0;
const unsigned int KOBA_MESH_BURNT = 1;
const int KOBA_UNCRYO_AREA = 55;
// The covers leave while the inflation level is below this.
const double COVER_RELEASE_LEVEL = -0.1;

class ShuttlePB : public VESSEL2 {
public:
    ShuttlePB(OBJHANDLE hVessel, int flightmodel);

    // Host callbacks.
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void *status) override;
    void clbkPostCreation() override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    void clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, HDC hDC) override;
    void clbkDockEvent(int dock, OBJHANDLE mate) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) override;
    bool clbkLoadGenericCockpit() override;

    // Vessel operations.
    char *MessageLine();  // restarts the 5-second timer; the caller fills the buffer
    void SetupVessel();
    void DefineInflateAnimation();
    void ReleaseCargoCovers();
    void ShowDeployed();  // up: lights 1 to 3 on, the door open (deployLightsDone)
    bool CoversNearby();  // a cover vessel lies within reach of a first step's push
    void SetCryogenic(int on);
    void DestroyVessel(const char *text);
    void RecountCrew();
    void AddCrewDialog(int command);

    // Members, in this order.
    BeaconManager beacons;
    int deployLightsDone;
    double verticalSpeed;
    int destroyed;
    double reentryTemp;
    CrewManager crewManager;
    int selectedSlot;
    char message[256];
    double messageTimer;
    AddCrewInput addCrewInput;
    unsigned int inflateAnim;
    double inflateLevel;
    int cargoReleased;
    int loadedFolded;  // 1: loaded folded from a saved state, covers not yet looked for
    SaveVarRegistry saveVars;
    int crewAboard;
    int crewAlive;
    double lastStepDt;
    double o2Endurance;
    double o2Level;
    double o2StepUse;
    double o2Rate;
    int cryoActive;
    int soundId;
    int crewStartResult;       // what the crew system's Init returned (1: started)
    KeptCrewLines keptCrew;    // the scenario's crew while there is no crew system
};

// The air-conditioning loop that the sound add-on's stock sound 14 plays in
// the given cryogenic mode.
const char *AirConditioningSound(int cryoActive);

// Lift coefficient against the angle of attack (rad), for the host.
double LiftCoefficient(double aoa);

// Callback of the add-crew dialog's input boxes; userData is the vessel's
// addCrewInput.
bool AddCrewInputClbk(void *id, char *text, void *userData);
