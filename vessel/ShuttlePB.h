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

class ShuttlePB final : public VESSEL2 {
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
    bool CoversNearby();  // its own pair of covers (a left and a right of one name) lies within reach
    void SetCryogenic(int on);
    void DestroyVessel(const char *text);
    void RecountCrew();
    void AnnounceArrival(int arrived);  // the arrival message of a post-step that took someone in
    void AddCrewDialog(int command);

    // Members, in this order.
    BeaconManager beacons;     // the four lights: 1 and 2 strobing, 3 and 4 steady
    int deployLightsDone;      // 1 once the shelter is shown up (ShowDeployed)
    double verticalSpeed;      // m/s, the horizon frame's vertical airspeed of the last step; a crash below -4
    int destroyed;             // 1 destroyed (burnt mesh, everyone dead), saved as SAVEVAR item 2
    double reentryTemp;        // heating value of the last step, shown above 10, fatal above 856
    CrewManager crewManager;   // the crew system: roster, airlock, action areas
    int selectedSlot;          // roster slot chosen with keys 1 and 2, the one E sends out
    char message[256];         // the HUD's message line
    double messageTimer;       // s the message stays on the HUD
    AddCrewInput addCrewInput; // the add-crew dialog's step and answers
    unsigned int inflateAnim;  // the host's id of the inflation animation
    double inflateLevel;       // -0.2 new and folded, 0..1 inflating, up to about 2; SAVEVAR item 0
    int cargoReleased;         // 1 once the two covers were thrown off
    int loadedFolded;  // 1: loaded folded from a saved state, covers not yet looked for
    SaveVarRegistry saveVars;  // the members a scenario keeps (O2_TANK and SAVEVAR items)
    int crewAboard;            // people in the roster
    int crewAlive;             // of them with a pulse above 5
    double lastStepDt;         // s, simulated length of the last step
    double o2Endurance;        // divisor of the oxygen rates (O2_ENDURANCE)
    double o2Level;            // percent of a full tank, saved as O2_TANK
    double o2StepUse;          // percent of a tank the crew used in the last step
    double o2Rate;             // percent of a tank per second and living person, awake or asleep
    int cryoActive;            // 1 while the crew sleeps in the cryogenic program, SAVEVAR item 1
    int soundId;               // the sound add-on's id of this vessel, -1 without sound
    int crewStartResult;       // what the crew system's Init returned (CREW_INIT_DONE: started)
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
