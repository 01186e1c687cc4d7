#include "tools/StderrLine.h"

#include <cstdio>

#include "sim/World.h"

void SayLine(const std::string &text) {
    const std::string line = "koba-sim: " + sim::TerminalText(text) + "\n";
    fwrite(line.data(), 1, line.size(), stderr);
}
