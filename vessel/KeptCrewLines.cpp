/*
 * Trims each crew line's value into a fixed table during loading, then writes the table out under
 * one key on saving.
 */
#include "vessel/KeptCrewLines.h"

#include <stdio.h>
#include <string.h>

#include "crew/CrewLine.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int KeptCrewLines::Keep(const char *line) {
    if (!line || count >= KEPT_CREW_LINES) return 0;
    if (!IsExactCrewLine(line)) return 0;
    const char *p = line + CREW_LINE_KEY_CHARS;
    while (*p && IsBlank(*p)) p++;
    size_t n = strlen(p);
    while (n > 0 && IsBlank(p[n - 1])) n--;
    // The longest value accepted is KEPT_CREW_VALUE_SIZE - 1 characters, leaving room for the
    // terminator.
    if (n == 0 || n >= (size_t)KEPT_CREW_VALUE_SIZE) return 0;
    memcpy(values[count], p, n);
    values[count][n] = '\0';
    count++;
    return 1;
}

void KeptCrewLines::Write(FILEHANDLE scn) const {
    if (!scn) return;
    // With nothing kept, no line is written.
    for (int i = 0; i < count; i++) oapiWriteScenario_string(scn, const_cast<char *>(CREW_LINE_KEY), const_cast<char *>(values[i]));
}
