// The crew lines of a shelter that has no crew system (the crew add-on is
// missing, or every crew airlock record belongs to another living vessel).
// Nobody can be taken aboard then, but the people the scenario holds must not
// vanish at the next save: their lines are kept as read and written back.
#pragma once

#include "crew/CrewLine.h"
#include "host/Host.h"
#include "vessel/ShelterConstants.h"

// As many people as the shelter seats; a working crew system takes no more.
const int KEPT_CREW_LINES = SHELTER_SEATS;
// A value word longer than the crew reader takes would be refused by it anyway.
const int KEPT_CREW_VALUE_SIZE = CREW_LINE_WORD_CHARS + 1;

class KeptCrewLines {
public:
    KeptCrewLines() : values(), count(0) {}

    // Takes a ZEMOCREW line (key case ignored); 1 when it was kept.
    int Keep(const char *line);
    // Writes the kept lines back as "ZEMOCREW value", in the order read.
    void Write(FILEHANDLE scn) const;

    char values[KEPT_CREW_LINES][KEPT_CREW_VALUE_SIZE];  // the text after the key
    int count;
};
