// The roster in the scenario: one ZEMOCREW line per member,
// "code-name-age-pulse-weight" with every blank written as '_'.
#include <cstdio>
#include <cstring>

#include "crew/CrewInternal.h"
#include "crew/CrewText.h"

namespace {

const char CREW_KEY[] = "ZEMOCREW";
const int KEY_CHARS = 8;
// The longest value word read back. A longer one was not written by SaveCrew
// (its lines stay far below this) and is refused whole: cutting it could cut
// a number in the middle and take a wrong value.
const int WORD_CHARS = 399;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The integer of at most 5 characters from p, cut at a '-': leading blanks,
// an optional sign, then decimal digits; no digits gives 0.
int ReadField(const char *p) {
    char field[6];
    int n = 0;
    while (n < 5 && p[n] && p[n] != '-') {
        field[n] = p[n];
        n++;
    }
    field[n] = '\0';
    int i = 0;
    while (i < n && IsBlank(field[i])) i++;
    int sign = 1;
    if (i < n && (field[i] == '+' || field[i] == '-')) {
        if (field[i] == '-') sign = -1;
        i++;
    }
    int value = 0;
    while (i < n && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
    return sign * value;
}

}  // namespace

int CrewManager::SaveCrew(FILEHANDLE scn) {
    if (stateFlags != 3 || crewCount < 1 || !scn) return 0;
    for (int i = 0; i < crewCount; i++) {
        const CrewMember &m = members[i];
        // A code may hold what the reader cannot take back: a '-' would split
        // the fields and a blank or control character the word, and the
        // member would be lost at the next load. Such characters are written
        // as '_', as a space is.
        char code[8];
        memset(code, 0, sizeof(code));
        CopyText(code, sizeof(code), m.functionCode, 7);
        for (int c = 0; code[c]; c++)
            if (code[c] == '-' || (unsigned char)code[c] <= ' ' || code[c] == 0x7F) code[c] = '_';
        char value[300];
        memset(value, 0, sizeof(value));
        snprintf(value, sizeof(value), "%s-%.39s-%i-%i-%i", code, m.name, m.age, m.pulse, (int)m.weight);
        BlanksToUnderscores(value);
        oapiWriteScenario_string(scn, CREW_KEY, value);
    }
    return 1;
}

int CrewManager::LoadCrewLine(char *line) {
    if (stateFlags != 3 || !line) return 0;
    if (crewLinesLoaded == -1) {
        // First line of the vessel's block: the roster set up before the
        // scenario is replaced by the one the scenario holds.
        CarryCrewMass(*this, 0.0);
        memset(members, 0, sizeof(members));
        crewMass = 0.0;
        crewLinesLoaded = 0;
        crewCount = 0;
        PublishSeats(*this);  // all maxSeats free, aux count 0
    }
    if (crewCount >= maxSeats || crewCount >= CREW_MAX_MEMBERS) return 0;
    if (BoundedLength(line, KEY_CHARS) < KEY_CHARS || KOBA_STRNICMP(line, CREW_KEY, KEY_CHARS) != 0)
        return 0;

    // The value: the first word after the key.
    const char *p = line + KEY_CHARS;
    while (*p && IsBlank(*p)) p++;
    int wordLen = 0;
    while (p[wordLen] && !IsBlank(p[wordLen])) {
        if (wordLen == WORD_CHARS) return 0;
        wordLen++;
    }
    char word[WORD_CHARS + 1];
    memset(word, 0, sizeof(word));
    memcpy(word, p, (size_t)wordLen);

    CrewMember &m = members[crewCount];
    memset(&m, 0, sizeof(m));
    bool ok = false;
    do {
        if (word[0] != '-') {
            int n = 0;
            while (n < 4 && word[n] && word[n] != '-') n++;
            memcpy(m.functionCode, word, (size_t)n);
            m.functionCode[n] = '\0';
        }
        const char *d1 = strchr(word, '-');
        if (!d1) break;
        int n = 0;
        while (n < 25 && d1[1 + n] && d1[1 + n] != '-') {
            char c = d1[1 + n];
            m.name[n] = c == '_' ? ' ' : c;
            n++;
        }
        m.name[n] = '\0';
        SanitiseName(m.name);
        if (!m.name[0]) break;
        const char *d2 = strchr(d1 + 1, '-');
        if (!d2) break;
        m.age = ReadField(d2 + 1);
        if (m.age < 1 || m.age > 140) break;
        const char *d3 = strchr(d2 + 1, '-');
        if (!d3) break;
        m.pulse = ReadField(d3 + 1);
        if (m.pulse < 1 || m.pulse > 180) break;
        const char *d4 = strchr(d3 + 1, '-');
        if (!d4) break;
        m.weight = (double)ReadField(d4 + 1);
        if (m.weight < 5 || m.weight > 300) break;
        ok = true;
    } while (false);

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
