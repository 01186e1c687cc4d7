// The eleven exports of the sound add-on stand-in (Modules/Plugin/Sonex.dll),
// all with the C calling convention. A vessel module finds them by name in
// the loaded "Sonex.dll"; these typedefs are the signatures behind the names.
#pragma once

#include "host/HostTypes.h"

// Sound ids are handed out per vessel, 0, 1, ... in the order of the first
// request, for at most this many vessels.
const int SONEX_MAX_IDS = 60;
// Wave slots per id (0 .. SONEX_MAX_WAVES-1) and options per id (1 .. SONEX_MAX_OPTION).
const int SONEX_MAX_WAVES = 64;
const int SONEX_MAX_OPTION = 17;
// What GetVersionSonex3 reports: 3.5 as 35.
const int SONEX_VERSION = 35;

// Every function that takes an id returns 0 for an id that was not handed out.
typedef int (*SonexLoadWaveFunc)(int id, int wave, const char *file, int type);          // 1 loaded
typedef int (*SonexPlayWaveFunc)(int id, int wave, int loop, int volume, int frequency);   // 1 playing
typedef int (*SonexPlayExclusiveFunc)(int id, int wave, int loop, int volume, int frequency);
typedef int (*SonexStopWaveFunc)(int id, int wave);                                       // 1 stopped
typedef int (*SonexIsPlayingFunc)(int id, int wave);                                      // 1 playing
typedef int (*SonexIsPlayingRadioFunc)(int id, int wave);                                 // 1 playing
typedef int (*SonexSoundOptionFunc)(int id, int option, int value);                       // 1 set
typedef int (*SonexSetFrequencyFunc)(int id, int wave, int frequency);                    // 1 set
typedef int (*SonexGetVesselSoundIdFunc)(OBJHANDLE vessel);                               // id or -1
typedef int (*SonexReplaceStockFunc)(int id, const char *path, int stockSound);           // 1 replaced
typedef int (*SonexGetVersionFunc)(void);
