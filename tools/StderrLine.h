#pragma once

#include <string>

// koba-sim's messages on standard error, one line each: "koba-sim: " and the
// text as StderrText makes it.
void SayLine(const std::string &text);
// A message as it is shown: a quoted part ('...') past 200 bytes and a text
// past 1000 cut (its start and end kept, "..." between), as
// sim::TerminalText writes it, and the characters a terminal does not show
// (a byte-order mark, zero-width and direction marks) as \xNN.
std::string StderrText(const std::string &text);
