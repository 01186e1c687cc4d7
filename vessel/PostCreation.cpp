// After creation: sounds, the docking beacon and the transponder; and the
// generic cockpit.
#include "sound/SoundClient.h"
#include "vessel/ShuttlePB.h"

namespace {

// A radio channel in the host's numbering, 0 to 629.
unsigned long DrawChannel() { return (unsigned long)(int)(oapiRand() * 630); }

struct SoundStep {
    bool stock;  // ReplaceStockSound instead of SetSoundOption
    int number;
    int value;   // -1: depends on the vessel's state
};

const SoundStep SOUND_SETUP[] = {
    {false, 13, -1}, {true, 14, -1}, {false, 14, 0}, {false, 3, 1}, {false, 1, 0},
    {false, 9, 0},   {false, 12, 1}, {false, 16, 0}, {false, 17, 0}, {false, 8, 1},
};

}  // namespace

void ShuttlePB::clbkPostCreation() {
    soundId = ConnectToSonexDLL3(GetHandle());
    if (soundId >= 0) {
        for (const SoundStep &s : SOUND_SETUP) {
            if (s.stock) {
                ReplaceStockSound(soundId, AirConditioningSound(cryoActive), s.number);
            } else {
                int value = s.value >= 0 ? s.value : (destroyed == 0 ? 1 : 0);
                SetSoundOption(soundId, s.number, value);
            }
        }
    }

    // New channels on every creation: a rescuer scans for them.
    DOCKHANDLE port = GetDockHandle(0);
    if (port) {
        EnableIDS(port, true);
        SetIDSChannel(port, DrawChannel());
    }
    EnableTransponder(true);
    SetTransponderChannel(DrawChannel());
}

bool ShuttlePB::clbkLoadGenericCockpit() {
    // The shelter's own HUD carries its information.
    oapiSetDefNavDisplay(0);
    oapiSetDefRCSDisplay(0);
    return true;
}
