// The cryogenic program, the destruction of the shelter and the wake-up on
// docking.
#include <stdio.h>

#include "sound/SoundClient.h"
#include "vessel/ShuttlePB.h"

namespace {

const int STOCK_SOUND_AIRCOND = 14;
const int SOUND_OPTION_INTACT = 13;

}  // namespace

const char *AirConditioningSound(int cryoActive) {
    return cryoActive == 1 ? "Sound\\KOBA\\aircondcryo.wav" : "Sound\\KOBA\\aircond.wav";
}

void ShuttlePB::SetCryogenic(int on) {
    // A folded or still inflating shelter has no cryogenic program, and a
    // wreck none any more: its lights, sound and wake-up area stay off.
    if (inflateLevel < 1 || destroyed == 1) return;
    // Asleep the strobes turn red and the steady red light replaces the green
    // one; awake it is the other way round.
    const int asleep = on == 1 ? 1 : 0;
    const VECTOR3 strobe = asleep ? _V(1, 0, 0) : _V(0, 1, 0);
    crewManager.SetActionAreaActive(KOBA_UNCRYO_AREA, asleep);
    o2Rate = (asleep ? O2_RATE_ASLEEP : O2_RATE_AWAKE) / o2Endurance;
    cryoActive = asleep;
    beacons.SetBeaconColor(1, strobe);
    beacons.SetBeaconColor(2, strobe);
    beacons.SetBeaconActive(3, asleep == 0);
    beacons.SetBeaconActive(4, asleep == 1);
    ReplaceStockSound(soundId, AirConditioningSound(cryoActive), STOCK_SOUND_AIRCOND);
}

void ShuttlePB::DestroyVessel(const char *text) {
    int count = crewManager.GetCrewCount();
    for (int slot = 0; slot < count; ++slot) crewManager.SetCrewPulse(slot, 0);
    snprintf(MessageLine(), sizeof message, "%s", text ? text : "");
    for (int id = 1; id <= 4; ++id) beacons.SetBeaconActive(id, false);
    crewManager.SetDoorState(0);
    // Nobody outside can wake a wreck: walkers are not sent to its area.
    crewManager.SetActionAreaActive(KOBA_UNCRYO_AREA, 0);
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
    // A wreck stays shut and dark whoever docks.
    if (mate && cryoActive == 1 && destroyed == 0) {
        SetCryogenic(0);
        crewManager.SetDoorState(1);
        SetAttitudeMode(RCS_ROT);
    }
}
