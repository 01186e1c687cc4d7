// koba-sim serve: the loaded world played live for the page, in real time
// times the time acceleration, with the same fixed step as a run; the page's
// commands applied at step boundaries and, with --record, written as a
// timeline that `koba-sim run` plays back to the same transcript.
#pragma once

#include <string>
#include <vector>

#include "sim/World.h"
#include "tools/Options.h"
#include "tools/Timeline.h"

struct ServePaths {
    std::string scenario;  // the scenario file
    std::string root;      // the simulator root
    std::string out;       // the output folder: the page's saves go here
    std::string record;    // the recording; "": none
    std::string timelineName;           // the timeline played, in messages
    std::vector<TimelineEvent> events;  // its events in firing order (saves resolved)
};

// Ctrl-C and SIGTERM end the session (with its recording closed) from now
// on: called first thing, before the scenario is read.
void CatchServeSignals();

// The whole session plays the timeline's events at their steps and the
// page's commands after them, and records both, so that the recording plays
// back to the same transcript. From the checked options and paths and a world reset
// with the scenario checked and held (sim::CheckScenario with keep): binds
// the port, loads the scenario, serves until Ctrl-C. Returns the exit status;
// a bad argument is reported as run reports it.
int ServeScenario(const KobaSimOptions &opt, const ServePaths &paths);
