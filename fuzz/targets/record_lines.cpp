// Scenario lines as the shelter's two readers get them, one line at a time in
// a buffer of exactly its size: the crew reader first, then the variable
// registry. Any line is either refused without a trace or gives a member and
// values that a save would write back.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"

namespace {

// A crew manager as the shelter's is after set-up, without a host: four
// seats, the crew system ready, no airlock record and no vessel (so no mass is
// carried to a host).
void ReadyManager(CrewManager &c) {
    c.stateFlags = 3;
    c.maxSeats = 4;
    c.crewLinesLoaded = -1;
    c.airlockIndex = -1;
    c.vessel = 0;
}

bool OnlyNameCharacters(const char *s) {
    for (; *s; s++) {
        char ch = *s;
        if (!(ch == ' ' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<std::string> lines = fuzz::SplitLines(std::string((const char *)data, size), 64);

    static CrewManager crew;  // large: kept off the stack
    crew = CrewManager();
    ReadyManager(crew);

    static SaveVarRegistry reg;
    double o2 = 100.0, inflate = -0.2, spare = 7.0;
    int cryo = 0, destroyed = 0, far = 0;
    reg.Clear();
    reg.RegisterNamed("O2_TANK", &o2);
    reg.RegisterDouble(0, &inflate);
    reg.RegisterInt(1, &cryo);
    reg.RegisterInt(2, &destroyed);
    reg.RegisterInt(999, &far);
    reg.RegisterDouble(998, &spare);

    for (const std::string &text : lines) {
        // Exactly the line and its terminator: reading past it is caught.
        char *line = (char *)malloc(text.size() + 1);
        memcpy(line, text.c_str(), text.size() + 1);
        int before = crew.crewCount;
        int took = crew.LoadCrewLine(line);
        FUZZ_CHECK(took == 0 || took == 1);
        FUZZ_CHECK(crew.crewCount == before + took);
        if (took) {
            const CrewMember &m = crew.members[before];
            FUZZ_CHECK(KOBA_STRNICMP(text.c_str(), "ZEMOCREW", 8) == 0);
            FUZZ_CHECK(fuzz::TerminatedLength(m.name, sizeof(m.name)) >= 1);
            FUZZ_CHECK(strlen(m.name) <= 25 && OnlyNameCharacters(m.name));
            FUZZ_CHECK(fuzz::TerminatedLength(m.functionCode, sizeof(m.functionCode)) >= 0);
            FUZZ_CHECK(strlen(m.functionCode) <= 4 && !strchr(m.functionCode, '-'));
            FUZZ_CHECK(m.age >= 1 && m.age <= 140);
            FUZZ_CHECK(m.pulse >= 1 && m.pulse <= 180);
            FUZZ_CHECK(m.weight >= 5 && m.weight <= 300 && m.weight == std::floor(m.weight));
        } else {
            // A refused line leaves its slot cleared.
            const CrewMember &m = crew.members[crew.crewCount < CREW_ROSTER_SLOTS ? crew.crewCount : 0];
            if (crew.crewCount < crew.maxSeats) FUZZ_CHECK(m.name[0] == 0 && m.age == 0 && m.weight == 0);
            // The line goes on to the registry, as the shelter's loader does.
            memcpy(line, text.c_str(), text.size() + 1);
            int r = reg.ParseScenarioLine(line);
            FUZZ_CHECK(r == 0 || r == 1);
            // Every line that starts with one of its keys is the registry's.
            bool ownKey = KOBA_STRNICMP(text.c_str(), "SAVEVAR", 7) == 0 ||
                          KOBA_STRNICMP(text.c_str(), "O2_TANK", 7) == 0;
            FUZZ_CHECK(r == (ownKey ? 1 : 0));
        }
        free(line);
        FUZZ_CHECK(crew.crewCount <= crew.maxSeats);
    }
    double sum = 0;
    for (int i = 0; i < crew.crewCount; i++) sum += crew.members[i].weight;
    FUZZ_CHECK(crew.crewMass == sum);
    // Reading never changes what is registered.
    FUZZ_CHECK(reg.namedCount == 1 && reg.maxIndex == 999 && reg.indexedVar[1] == &cryo);
    return 0;
}
