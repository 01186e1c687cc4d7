// The client of the Sonex sound add-on: finds its DLL in the process, looks
// up its functions by name and offers guarded calls into it. Module-wide
// state; without the add-on every call is refused and the vessel is silent.
#pragma once

#include "host/Host.h"

// The vessel's sound id from the add-on, or -1 when there is none (the
// reason goes to the sound log).
int ConnectToSonexDLL3(OBJHANDLE vessel);
// The add-on's result, or 0 when refused (no function, option outside
// 1..17, id outside 0..59).
int SetSoundOption(int id, int option, int value);
// The add-on's result, or 0 when refused (no function, id outside 0..59,
// null path).
int ReplaceStockSound(int id, const char *wavPath, int stockSound);
// Appends one entry to "Sonex_Log.txt"; null texts are left out.
void WriteSoundLog(const char *text1, const char *text2);

// Log file and its limit: entries beyond the 101st in one module lifetime
// are dropped.
#define SOUND_LOG_FILE "Sonex_Log.txt"
const int SOUND_LOG_MAX_INDEX = 100;
