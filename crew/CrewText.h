// Small bounded helpers shared by the crew system's files. Every text that
// comes from a file, another vessel or the host goes through them, so that a
// text without terminator or longer than its field never runs past a buffer.
#pragma once

#include <cmath>
#include <climits>

// Length of text, reading at most max characters (max when no terminator
// lies within them). A null text has length 0.
inline int BoundedLength(const char *text, int max) {
    if (!text) return 0;
    int n = 0;
    while (n < max && text[n] != '\0') n++;
    return n;
}

// Copies at most maxChars characters of src into dest (destSize bytes) and
// terminates; a null src gives the empty text.
inline void CopyText(char *dest, int destSize, const char *src, int maxChars) {
    if (!dest || destSize < 1) return;
    int limit = destSize - 1;
    if (maxChars < limit) limit = maxChars;
    if (limit < 0) limit = 0;
    int n = BoundedLength(src, limit);
    for (int i = 0; i < n; i++) dest[i] = src[i];
    dest[n] = '\0';
}

// Truncation toward zero of a value another vessel published; values beyond
// the int range are held at its ends and a NaN counts as 0.
inline int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return (int)v;
}

// Replaces every blank by '_'.
inline void BlanksToUnderscores(char *text) {
    for (; text && *text; text++)
        if (*text == ' ') *text = '_';
}
