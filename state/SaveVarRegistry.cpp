#include "state/SaveVarRegistry.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "state/BoundedText.h"
#include "state/LineBuilder.h"

namespace {

// One buffer for every registry of the module, saving and loading alike: it
// holds one line's value text at a time. The host never runs two vessels'
// callbacks at once.
char saveVarText[SAVEVAR_TEXT_SIZE];

const char ITEM_MARK = '\xA7';  // between index and value; one byte in the file
const int ITEM_SIZE = 255;      // a formatted item, terminator included
const int ITEM_READ = 80;       // an item as the reader takes it
const int CHUNK_CLOSE = 200;    // a line closes before the next item past this

// Copies src (zero-terminated) into dst of size n; returns false when it did
// not fit, dst then holding the first n - 1 characters.
bool CopyWhole(char *dst, int n, const char *src) { return CopyText(dst, n, src, n - 1) == (int)strlen(src); }

// The leading whole number of text as strtol reads it (base 10), when text
// starts with a sign or a digit and has at most 9 digits: no overflow, no
// blanks to skip. False for any other text, which strtol is left to read.
bool ShortLeadingInt(const char *text, long *out) {
    int i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') i = 1;
    if (text[i] < '0' || text[i] > '9') return false;
    long v = 0;
    for (const int first = i; text[i] >= '0' && text[i] <= '9'; ++i) {
        if (i - first == 9) return false;
        v = v * 10 + (text[i] - '0');
    }
    *out = negative ? -v : v;
    return true;
}

long LeadingInt(const char *text) {
    long v;
    return ShortLeadingInt(text, &v) ? v : strtol(text, 0, 10);
}

int ToInt(const char *text) {
    long v = LeadingInt(text);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

// The whole of text as strtod reads it, when it is a short decimal text as
// the registry writes it ("80.00", "-0.20"): an optional sign, digits, an
// optional point and digits, at most 15 digits in all, nothing else. Its
// digits N (below 10^15 < 2^53) and 10^k, k the digits after the point, are
// exact doubles, and N / 10^k, one correctly rounded division, is the double
// nearest the decimal value: what strtod gives. False for any other text.
bool ShortDecimal(const char *text, double *out) {
    static const double POW10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int i = 0;
    const bool negative = text[0] == '-';
    if (negative || text[0] == '+') i = 1;
    const int first = i;
    unsigned long long digits = 0;
    int count = 0, after = -1;  // after: digits after the point, -1 before it
    for (; text[i]; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + (unsigned long long)(c - '0');
            if (after >= 0) ++after;
        } else if (c == '.' && after < 0 && i > first) {
            after = 0;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    const double v = (double)digits / POW10[after < 0 ? 0 : after];
    *out = negative ? -v : v;
    return true;
}

// The decimal conversion of text into *out. A value that is not a finite
// number (nan, inf, or beyond the range of a double) is refused and *out keeps
// its value: taken, it would stay in the vessel and be saved back.
void ReadDouble(const char *text, double *out) {
    if (ShortDecimal(text, out)) return;
    double v = strtod(text, 0);
    if (isfinite(v)) *out = v;
}

}  // namespace

SaveVarRegistry::SaveVarRegistry() {
    memset(indexedVar, 0, sizeof indexedVar);
    memset(indexedType, 0, sizeof indexedType);
    memset(namedName, 0, sizeof namedName);
    memset(namedVar, 0, sizeof namedVar);
    memset(namedType, 0, sizeof namedType);
    maxIndex = 0;
    namedCount = 0;
}

void SaveVarRegistry::Clear() {
    // Only the registering calls fill entries, and each leaves maxIndex and
    // namedCount covering what it filled.
    for (int i = 0; i <= maxIndex && i < SAVEVAR_COUNT; ++i) {
        indexedVar[i] = 0;
        indexedType[i] = SAVEVAR_NONE;
    }
    for (int i = 0; i < namedCount && i < SAVEVAR_COUNT; ++i) {
        memset(namedName[i], 0, SAVEVAR_NAME_SIZE);
        namedVar[i] = 0;
        namedType[i] = SAVEVAR_NONE;
    }
    memset(saveVarText, 0, sizeof saveVarText);
    maxIndex = 0;
    namedCount = 0;
}

void SaveVarRegistry::RegisterNamed(const char *name, double *var) {
    if (namedCount >= SAVEVAR_COUNT || !name || !var) return;
    if (strlen(name) < 4) return;
    CopyWhole(namedName[namedCount], SAVEVAR_NAME_SIZE, name);
    namedVar[namedCount] = var;
    namedType[namedCount] = SAVEVAR_DOUBLE;
    ++namedCount;
}

void SaveVarRegistry::RegisterInt(int index, int *var) {
    if (index < 0 || index >= SAVEVAR_COUNT || !var) return;
    indexedVar[index] = var;
    indexedType[index] = SAVEVAR_INT;
    if (index > maxIndex) maxIndex = index;
}

void SaveVarRegistry::RegisterDouble(int index, double *var) {
    if (index < 0 || index >= SAVEVAR_COUNT || !var) return;
    indexedVar[index] = var;
    indexedType[index] = SAVEVAR_DOUBLE;
    if (index > maxIndex) maxIndex = index;
}

void SaveVarRegistry::SaveState(void *scn) {
    FILEHANDLE f = (FILEHANDLE)scn;
    for (int i = 0; i < namedCount; ++i) {
        LineBuilder(saveVarText, sizeof saveVarText).Fixed2(*namedVar[i]);
        oapiWriteScenario_string(f, namedName[i], saveVarText);
    }

    char key[24];  // "SAVEVAR" and any int
    int chunk = 0;
    int len = 0;  // characters collected in saveVarText
    saveVarText[0] = '\0';
    for (int i = 0; i <= maxIndex && i < SAVEVAR_COUNT; ++i) {
        if (len > CHUNK_CLOSE) {
            LineBuilder(key, sizeof key).Text("SAVEVAR").Int2(chunk);
            oapiWriteScenario_string(f, key, saveVarText);
            saveVarText[0] = '\0';
            len = 0;
            ++chunk;
        }
        if (!indexedVar[i] || indexedType[i] == SAVEVAR_NONE) continue;
        // The item is written in place, at most ITEM_SIZE - 1 characters:
        // 200 + 254 collected stay inside the buffer.
        LineBuilder item(saveVarText + len, ITEM_SIZE);
        item.Int(i).Text(&ITEM_MARK, 1);
        if (indexedType[i] == SAVEVAR_INT)
            item.Int(*(int *)indexedVar[i]);
        else
            item.Fixed2(*(double *)indexedVar[i]);
        item.Text(",");
        // A double near the end of its range does not fit: written cut, it
        // would lose its comma and take the next item with it.
        if (item.Length() >= ITEM_SIZE) {
            saveVarText[len] = '\0';
            continue;
        }
        len += item.Length();
    }
    if (len > 2) {
        LineBuilder(key, sizeof key).Text("SAVEVAR").Int2(chunk);
        oapiWriteScenario_string(f, key, saveVarText);
    }
}

int SaveVarRegistry::ParseScenarioLine(char *line) {
    if (!line) return 0;
    // Letters are compared without regard to case; the first one rules out
    // most keys before the whole key is compared.
    const char first = (char)(line[0] | 0x20);
    if (first == 's' && KOBA_STRNICMP(line, "SAVEVAR", 7) == 0) {
        size_t len = strlen(line);
        // A line too short to hold its two chunk digits holds no items; it is
        // still the registry's.
        if (len < 9) return 1;
        const char *text = line + 9;
        // Chunk numbers from 100 on have more digits than the key's two.
        // Such digits belong to the key only when a blank ends them, as the
        // writer puts one between key and value; right after the two digits
        // without a blank they are the first item's index.
        const char *afterKey = text;
        while (*afterKey >= '0' && *afterKey <= '9') ++afterKey;
        if (afterKey != text && (*afterKey == ' ' || *afterKey == '\t')) text = afterKey;
        if (!CopyWhole(saveVarText, sizeof saveVarText, text)) {
            // Too long for the buffer: keep the whole items only, so that no
            // value is read from a cut number.
            char *lastComma = strrchr(saveVarText, ',');
            if (lastComma)
                lastComma[1] = '\0';
            else
                saveVarText[0] = '\0';
        }
        ParseSaveVarText(saveVarText);
        return 1;
    }
    for (int i = 0; i < namedCount; ++i) {
        if ((namedName[i][0] | 0x20) != first) continue;
        size_t n = strlen(namedName[i]);
        if (n == 0 || KOBA_STRNICMP(line, namedName[i], n) != 0) continue;
        // The value starts one character after the name, whatever that
        // character is; an empty value reads as 0. A line that ends at the
        // name, or whose value does not fit the buffer, leaves the variable
        // as it is.
        size_t len = strlen(line);
        if (len > n && CopyWhole(saveVarText, sizeof saveVarText, line + n + 1)) {
            if (namedVar[i]) ReadDouble(saveVarText, namedVar[i]);
        }
        return 1;
    }
    return 0;
}

void SaveVarRegistry::ParseSaveVarText(char *text) {
    if (!text) return;
    const size_t total = strlen(text);
    size_t p = 0;
    while (p < total) {
        const char *start = text + p;
        const char *comma = (const char *)memchr(start, ',', total - p);
        const size_t itemLen = comma ? (size_t)(comma - start) : total - p;
        if (itemLen > (size_t)(ITEM_READ - 1)) {
            // Longer than an item can be: its value is not read (it would be
            // a cut number), and the reading goes on after its comma.
            if (!comma) return;
            p += itemLen + 1;
            continue;
        }
        char item[ITEM_READ];
        memcpy(item, start, itemLen);
        item[itemLen] = '\0';

        // Leading blanks are skipped, so the blank after the key does no harm.
        long index = LeadingInt(item);
        const char *mark = strchr(item, ITEM_MARK);
        if (!mark || index < 0 || index >= SAVEVAR_COUNT) return;
        const char *value = mark + 1;
        void *var = indexedVar[index];
        if (var) {
            if (indexedType[index] == SAVEVAR_INT)
                *(int *)var = ToInt(value);
            else if (indexedType[index] == SAVEVAR_DOUBLE)
                ReadDouble(value, (double *)var);
        }
        if (!comma) return;
        p += itemLen + 1;
    }
}
