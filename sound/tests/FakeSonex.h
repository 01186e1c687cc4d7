// A stand-in for the sound add-on's DLL, registered as a native module of
// the world: it records every call that reaches it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim/SimTestSupport.h"

namespace fake_sonex {

struct Call {
    std::string name;
    int a, b;          // id and option / stock sound number
    int c;             // value (SoundOption3)
    std::string path;  // ReplaceStockSonex3
    OBJHANDLE vessel;  // GetVesselSoundID3
};

inline std::vector<Call> &Calls() {
    static std::vector<Call> calls;
    return calls;
}

inline int &NextSoundId() {
    static int id = 7;
    return id;
}

extern "C" {
inline int FakeUnused() { return 0; }
inline int FakeSoundOption(int id, int option, int value) {
    Calls().push_back({"SoundOption3", id, option, value, "", 0});
    return 1000 + option;
}
inline int FakeGetId(OBJHANDLE vessel) {
    Calls().push_back({"GetVesselSoundID3", 0, 0, 0, "", vessel});
    return NextSoundId();
}
inline int FakeReplaceStock(int id, const char *path, int stock) {
    Calls().push_back({"ReplaceStockSonex3", id, stock, 0, path ? path : "(null)", 0});
    return 2000 + stock;
}
}

const char *const NAMES[11] = {
    "LoadVesselWaveSonex3", "PlayVesselWaveSonex3", "PlayVesselExclusiveWaveSonex3",
    "StopVesselWave3",      "IsPlayingVesselWave3", "IsPlayingRadioVesselWave",
    "SoundOption3",         "SetFrequency",         "GetVesselSoundID3",
    "ReplaceStockSonex3",   "GetVersionSonex3",
};

// Registers "Sonex.dll" with every export but `missing` (null: all of them).
inline void Install(const char *missing = nullptr) {
    std::vector<std::pair<std::string, void *>> symbols;
    for (const char *name : NAMES) {
        if (missing && std::string(missing) == name) continue;
        void *f = reinterpret_cast<void *>(&FakeUnused);
        if (std::string(name) == "SoundOption3") f = reinterpret_cast<void *>(&FakeSoundOption);
        if (std::string(name) == "GetVesselSoundID3") f = reinterpret_cast<void *>(&FakeGetId);
        if (std::string(name) == "ReplaceStockSonex3") f = reinterpret_cast<void *>(&FakeReplaceStock);
        symbols.push_back({name, f});
    }
    sim::RegisterNativeModule("Sonex.dll", symbols);
}

inline void Uninstall() { sim::UnregisterNativeModule("Sonex.dll"); }

}  // namespace fake_sonex
