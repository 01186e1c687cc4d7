// Action areas in the crew add-on's shared block: places on this vessel where
// a walker outside can trigger an action.
#include <string.h>

#include "crew/CrewInternal.h"
#include "crew/CrewText.h"
#include "crew/FunctionTable.h"

namespace {

// A vessel adds at most 31 areas (the count is tested before an area is added).
const int MAX_AREAS_PER_VESSEL = 30;

void FillArea(ActionArea &a, uint32_t owner, int areaId, VECTOR3 position, double radius, int active,
              const char *soundFile, const char *text, int soundChars, int textChars) {
    memset(a.soundFile, 0, sizeof(a.soundFile));
    memset(a.text, 0, sizeof(a.text));
    a.inUse = 1;
    a.ownerVessel = owner;
    a.position = position;
    a.radius = radius;
    a.areaId = areaId;
    a.active = active;
    if (soundFile) CopyText(a.soundFile, sizeof(a.soundFile), soundFile, soundChars);
    if (text) CopyText(a.text, sizeof(a.text), text, textChars);
}

// usedCount comes from the add-on: never trusted beyond the block's records.
int UsedRecords(const ActionAreaBlock *b) {
    int n = b->usedCount;
    if (n < 0) return 0;
    return n > ACTION_AREA_RECORDS ? ACTION_AREA_RECORDS : n;
}

ActionAreaBlock *LoadActionBlock() {
    HMODULE lib = LoadLibraryA(ZEMO_MODULE_PATH);
    if (!lib) return 0;
    FARPROC proc = GetProcAddress(lib, ZEMO_ACTION_EXPORT);
    if (!proc) return 0;
    // The library stays loaded: the block lives in it.
    GetActionStructureFunc get = (GetActionStructureFunc)(void (*)(void))proc;
    return get();
}

}  // namespace

int CrewManager::DeclareActionArea(int areaId, VECTOR3 position, double radius, int active,
                                   const char *soundFile, const char *text) {
    if (stateFlags != 3 || radius < 1.0 || actionAreaCount > MAX_AREAS_PER_VESSEL) return 0;
    if (ReadCrewAddonVersion() < 2.0f) return 0;
    if (!actionTable) {
        actionTable = LoadActionBlock();
        if (!actionTable) return 0;
    }
    uint32_t owner = HandleToU32(vessel);
    for (int i = 0; i < ACTION_AREA_RECORDS; i++) {
        ActionArea &a = actionTable->records[i];
        if (a.inUse == 1 && a.ownerVessel == owner && a.areaId == areaId) {
            FillArea(a, owner, areaId, position, radius, active, soundFile, text, 99, 51);
            return 1;
        }
    }
    for (int i = 0; i < ACTION_AREA_RECORDS; i++) {
        ActionArea &a = actionTable->records[i];
        if (a.inUse == 0) {
            FillArea(a, owner, areaId, position, radius, active, soundFile, text, 98, 50);
            actionAreaCount++;
            if (actionTable->usedCount < ACTION_AREA_RECORDS) actionTable->usedCount++;
            return 1;
        }
    }
    return 0;
}

int CrewManager::SetActionAreaActive(int areaId, int active) {
    if (!actionTable || actionTable->usedCount <= 0) return 0;
    uint32_t owner = HandleToU32(vessel);
    int used = UsedRecords(actionTable);
    for (int i = 0; i < used; i++) {
        ActionArea &a = actionTable->records[i];
        if (a.ownerVessel == owner && a.areaId == areaId && a.inUse == 1) {
            a.active = active;
            return 1;
        }
    }
    return 0;
}

int CrewManager::GetTriggeredActionArea() {
    if (!ActionAreaEventWaiting()) return -1;
    int id = actionTable->eventAreaId;
    actionTable->eventVessel = 0;
    actionTable->eventAreaId = 0;
    // The event is this vessel's; an id it never declared names no action.
    uint32_t owner = HandleToU32(vessel);
    for (int i = 0; i < ACTION_AREA_RECORDS; i++) {
        const ActionArea &a = actionTable->records[i];
        if (a.inUse == 1 && a.ownerVessel == owner && a.areaId == id) return id;
    }
    return -1;
}
