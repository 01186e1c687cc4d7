// The module's bounded text helpers. Every text that comes from a file,
// another vessel or the host goes through them, so that a text without
// terminator or longer than its field never runs past a buffer.
#pragma once

// Length of text, reading at most max characters (max when no terminator
// lies within them). A null text has length 0.
inline int BoundedLength(const char *text, int max) {
    if (!text) return 0;
    int n = 0;
    while (n < max && text[n] != '\0') n++;
    return n;
}

// Copies at most maxChars characters of src into dest (destSize bytes) and
// terminates; a null src gives the empty text. Returns the characters copied.
inline int CopyText(char *dest, int destSize, const char *src, int maxChars) {
    if (!dest || destSize < 1) return 0;
    int limit = destSize - 1;
    if (maxChars < limit) limit = maxChars;
    if (limit < 0) limit = 0;
    int n = BoundedLength(src, limit);
    for (int i = 0; i < n; i++) dest[i] = src[i];
    dest[n] = '\0';
    return n;
}

// The text, or the empty text for a null pointer.
inline const char *OrEmpty(const char *text) { return text ? text : ""; }
