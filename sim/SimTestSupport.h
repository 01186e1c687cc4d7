// Helpers for unit tests that run vessels in-process. Include this file in a
// test; it brings in the world's whole API.
#pragma once

#include <cstdlib>
#include <string>

#include "sim/World.h"

namespace sim {

// A fresh empty root folder in the process's own folder under the system's
// temporary folder; that folder and all in it are removed when the process
// ends (kept when the environment sets KOBA_KEEP_TEST_ROOTS).
std::string MakeTempRoot(const std::string &tag);

// Resets the world in a fresh temporary root with these settings.
bool ResetTestWorld(double dt = 0.05, uint64_t seed = 1, const std::string &body = "Moon",
                    int flightModel = 1);

// Ends the world as the next ResetWorld would: every vessel deleted (their
// ovcExit runs, nothing is printed), so that what they leave behind can be
// cleared before the next world starts.
void EndWorld();

// The file layer's look-ups kept while the root is known not to change (a
// fuzz process's one root between inputs; Linux, a no-op elsewhere): the
// layer forgets them at every change made through it, and whoever changes
// the root otherwise calls ForgetRootLookups.
void KeepRootLookups(bool keep);
void ForgetRootLookups();

// Writes a file (creating folders) under the current root: "Config/X.cfg".
bool WriteRootFile(const std::string &relPath, const std::string &content);

// Captures transcript lines into a vector for the rest of the test.
std::vector<std::string> &CaptureTranscript();

// The world's HUD canvas, emptied and set to the device defaults as at the
// start of a frame (null without a world), and the HUDPAINTSPEC a step hands
// the focus vessel with it.
HDC StartHudFrame(HUDPAINTSPEC *hps);

// A full disk, for the rest of this world: the files the world writes take
// only so many more bytes (-1: no limit).
void SetDiskSpaceLeft(long long bytes);

}  // namespace sim
