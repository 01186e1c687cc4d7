// The roster in the scenario: one ZEMOCREW line per member,
// "code-name-age-pulse-weight" with every blank written as '_'.
#include <string.h>

#include "crew/CrewInternal.h"
#include "crew/CrewLine.h"
#include "crew/CrewText.h"

namespace {

// A member from the fields of a line: all five there, the name not empty once
// '_' is a blank again and other characters are cleaned, age 1..140, pulse
// 1..180, weight 5..300 kg. A member with a pulse of 0 is not taken back.
bool TakeFields(const CrewLineFields &f, CrewMember *m) {
    memcpy(m->functionCode, f.code, sizeof(f.code));
    int n = 0;
    for (; f.name[n]; n++) m->name[n] = f.name[n] == '_' ? ' ' : f.name[n];
    m->name[n] = '\0';
    SanitiseName(m->name);
    if (f.dashes < 1 || !m->name[0]) return false;
    m->age = f.age;
    if (f.dashes < 2 || m->age < 1 || m->age > 140) return false;
    m->pulse = f.pulse;
    if (f.dashes < 3 || m->pulse < 1 || m->pulse > 180) return false;
    m->weight = (double)f.weight;
    if (f.dashes < 4 || m->weight < 5 || m->weight > 300) return false;
    return true;
}

}  // namespace

int CrewManager::SaveCrew(FILEHANDLE scn) {
    if (stateFlags != 3 || crewCount < 1 || !scn) return 0;
    for (int i = 0; i < crewCount; i++) {
        const CrewMember &m = members[i];
        char value[300];
        FormatCrewValue(m.functionCode, m.name, m.age, m.pulse, (int)m.weight, value, sizeof(value));
        oapiWriteScenario_string(scn, const_cast<char *>(CREW_LINE_KEY), value);
    }
    return 1;
}

int CrewManager::LoadCrewLine(char *line) {
    if (stateFlags != 3 || !line) return 0;
    if (crewLinesLoaded == -1) {
        // First line of the vessel's block: the roster set up before the
        // scenario is replaced by the one the scenario holds.
        CarryCrewMass(*this, 0.0);
        // Only the slots in use: those from crewCount on are zero already
        // (Init clears them all, a member removed leaves its slot cleared).
        const int used = crewCount < 0 ? 0 : crewCount > CREW_MAX_MEMBERS ? CREW_MAX_MEMBERS : crewCount;
        memset(members, 0, sizeof(members[0]) * (size_t)used);
        crewMass = 0.0;
        crewLinesLoaded = 0;
        crewCount = 0;
        PublishSeats(*this);  // all maxSeats free, aux count 0
    }
    if (crewCount >= maxSeats || crewCount >= CREW_MAX_MEMBERS) return 0;
    char word[CREW_LINE_WORD_CHARS + 1];
    if (!CrewLineWord(line, word)) return 0;
    CrewLineFields f;
    ReadCrewFields(word, &f);

    CrewMember &m = members[crewCount];
    memset(&m, 0, sizeof(m));
    const bool ok = TakeFields(f, &m);
    if (!ok) {
        memset(&m, 0, sizeof(m));
        return 0;
    }
    crewLinesLoaded++;
    CarryCrewMass(*this, crewMass + m.weight);
    crewCount++;
    CrewAirlock *rec = AirlockOf(*this);
    if (rec) rec->SetFreeSeats(maxSeats - crewCount);
    return 1;
}
