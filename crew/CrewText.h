// Small helpers shared by the crew system's files, beside the module's
// bounded text helpers (state/BoundedText.h).
#pragma once

#include <math.h>
#include <limits.h>

#include "state/BoundedText.h"

// Truncation toward zero of a value another vessel published; values beyond
// the int range are held at its ends and a NaN counts as 0.
inline int TruncToInt(double v) {
    if (isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return (int)v;
}

// Replaces every blank by '_'.
inline void BlanksToUnderscores(char *text) {
    for (; text && *text; text++)
        if (*text == ' ') *text = '_';
}

// Removes every character that is not an ASCII letter or digit (it becomes a
// space); the length stays.
inline void SanitiseName(char *text) {
    if (!text) return;
    for (; *text; text++) {
        char c = *text;
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!keep) *text = ' ';
    }
}
