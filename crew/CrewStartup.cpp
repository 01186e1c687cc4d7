// Bringing a vessel's crew system into service, and the version notice.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "crew/CrewAirlock.h"
#include "crew/CrewManager.h"
#include "crew/CrewText.h"
#include "crew/FunctionTable.h"

int CrewManager::Init(OBJHANDLE vessel_) {
    if (!vessel_) return CREW_INIT_FAILED;
    int index = FindAirlockRecord();
    if (index < 0) {
        airlockIndex = -1;
        return CREW_INIT_FAILED;
    }
    bool fresh = index == crewManagerCount;
    int r = airlockTable[index].InitAirlock(vessel_);
    if (r != CREW_INIT_DONE) {
        // The record is not ours: a later vessel may claim it.
        airlockIndex = -1;
        return r;
    }
    airlockIndex = index;
    versionNoticeUntil = 0.0;
    actionTable = 0;
    actionAreaCount = 0;
    if (ReadCrewAddonVersion() < 2.0f) versionNoticeUntil = oapiGetSysTime() + 20.0;
    if (crewManagerCount == 0) BuildFunctionTable();

    memset(members, 0, sizeof(members));
    crewCount = 0;
    maxSeats = 8;
    crewMass = 0.0;
    crewLinesLoaded = -1;
    addCrewMass = 1;
    doorState = 1;
    evaRecordValue = 100;
    evaPosition = _V(0, 0, 3);
    evaRotation = _V(0, 0, 0);
    memset(emptyText, 0, sizeof(emptyText));
    memset(lastDepartedName, 0, sizeof(lastDepartedName));
    memset(lastArrivedName, 0, sizeof(lastArrivedName));
    vessel = vessel_;
    stateFlags = 1;
    if (fresh) crewManagerCount++;
    return CREW_INIT_DONE;
}

int CrewManager::DeclareAirlock(int door, float xMin, float xMax, float yMin, float yMax,
                                float zMin, float zMax) {
    // Without a successful Init the manager owns no record: the index would
    // name another vessel's.
    if (!(stateFlags & 1) || airlockIndex < 0 || airlockIndex >= AIRLOCK_RECORDS) return 0;
    CrewAirlock &rec = airlockTable[airlockIndex];
    if (rec.DeclareAirlock(door, xMin, xMax, yMin, yMax, zMin, zMax) != 1) return 0;
    stateFlags |= 2;
    doorState = door;
    rec.SetFreeSeats(maxSeats);
    // Arrivals are removed by ProcessIncomingCrew, after it knows the roster
    // has room for them.
    rec.SetDeleteOnIngress(0);
    return 1;
}

int CrewManager::SetEvaPlacement(VECTOR3 position, VECTOR3 rotation) {
    if (stateFlags != 3) return 0;
    evaPosition = position;
    evaRotation = rotation;
    return 1;
}

void CrewManager::UpdateVersionNotice(const char *label) {
    // The common case, every step: a working crew system and no notice running.
    if (!VersionNoticeDue()) return;
    char *line = oapiDebugString();
    if (!line) return;
    const char *who = label ? label : "";
    if (stateFlags != 3) {
        snprintf(line, OAPI_DEBUG_STRING_SIZE, "%s ERROR ZEMO 2.0 not properly initialised in your code.",
                 who);
        return;
    }
    if (!(versionNoticeUntil > 0.0)) return;
    double t = oapiGetSysTime();
    double remaining = versionNoticeUntil - t;
    if (remaining > 5.0) {
        if (fmod(t, 15.0) < 10.0)
            snprintf(line, OAPI_DEBUG_STRING_SIZE,
                     "%s require \"Zemo\" ver 2.0 or higher. Download at " ZEMO_DOWNLOAD_ADDRESS
                     " (%0.0f)",
                     who, remaining);
        else
            snprintf(line, OAPI_DEBUG_STRING_SIZE, "Your version of ZEMO is outdated (%0.0f)", remaining);
    } else {
        // The last five seconds blink: 0.75 s shown, 0.25 s dark.
        if (fmod(t, 1.0) < 0.75)
            snprintf(line, OAPI_DEBUG_STRING_SIZE, "Your version of ZEMO is outdated (%0.0f)", remaining);
        else
            line[0] = '\0';
    }
    if (versionNoticeUntil < t) {
        line[0] = '\0';
        versionNoticeUntil = -1.0;
    }
}
