// What the stand-in simulator offers beyond the simulator's own interface,
// for the stand-in add-ons (addons/) and tools: they are part of the stand-in,
// not of the shelter module, which never includes this file.
#pragma once

#include "host/HostTypes.h"

extern "C" {
// Appends one line to the run's transcript: "[    time] kind text".
// kind is one word ("sound", ...); text, Windows-1252 as the add-ons
// write, is printed as given in UTF-8 (control bytes written \xNN).
OAPIFUNC void SimTranscriptLine(const char *kind, const char *text);
}
