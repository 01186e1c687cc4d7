// A command of the live page: a small JSON object, checked completely before
// anything happens. A world command becomes the line of the timeline language
// it stands for ("key KOBA1 5 shift"), read back by the timeline reader, so
// that a recorded session replays exactly what was applied.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/Timeline.h"

struct PageCommand {
    enum Kind { EVENT, PAUSE, RESUME };
    Kind kind = EVENT;
    std::string line;     // EVENT: the timeline command without its time
    TimelineEvent event;  // EVENT: as the timeline reader made it (time 0)
};

// What the page may name besides the vessels of the world.
struct PageCommandRules {
    std::set<std::string> classes;  // vessel classes the root has ("RescueShip")
    std::string saveFolder;         // where a save goes; names stay inside it
    // Files a save must not replace (absolute paths), with what they are.
    std::vector<std::pair<std::string, std::string>> kept;
    double maxTimeAccel = 100000;
};

// Reads one command. On failure returns false with a one-line reason for the
// page, and out is unusable.
bool ParsePageCommand(const std::string &json, const PageCommandRules &rules, PageCommand &out,
                      std::string &error);

// A time as a timeline writes it: the shortest decimal text that reads back
// as exactly the same number.
std::string TimelineTimeText(double seconds);
