#pragma once

#include <string>

// koba-sim's messages on standard error, one line each: "koba-sim: " and the
// text, its control bytes (from a name or a path read from a file) written
// \xNN.
void SayLine(const std::string &text);
