// PNG pictures of the HUD frames, made from the SVGs by rsvg-convert where it
// is installed (koba-sim draws no pixels itself).
#pragma once

#include <string>

// The rsvg-convert found on the PATH, or "" (always "" on Windows, where
// koba-sim does not start other programs).
std::string FindRsvgConvert();

// Runs converter on svg, writing png; true when it succeeded. The paths go to
// the program as arguments of their own, never through a shell.
bool SvgToPng(const std::string &converter, const std::string &svg, const std::string &png);
