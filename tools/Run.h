// A run of koba-sim: the loaded world stepped with the timeline's events
// applied at their steps, the HUD lines, pictures and telemetry written as
// asked. `run` plays it to the end in one go; a live session steps the same
// object one step at a time.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "addons/crew/CrewAddonControl.h"
#include "sim/World.h"
#include "tools/HudRender.h"
#include "tools/Options.h"
#include "tools/RunReport.h"
#include "tools/Story.h"
#include "tools/Timeline.h"
#include "tools/VesselView.h"

// Exit statuses of koba-sim.
const int EXIT_DONE = 0;
const int EXIT_EVENT_FAILED = 1;
const int EXIT_BAD_INPUT = 2;

// The crew add-on's steering exports, looked up in the loaded Zemo.dll the
// first time a walker event needs them.
struct CrewAddon {
    bool looked = false;
    ZemoSpawnWalkerFunc spawn = nullptr;
    ZemoWalkToFunc walkTo = nullptr;
    ZemoTriggerFunc trigger = nullptr;

    void Find();
};

class Run : public TimelineActions {
public:
    // o and the strings are kept by reference/value for the run's lifetime;
    // timelineName names the events' file in messages.
    Run(const KobaSimOptions &o, const std::string &timelineName, const std::string &root);
    ~Run();
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    std::vector<TimelineEvent> events;  // firing order
    std::string savePath, saveLabel, hudDir;
    std::string rsvgConvert;  // the converter of --hud-format png and both
    RunReport *report = nullptr;  // gets a frame and a sample every simulated second; null: none
    // Gets every transcript line as the world wrote it (UTF-8), also when
    // quiet: a report's or a live page's story.
    std::function<void(const std::string &line)> transcriptListener;

    bool OpenTelemetry(const std::string &path);
    // Where the transcript goes: standard output in UTF-8, or nowhere when
    // quiet. The run hears of the vessels created and deleted either way.
    void TakeTranscript(bool quiet);
    // The state the scenario was loaded with: the story's start.
    void Begin();
    // After a load with the crew key noted (CREW_LINE_KEY in noteKeys): each
    // crew line of a shelter in the file that the shelter did not take, as
    // "FILE:LINE: VESSEL: ..." for a warning.
    std::vector<std::string> DroppedCrewLines(const std::string &file);
    // Steps up to --until, then Finish. Returns the exit status.
    int Play();
    // One step: the clock moves, the events now due are applied, the world
    // moves, then the HUD lines, picture and telemetry row of the step.
    // false when an event could not be carried out (the step is still ended).
    // atBoundary runs after the step's timeline events, before the world
    // moves: events applied there with ApplyNow belong to this step.
    bool Step(const std::function<void()> &atBoundary = nullptr);
    // Applies one event now (only inside atBoundary). false with the reason,
    // "NAME:LINE: what (at T s)", when it cannot be carried out; the world is
    // then as it was.
    bool ApplyNow(const TimelineEvent &e, std::string &error);
    // The focus vessel's HUD as drawn in the last step, as an SVG picture
    // ("" before any vessel drew).
    std::string FrameSvg() const;
    // Every vessel in creation order; shelters with their state.
    std::vector<VesselView> Views();
    // After the last step: the --save file, the telemetry closed, the error
    // line on stderr for a failed run. Returns the exit status.
    int Finish(int status);

    // The timeline's commands (TimelineActions), applied through its table.
    bool Key(const TimelineEvent &e) override;
    bool Type(const TimelineEvent &e) override;
    bool Escape(const TimelineEvent &e) override;
    bool Walker(const TimelineEvent &e) override;
    bool Enter(const TimelineEvent &e) override;
    bool Dock(const TimelineEvent &e) override;
    bool Undock(const TimelineEvent &e) override;
    bool Create(const TimelineEvent &e) override;
    bool TimeAccel(const TimelineEvent &e) override;
    bool Atmosphere(const TimelineEvent &e) override;
    bool Trigger(const TimelineEvent &e) override;
    bool Focus(const TimelineEvent &e) override;
    bool Hud(const TimelineEvent &e) override;
    bool Save(const TimelineEvent &e) override;
    bool End(const TimelineEvent &e) override;

private:
    void Fail(const TimelineEvent &e, const std::string &what);
    OBJHANDLE Vessel(const TimelineEvent &e, const std::string &name);
    void PrintHud();
    bool WriteFrame(double t);
    bool WriteTelemetry(double t);
    // A write that failed: the run stops with this line naming the file.
    bool WriteFailed(const std::string &file, const std::string &what);
    StepView View();
    void Emit(const std::string &line);  // one transcript line, as the world wrote it
    void TellStory(bool force = false);
    // Whether this step's signature (what a change of a shelter shows at
    // once) differs from the last step's; this step's is kept.
    bool SignatureChanged();
    bool IsShelter(const std::string &className);
    // IsShelter of a live vessel's class, kept by its serial number.
    bool IsShelterVessel(const HostVesselData *rec);
    // A shelter's state from the lines it saves. Without the crew add-on in
    // the root no shelter has a crew system: the crew lines it keeps are
    // people who are not aboard.
    ShelterState ShelterOf(OBJHANDLE vessel);

    const KobaSimOptions &opt_;
    std::string timelineName_, root_;
    std::string error_;
    CrewAddon crew_;
    FILE *telemetry_ = nullptr;
    std::string telemetryName_;  // as the user named it, for messages
    std::map<std::string, bool> shelterClass_;
    int crewAddon_ = -1;  // the root has Modules/Zemo.dll: 1, not: 0, not looked yet: -1
    size_t next_ = 0;                              // the first event not yet applied
    bool hudWanted_ = false;                       // a hud event in this step: its lines printed at the end
    long long lastSvg_ = -1, lastTelemetry_ = -1;  // simulated seconds written
    long long lastReport_ = -1;
    std::string hudDirPrefix_;                     // hudDir as the start of a path in it, "" not made yet
    bool wroteFrame_ = false;                      // lastFrame_ holds the last picture written
    std::string lastFrameVessel_;
    std::vector<sim::HudText> lastFrame_;
    Story story_;
    std::vector<std::string> created_, deleted_;  // vessels since the story last looked
    bool quiet_ = false;
    size_t linesSinceStory_ = 0;  // transcript lines since the story last looked
    long long storySecond_ = -1;  // the simulated second it last looked in
    std::string storySignature_;  // the signature's bytes at the last step
    // What the run keeps of a vessel, by its serial number.
    struct Kept {
        signed char shelter = -1;           // IsShelter of its class: 1, 0, -1 not looked yet
        double vsBefore = 0, vsNow = 0;     // m/s, vertical speed at the end of the step before and of this one
        ShelterLineMemo memo;               // its saved lines when last read, and what they say
    };
    std::vector<Kept> kept_;  // index: serial
    Kept &KeptOf(const HostVesselData *rec);
    std::vector<std::string> *held_ = nullptr;  // lines held back while a key is pressed
};
