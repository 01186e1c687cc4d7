// What the crew system's files share about a CrewManager beyond its class.
#pragma once

#include "crew/CrewAirlock.h"
#include "crew/CrewManager.h"

// The vessel's airlock record, or null when the manager owns none.
inline CrewAirlock *AirlockOf(const CrewManager &m) {
    if (!(m.stateFlags & 1) || m.airlockIndex < 0 || m.airlockIndex >= AIRLOCK_RECORDS) return 0;
    return &airlockTable[m.airlockIndex];
}

// The vessel's empty mass moves from the old crew total to the new one.
void CarryCrewMass(CrewManager &m, double newTotal);

// Free seats and the aux count go out through the airlock record.
void PublishSeats(CrewManager &m);

// 1 when AddMember would take one more member now. Inline: every step of a
// shelter asks.
inline int RosterHasRoom(const CrewManager &m) {
    return m.stateFlags == 3 && m.crewCount < m.maxSeats && m.crewCount < CREW_MAX_MEMBERS;
}

// Slot of the first member aboard whose name equals name, ASCII case
// ignored; -1 when there is none.
int FindMember(const CrewManager &m, const char *name);
