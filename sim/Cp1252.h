// Windows-1252, the code page the modules' texts and the simulator's files
// are written in, and UTF-8, what the world's caller (a timeline, the
// transcript, a page) speaks. Texts change code where they cross between a
// module and the world.
#pragma once

#include <string>

// The code point of a Windows-1252 byte; 0 for the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
unsigned Cp1252CodePoint(unsigned char byte);

// The UTF-8 bytes of code point cp (below 0x10000) appended to out.
void AppendUtf8(std::string &out, unsigned cp);

// The length of the UTF-8 sequence at text[i] and its code point in *cp;
// 0 when the bytes there are no well-formed UTF-8 (a stray byte, a sequence
// cut short, an overlong form, a surrogate, beyond U+10FFFF).
size_t Utf8SequenceAt(const std::string &text, size_t i, unsigned *cp);

// Windows-1252 text as UTF-8. An undefined byte is written as the text
// "\xNN", so that nothing is lost and the result stays valid UTF-8.
std::string Cp1252ToUtf8(const std::string &text);

// UTF-8 text as Windows-1252: a character the code page cannot hold, and a
// byte that is no UTF-8, becomes '?'. *exact (when given) tells whether
// every character was held.
std::string Utf8ToCp1252(const std::string &text, bool *exact = nullptr);
