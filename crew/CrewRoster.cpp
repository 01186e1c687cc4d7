// The roster: who is aboard, their weight in the vessel's empty mass, and the
// free seats published after every change.
#include <string.h>

#include "crew/CrewInternal.h"
#include "crew/CrewText.h"

namespace {

const int NAME_CHARS = 25;
const int CODE_CHARS = 4;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Names of 40 characters or more are never aboard: such a text is refused
// without a search.
bool UsableName(const char *name) { return name && BoundedLength(name, 40) < 40; }

}  // namespace

// The empty mass changes by the difference, so fuel or structure the vessel accounts for itself is
// kept: at 5000 kg with crewMass 140, a newTotal of 220 gives 5080. crewMass must still hold the
// old total when this runs. With addCrewMass other than 1 only the total is carried.
void CarryCrewMass(CrewManager &m, double newTotal) {
    if (m.vessel && m.addCrewMass == 1)
        oapiSetEmptyMass(m.vessel, oapiGetEmptyMass(m.vessel) - m.crewMass + newTotal);
    m.crewMass = newTotal;
}

// Works from the current count and seat limit, so callers change those first: 8 seats with 3
// aboard publish 5. Without an airlock record nothing is published and the roster change stands.
void PublishSeats(CrewManager &m) {
    CrewAirlock *rec = AirlockOf(m);
    if (!rec) return;
    rec->SetFreeSeats(m.maxSeats - m.crewCount);
    rec->SetAuxCount(0);
}

// Searches only the occupied slots and returns the lowest match, so of two members with the same
// name the earlier one is found.
int FindMember(const CrewManager &m, const char *name) {
    if (!name) return -1;
    for (int i = 0; i < m.crewCount; i++)
        if (KOBA_STRICMP(m.members[i].name, name) == 0) return i;
    return -1;
}

// 3 is bit 1, set by Init, plus bit 2, set by DeclareAirlock; the roster answers only once both
// have succeeded.
int CrewManager::GetCrewCount() { return stateFlags == 3 ? crewCount : 0; }

// The pointer leads into the roster slot itself, so a later RemoveMember can put another member's
// name behind it.
const char *CrewManager::GetCrewName(int slot) {
    if (stateFlags != 3 || slot < 0 || slot >= crewCount) return emptyText;
    return members[slot].name;
}

int CrewManager::GetCrewAge(int slot) {
    if (stateFlags != 3 || slot < 0 || slot >= crewCount) return -1;
    return members[slot].age;
}

int CrewManager::GetCrewPulse(int slot) {
    if (stateFlags != 3 || slot < 0 || slot >= crewCount) return -1;
    return members[slot].pulse;
}

int CrewManager::SetCrewPulse(int slot, int pulse) {
    if (stateFlags != 3 || slot < 0 || slot >= crewCount) return -1;
    // An out-of-range pulse is held at the nearer end and still counts as success: 200 is stored
    // as 130.
    members[slot].pulse = Clamp(pulse, 0, 130);
    return 1;
}

const char *CrewManager::GetCrewFunction(int slot) {
    if (stateFlags != 3 || slot < 0 || slot >= crewCount) return emptyText;
    return members[slot].functionCode;
}

int CrewManager::GetAgeByName(const char *name) {
    if (stateFlags != 3 || !UsableName(name) || crewCount < 1) return -1;
    int slot = FindMember(*this, name);
    return slot < 0 ? -1 : members[slot].age;
}

// Null means the crew system is not ready or no name was given; an empty text means nobody of that
// name is aboard.
const char *CrewManager::GetFunctionByName(const char *name) {
    if (stateFlags != 3 || !name) return 0;
    if (!UsableName(name) || crewCount < 1) return emptyText;
    int slot = FindMember(*this, name);
    return slot < 0 ? emptyText : members[slot].functionCode;
}

const char *CrewManager::GetLastArrivedName() { return lastArrivedName; }

const char *CrewManager::GetLastDepartedName() { return lastDepartedName; }

int CrewManager::AddMember(const char *name, int age, int pulse, int weight, const char *functionCode) {
    // Two limits apply: the seats in use and the fixed size of the members array.
    if (stateFlags != 3 || crewCount >= maxSeats || !name || crewCount >= CREW_MAX_MEMBERS) return 0;
    CrewMember &m = members[crewCount];
    memset(&m, 0, sizeof(m));
    CopyText(m.name, sizeof(m.name), name, NAME_CHARS);
    // Cleans the stored copy, not the caller's text, so "O'Neil" is kept as "O Neil".
    SanitiseName(m.name);
    CopyText(m.functionCode, sizeof(m.functionCode), functionCode, CODE_CHARS);
    m.age = Clamp(age, 1, 140);
    m.pulse = Clamp(pulse, 0, 180);
    // The clamped weight is what joins the crew mass, so RemoveMember later takes out exactly what
    // was added here.
    m.weight = (double)Clamp(weight, 5, 300);
    CarryCrewMass(*this, crewMass + m.weight);
    crewCount++;
    PublishSeats(*this);
    return 1;
}

int CrewManager::RemoveMember(const char *name) {
    if (!name || stateFlags != 3 || !UsableName(name) || crewCount < 1) return 0;
    int slot = FindMember(*this, name);
    if (slot < 0) return 0;
    // Must run before the slot is overwritten or cleared, while it still holds the leaver's
    // weight.
    CarryCrewMass(*this, crewMass - members[slot].weight);
    int last = crewCount - 1;
    // The last member fills the gap; the others keep their places.
    if (slot != last) members[slot] = members[last];
    // Clears the duplicate left by the move, or the leaver's own data when that was the last slot.
    memset(&members[last], 0, sizeof(members[last]));
    crewCount--;
    PublishSeats(*this);
    return 1;
}

int CrewManager::SetMaxSeats(int n) {
    if (stateFlags != 3 || maxSeats < crewCount || n < 1 || n > CREW_MAX_MEMBERS) return 0;
    maxSeats = n;
    PublishSeats(*this);
    return 1;
}

int CrewManager::SetDoorState(int open) {
    if (stateFlags != 3) return -1;
    CrewAirlock *rec = AirlockOf(*this);
    if (!rec) return -1;
    rec->SetDoorState(open);
    // Read back from the record instead of copied from the argument, so doorState follows what the
    // record actually holds.
    doorState = rec->GetDoorState();
    return 1;
}
