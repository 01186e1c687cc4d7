#include "sound/SoundClient.h"

#include <stdio.h>

namespace {

typedef int (*SoundOptionFunc)(int id, int option, int value);
typedef int (*GetSoundIdFunc)(OBJHANDLE vessel);
typedef int (*ReplaceStockFunc)(int id, const char *path, int stockSound);

// The add-on's functions, in the order they are looked up.
enum SonexFunction {
    SX_LOAD_WAVE,
    SX_PLAY_WAVE,
    SX_PLAY_EXCLUSIVE,
    SX_STOP_WAVE,
    SX_IS_PLAYING,
    SX_IS_PLAYING_RADIO,
    SX_SOUND_OPTION,
    SX_SET_FREQUENCY,
    SX_GET_SOUND_ID,
    SX_REPLACE_STOCK,
    SX_GET_VERSION,
    SX_COUNT
};

const char *const SONEX_NAMES[SX_COUNT] = {
    "LoadVesselWaveSonex3", "PlayVesselWaveSonex3", "PlayVesselExclusiveWaveSonex3",
    "StopVesselWave3",      "IsPlayingVesselWave3", "IsPlayingRadioVesselWave",
    "SoundOption3",         "SetFrequency",         "GetVesselSoundID3",
    "ReplaceStockSonex3",   "GetVersionSonex3",
};

// Overwritten by every connection, never cleared: they stay valid while the
// simulator keeps the add-on loaded.
HMODULE sonexModule = 0;
FARPROC sonexFunctions[SX_COUNT] = {};
int soundLogEntries = 0;

// FARPROC has a different type on Windows (stdcall, no arguments); the way
// through void (*)(void) is the one compilers accept for any function type.
template <class F>
F As(FARPROC p) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(p));
}

const int SOUND_ID_MAX = 59;
const int SOUND_OPTION_MIN = 1;
const int SOUND_OPTION_MAX = 17;

}  // namespace

int ConnectToSonexDLL3(OBJHANDLE vessel) {
    if (!vessel) {
        WriteSoundLog("ERR01= Vessel->ConnectToSonexDLL3: A vessel passed a NULL handle to this function", "");
        return -1;
    }
    // The simulator loads the add-on; this client only finds it.
    sonexModule = GetModuleHandleA("Sonex.dll");
    if (!sonexModule) {
        WriteSoundLog("ERR01= Vessel->ConnectToSonexDLL3: Unable to connect to Sonex 3.5 - not installed or activated",
                      "");
        return -1;
    }
    for (int i = 0; i < SX_COUNT; ++i) sonexFunctions[i] = GetProcAddress(sonexModule, SONEX_NAMES[i]);

    for (int i = SX_LOAD_WAVE; i <= SX_REPLACE_STOCK; ++i) {
        if (i == SX_GET_SOUND_ID) continue;
        if (!sonexFunctions[i]) {
            WriteSoundLog("ERR02= ConnectToSonexDLL3: Unable to find routines missing Sonex3.5 ?", "");
            return -1;
        }
    }
    if (!sonexFunctions[SX_GET_SOUND_ID]) {
        WriteSoundLog("ERR03= unable to connect to GetMyID, Older Sonex.dll ?", "");
        return -1;
    }
    return As<GetSoundIdFunc>(sonexFunctions[SX_GET_SOUND_ID])(vessel);
}

int SetSoundOption(int id, int option, int value) {
    FARPROC f = sonexFunctions[SX_SOUND_OPTION];
    if (!f || option < SOUND_OPTION_MIN || option > SOUND_OPTION_MAX || id < 0 || id > SOUND_ID_MAX) return 0;
    return As<SoundOptionFunc>(f)(id, option, value);
}

int ReplaceStockSound(int id, const char *wavPath, int stockSound) {
    FARPROC f = sonexFunctions[SX_REPLACE_STOCK];
    if (!f || id < 0 || id > SOUND_ID_MAX || !wavPath) return 0;
    return As<ReplaceStockFunc>(f)(id, wavPath, stockSound);
}

void WriteSoundLog(const char *text1, const char *text2) {
    if (soundLogEntries > SOUND_LOG_MAX_INDEX) return;
    FILE *f = HostOpenFile(SOUND_LOG_FILE, "r+t");
    if (!f) {
        f = HostOpenFile(SOUND_LOG_FILE, "wt");
        // Neither there nor creatable: the entry is lost and not counted,
        // since nothing was written.
        if (!f) return;
        fputs("Sonex Log Started\n*****************************\n\n", f);
    }
    fclose(f);

    f = HostOpenFile(SOUND_LOG_FILE, "at");
    if (!f) return;
    fputs("--------------------------------------\n", f);
    if (text1) {
        fputs(text1, f);
        fputs("\n", f);
    }
    if (text2) {
        fputs(text2, f);
        fputs("\n", f);
    }
    ++soundLogEntries;
    fclose(f);
}
