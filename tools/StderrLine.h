#pragma once

#include <string>

// koba-sim's messages on standard error, one line each: "koba-sim: " and the
// text as sim::TerminalText writes it.
void SayLine(const std::string &text);
