// The simulator's free functions that vessel modules call.
// Declarations only; the host implements them.
#pragma once

#include "host/HostTypes.h"

class VESSEL;


// The simulator's own names with C++ linkage, as it exports them.
KOBA_CONST_RETURNS_BEGIN

// Integer form of a date such as "Apr 25 2006" (yyyymmdd); 0 when malformed.
// Exported by the simulator though its published headers do not declare it.
OAPIFUNC int Date2Int(char *date);

// Meshes.
OAPIFUNC const MESHHANDLE oapiLoadMeshGlobal(const char *fname);

// Vessels.
OAPIFUNC OBJHANDLE oapiCreateVessel(const char *name, const char *classname, const VESSELSTATUS &status);
// status points at a VESSELSTATUS2 record (version 2).
OAPIFUNC OBJHANDLE oapiCreateVesselEx(const char *name, const char *classname, const void *status);
OAPIFUNC bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget = 0);
OAPIFUNC OBJHANDLE oapiGetObjectByName(char *name);  // null when no object has that name
OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char *name, int n);
OAPIFUNC DWORD oapiGetVesselCount();
OAPIFUNC OBJHANDLE oapiGetVesselByIndex(int index);
OAPIFUNC VESSEL *oapiGetVesselInterface(OBJHANDLE hVessel);
OAPIFUNC OBJHANDLE oapiGetFocusObject();
OAPIFUNC OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel);  // returns the previous focus
OAPIFUNC double oapiGetEmptyMass(OBJHANDLE hVessel);
OAPIFUNC void oapiSetEmptyMass(OBJHANDLE hVessel, double mass);
OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3 *pos);
OAPIFUNC void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3 *vel);

// Scenario files: one "KEY value" line per call; reading hands out the lines
// of the vessel's block one at a time and returns false at its end.
OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, char *item, char *string);
OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char *&line);

// Time.
OAPIFUNC double oapiGetSimTime();   // s since the start of the run
OAPIFUNC double oapiGetSimStep();   // length of the last step, s
OAPIFUNC double oapiGetSysTime();   // real time since the start of the run, s
OAPIFUNC double oapiGetTimeAcceleration();
OAPIFUNC void oapiSetTimeAcceleration(double warp);

// Utilities.
OAPIFUNC double oapiRand();        // uniform in [0, 1)
OAPIFUNC char *oapiDebugString();  // the on-screen debug line, OAPI_DEBUG_STRING_SIZE bytes
// An input box: title, callback (an InputBoxClbk), default text, visible
// width in characters, user data handed to the callback.
OAPIFUNC void oapiOpenInputBox(char *title, bool (*Clbk)(void *, char *, void *), char *buf = 0, int vislen = 20,
                               void *usrdata = 0);
OAPIFUNC void oapiSetDefNavDisplay(int mode);
OAPIFUNC void oapiSetDefRCSDisplay(int mode);

KOBA_CONST_RETURNS_END
