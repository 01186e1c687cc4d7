// The story of a run: what happened to the shelters and the people in them,
// told as transcript lines. It is read only from what the world can see of a
// shelter: the HUD it draws for the focus vessel, the lines it writes into a
// saved scenario, the vessels it creates and deletes, and where it is (the
// host's own record). Nothing is read from inside the module.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/Telemetry.h"

// One shelter as the world sees it at the end of a step.
struct ShelterView {
    std::string vessel;
    ShelterState state;  // from its saved lines
    bool groundContact = false;
    double altitude = 0;       // m
    double airspeed = 0;       // m/s
    double pressure = 0;       // Pa
    double verticalSpeed = 0;  // m/s, up positive (the horizon frame's y), at the end of the step before
};

// What one step showed.
struct StepView {
    std::vector<ShelterView> shelters;          // every shelter there now, in creation order
    std::vector<std::string> created, deleted;  // vessel names, in the order it happened in the step
    std::string hudVessel;                      // the vessel whose HUD was drawn, "" when none
    bool hudShelter = false;                    // and it is a shelter
    std::vector<std::string> hud;               // the texts it drew, in order (Windows-1252)
};

struct StoryLine {
    std::string kind;  // the transcript line's kind
    std::string rest;  // what follows the kind, its names escaped (sim::TranscriptName)
};

class Story {
public:
    // The lines this step tells, in a fixed order: crew arriving, leaving and
    // dying, the shelter's state (warnings, sleep, destruction), then its HUD
    // page and message. The first view of a shelter is its start: it tells
    // nothing but a shelter loaded as a wreck.
    std::vector<StoryLine> Observe(const StepView &view);

    // One "summary" line per shelter of the last view: state, oxygen, sleep,
    // who is aboard (alive or dead) and who left, and where to.
    std::vector<StoryLine> Summary() const;

    // The HUD page of a shelter's frame: "inflating", "ingress", "status",
    // "destroyed", or "" when the texts are none of these.
    static std::string Page(const std::vector<std::string> &hud);
    // The message line of a status, inflating or destroyed page, or "" when
    // none is shown.
    static std::string Message(const std::vector<std::string> &hud);
    // The temperature of the heating warning as the HUD prints it ("98.12"),
    // or "" when the HUD shows no warning.
    static std::string HeatingWarning(const std::vector<std::string> &hud);

private:
    struct Departure {
        std::string name;   // as shown ("Ann Lee")
        std::string where;  // "to Rescue1", "on foot", "" when unknown
    };
    struct Known {
        ShelterView last;
        std::vector<Departure> left;
        std::string page, message;
        bool heatingShown = false;
        bool oxygenWarned = false;  // the fall below 10 % told
    };
    void CrewChanges(const StepView &view, const ShelterView &now, Known &k, std::vector<StoryLine> &out);
    void StateChanges(const ShelterView &now, Known &k, std::vector<StoryLine> &out);
    void HudChanges(const StepView &view, Known &k, std::vector<StoryLine> &out);

    std::map<std::string, Known> known_;  // by vessel name
    std::vector<std::string> order_;      // the shelters of the last view
};
