// The cryogenic program, the destruction of the shelter and the wake-up on
// docking.
#include <cstdio>

#include "sound/SoundClient.h"
#include "vessel/ShuttlePB.h"

namespace {

const double O2_RATE_AWAKE = 0.0004;     // percent per second, before the endurance divisor
const double O2_RATE_ASLEEP = 0.00001285;
const int STOCK_SOUND_AIRCOND = 14;
const int SOUND_OPTION_INTACT = 13;

}  // namespace

void ShuttlePB::SetCryogenic(int on) {
    // A folded or still inflating shelter has no cryogenic program.
    if (inflateLevel < 1) return;
    if (on == 1) {
        crewManager.SetActionAreaActive(KOBA_UNCRYO_AREA, 1);
        o2Rate = O2_RATE_ASLEEP / o2Endurance;
        cryoActive = 1;
        beacons.SetBeaconColor(1, _V(1, 0, 0));
        beacons.SetBeaconColor(2, _V(1, 0, 0));
        beacons.SetBeaconActive(3, false);
        beacons.SetBeaconActive(4, true);
    } else {
        crewManager.SetActionAreaActive(KOBA_UNCRYO_AREA, 0);
        o2Rate = O2_RATE_AWAKE / o2Endurance;
        cryoActive = 0;
        beacons.SetBeaconColor(1, _V(0, 1, 0));
        beacons.SetBeaconColor(2, _V(0, 1, 0));
        beacons.SetBeaconActive(3, true);
        beacons.SetBeaconActive(4, false);
    }
    ReplaceStockSound(soundId, cryoActive == 1 ? "Sound\\KOBA\\aircondcryo.wav" : "Sound\\KOBA\\aircond.wav",
                      STOCK_SOUND_AIRCOND);
}

void ShuttlePB::DestroyVessel(const char *text) {
    int count = crewManager.GetCrewCount();
    for (int slot = 0; slot < count; ++slot) crewManager.SetCrewPulse(slot, 0);
    snprintf(MessageLine(), sizeof message, "%s", text ? text : "");
    for (int id = 1; id <= 4; ++id) beacons.SetBeaconActive(id, false);
    crewManager.SetDoorState(0);
    SetMeshVisibilityMode(KOBA_MESH_SHELTER, MESHVIS_NEVER);
    SetMeshVisibilityMode(KOBA_MESH_BURNT, MESHVIS_ALWAYS);
    RecountCrew();
    SetSoundOption(soundId, SOUND_OPTION_INTACT, 0);
    destroyed = 1;
    // The wreck lies 0.276 m lower than the intact shelter.
    SetTouchdownPoints(_V(0, -0.05, 2.0), _V(-1.0, -0.05, -1.5), _V(1.0, -0.05, -1.5));
    ClearPropellantResources();
}

void ShuttlePB::clbkDockEvent(int dock, OBJHANDLE mate) {
    (void)dock;
    if (mate && cryoActive == 1) {
        SetCryogenic(0);
        crewManager.SetDoorState(1);
        SetAttitudeMode(RCS_ROT);
    }
}
