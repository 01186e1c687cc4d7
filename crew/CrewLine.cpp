#include "crew/CrewLine.h"

#include <string.h>

#include "crew/CrewText.h"
#include "host/Host.h"
#include "state/LineBuilder.h"

namespace {

// Every blank lies at or below ' ': most characters are told at once.
bool IsBlank(char c) {
    return (unsigned char)c <= ' ' && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f');
}

// The integer of at most 5 characters from p, cut at a '-': leading blanks,
// an optional '+' (a '-' ends the field), then decimal digits; no digits
// gives 0.
int ReadField(const char *p) {
    int n = 0;
    while (n < 5 && p[n] && p[n] != '-') n++;
    int i = 0;
    while (i < n && IsBlank(p[i])) i++;
    if (i < n && p[i] == '+') i++;
    int value = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9') value = value * 10 + (p[i++] - '0');
    return value;
}

}  // namespace

bool IsCrewLine(const char *line) {
    // Most lines offered are not the roster's: their first letter tells.
    return line && (line[0] | 0x20) == 'z' && BoundedLength(line, CREW_LINE_KEY_CHARS) == CREW_LINE_KEY_CHARS &&
           KOBA_STRNICMP(line, CREW_LINE_KEY, CREW_LINE_KEY_CHARS) == 0;
}

bool IsExactCrewLine(const char *line) {
    if (!IsCrewLine(line)) return false;
    char next = line[CREW_LINE_KEY_CHARS];
    return !next || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

bool CrewLineWord(const char *line, char *word) {
    if (!IsCrewLine(line)) return false;
    const char *p = line + CREW_LINE_KEY_CHARS;
    while (*p && IsBlank(*p)) p++;
    int wordLen = 0;
    while (p[wordLen] && !IsBlank(p[wordLen])) {
        if (wordLen == CREW_LINE_WORD_CHARS) return false;
        wordLen++;
    }
    memcpy(word, p, (size_t)wordLen);
    word[wordLen] = '\0';
    return true;
}

void ReadCrewFields(const char *word, CrewLineFields *out) {
    memset(out, 0, sizeof(*out));
    if (word[0] != '-') {
        int n = 0;
        while (n < 4 && word[n] && word[n] != '-') n++;
        memcpy(out->code, word, (size_t)n);
    }
    const char *d1 = strchr(word, '-');
    if (!d1) return;
    out->dashes = 1;
    int n = 0;
    while (n < 25 && d1[1 + n] && d1[1 + n] != '-') {
        out->name[n] = d1[1 + n];
        n++;
    }
    const char *d2 = strchr(d1 + 1, '-');
    if (!d2) return;
    out->dashes = 2;
    out->age = ReadField(d2 + 1);
    const char *d3 = strchr(d2 + 1, '-');
    if (!d3) return;
    out->dashes = 3;
    out->pulse = ReadField(d3 + 1);
    const char *d4 = strchr(d3 + 1, '-');
    if (!d4) return;
    out->dashes = 4;
    out->weight = ReadField(d4 + 1);
}

void FormatCrewValue(const char *code, const char *name, int age, int pulse, int weight, char *out, int size) {
    // A code may hold what the reader cannot take back: a '-' would split
    // the fields and a blank or control character the word, and the
    // member would be lost at the next load. Such characters are written
    // as '_', as a space is.
    char safeCode[8];
    memset(safeCode, 0, sizeof(safeCode));
    const int codeLength = CopyText(safeCode, sizeof(safeCode), code, 7);
    for (int c = 0; safeCode[c]; c++)
        if (safeCode[c] == '-' || (unsigned char)safeCode[c] <= ' ' || safeCode[c] == 0x7F) safeCode[c] = '_';
    LineBuilder line(out, size);
    line.Text(safeCode, codeLength).Text("-").Text(name, BoundedLength(name, 39));
    line.Text("-").Int(age).Text("-").Int(pulse).Text("-").Int(weight);
    BlanksToUnderscores(out);
}
