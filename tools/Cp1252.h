// Windows-1252, the code page the shelter's texts and the simulator's files
// are written in, and UTF-8, what koba-sim prints and draws.
#pragma once

#include <string>

// The code point of a Windows-1252 byte; 0 for the five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
unsigned Cp1252CodePoint(unsigned char byte);

// The UTF-8 bytes of code point cp (below 0x10000) appended to out.
void AppendUtf8(std::string &out, unsigned cp);

// Windows-1252 text as UTF-8. An undefined byte is written as the text
// "\xNN", so that nothing is lost and the result stays valid UTF-8.
std::string Cp1252ToUtf8(const std::string &text);
