// koba-sim: plays a scenario and a timeline in the stand-in simulator and
// prints the transcript. See tools/README.md for the user's side.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "addons/crew/CrewAddonControl.h"
#include "sim/World.h"
#include "tools/HudRender.h"
#include "tools/Options.h"
#include "tools/Progress.h"
#include "tools/RootFiles.h"
#include "tools/Telemetry.h"
#include "tools/Timeline.h"

namespace fs = std::filesystem;

namespace {

const char kVersion[] = "koba-sim 1.0 (stand-in simulator for the KOBA shelter)";
// The class module of the shelter; its vessels get the life-support columns.
const char kShelterModule[] = "TarnKoba";

// Exit statuses.
const int EXIT_DONE = 0;
const int EXIT_EVENT_FAILED = 1;
const int EXIT_BAD_INPUT = 2;

int BadInput(const std::string &what) {
    fprintf(stderr, "koba-sim: %s\n", what.c_str());
    return EXIT_BAD_INPUT;
}

std::string ExecutableDir(const char *argv0) {
#if defined(_WIN32)
    char buf[MAX_PATH] = {0};
    DWORD n = GetModuleFileNameA(nullptr, buf, (DWORD)sizeof buf);
    if (n > 0 && n < sizeof buf) return fs::path(buf).parent_path().string();
#else
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = 0;
        return fs::path(buf).parent_path().string();
    }
#endif
    std::error_code ec;
    return fs::absolute(fs::path(argv0), ec).parent_path().string();
}

struct CrewAddon {
    bool looked = false;
    ZemoSpawnWalkerFunc spawn = nullptr;
    ZemoWalkToFunc walkTo = nullptr;
    ZemoTriggerFunc trigger = nullptr;

    void Find() {
        if (looked) return;
        looked = true;
        HMODULE m = GetModuleHandleA("Zemo.dll");
        if (!m) m = LoadLibraryA("Modules\\Zemo.dll");
        if (!m) return;
        spawn = (ZemoSpawnWalkerFunc)(void *)GetProcAddress(m, ZEMO_SPAWN_WALKER_EXPORT);
        walkTo = (ZemoWalkToFunc)(void *)GetProcAddress(m, ZEMO_WALK_TO_EXPORT);
        trigger = (ZemoTriggerFunc)(void *)GetProcAddress(m, ZEMO_TRIGGER_EXPORT);
    }
};

class Run {
public:
    Run(const KobaSimOptions &o, const std::string &timelineName, const std::string &root)
        : opt_(o), timelineName_(timelineName), root_(root) {}

    std::vector<TimelineEvent> events;
    std::string savePath, saveLabel, hudDir;

    bool OpenTelemetry(const std::string &path) {
        telemetry_ = fopen(path.c_str(), "wb");
        if (!telemetry_) return false;
        std::string h = TelemetryHeader();
        fwrite(h.data(), 1, h.size(), telemetry_);
        return true;
    }
    int Play();

private:
    bool Apply(const TimelineEvent &e, bool &hudWanted);
    void Fail(const TimelineEvent &e, const std::string &what);
    OBJHANDLE Vessel(const TimelineEvent &e, const std::string &name);
    void PrintHud();
    void WriteSvg(long long second);
    void WriteTelemetry(double t);
    bool IsShelter(const std::string &className);

    const KobaSimOptions &opt_;
    std::string timelineName_, root_;
    std::string error_;
    CrewAddon crew_;
    FILE *telemetry_ = nullptr;
    std::map<std::string, bool> shelterClass_;
};

void Run::Fail(const TimelineEvent &e, const std::string &what) {
    char t[32];
    snprintf(t, sizeof t, "%.2f", sim::SimTime());
    error_ = timelineName_ + ":" + std::to_string(e.line) + ": " + what + " (at " + t + " s)";
}

OBJHANDLE Run::Vessel(const TimelineEvent &e, const std::string &name) {
    OBJHANDLE h = sim::FindVessel(name);
    if (!h) Fail(e, "no vessel named '" + name + "'");
    return h;
}

bool Run::Apply(const TimelineEvent &e, bool &hudWanted) {
    switch (e.command) {
    case TimelineCommand::Key: {
        OBJHANDLE v = Vessel(e, e.vessel);
        if (!v) return false;
        sim::PressKey(v, (DWORD)e.keyCode, e.shift, e.ctrl);
        return true;
    }
    case TimelineCommand::Type:
        if (sim::AnswerInputBox(e.text) < 0) {
            Fail(e, "no input box is open to type into");
            return false;
        }
        return true;
    case TimelineCommand::Escape:
        if (!sim::EscapeInputBox()) {
            Fail(e, "no input box is open to escape");
            return false;
        }
        return true;
    case TimelineCommand::Walker: {
        OBJHANDLE v = Vessel(e, e.vessel);
        if (!v) return false;
        crew_.Find();
        if (!crew_.spawn) {
            Fail(e, "the crew add-on (Modules\\Zemo.dll) is not installed or lacks " ZEMO_SPAWN_WALKER_EXPORT);
            return false;
        }
        if (!crew_.spawn(e.other.c_str(), e.age, e.pulse, e.weight, v)) {
            Fail(e, "the crew add-on refused the walker '" + e.other + "'");
            return false;
        }
        return true;
    }
    case TimelineCommand::Enter: {
        OBJHANDLE w = sim::FindVessel(e.other);
        if (!w) w = sim::FindVessel("ZEmo_" + e.other);
        if (!w) {
            Fail(e, "no walker named '" + e.other + "' or 'ZEmo_" + e.other + "'");
            return false;
        }
        OBJHANDLE v = Vessel(e, e.vessel);
        if (!v) return false;
        crew_.Find();
        if (!crew_.walkTo) {
            Fail(e, "the crew add-on (Modules\\Zemo.dll) is not installed or lacks " ZEMO_WALK_TO_EXPORT);
            return false;
        }
        if (!crew_.walkTo(w, v)) {
            Fail(e, "'" + e.other + "' is not a walker of the crew add-on");
            return false;
        }
        return true;
    }
    case TimelineCommand::Dock: {
        OBJHANDLE a = Vessel(e, e.vessel);
        if (!a) return false;
        OBJHANDLE b = Vessel(e, e.other);
        if (!b) return false;
        int r = sim::DockVessels(a, b);
        if (r != 0) {
            Fail(e, "cannot dock " + e.vessel + " to " + e.other + " (reason " + std::to_string(r) + ")");
            return false;
        }
        return true;
    }
    case TimelineCommand::Undock: {
        OBJHANDLE a = Vessel(e, e.vessel);
        if (!a) return false;
        if (!sim::UndockVessel(a)) {
            Fail(e, "port 0 of " + e.vessel + " is not docked");
            return false;
        }
        return true;
    }
    case TimelineCommand::Create: {
        OBJHANDLE ref = Vessel(e, e.vessel);
        if (!ref) return false;
        if (!sim::CreateVesselNear(e.other, e.className, ref, _V(e.x, e.y, e.z))) {
            Fail(e, "cannot create " + e.other + ": " + sim::LastError());
            return false;
        }
        return true;
    }
    case TimelineCommand::TimeAccel:
        sim::SetTimeAcceleration(e.timeAccel);
        return true;
    case TimelineCommand::Atmosphere: {
        OBJHANDLE v = Vessel(e, e.vessel);
        if (!v) return false;
        if (e.atmosphereOff)
            sim::ClearAtmosphereOverride(v);
        else
            sim::SetAtmosphereOverride(v, e.pressure, e.airspeed);
        return true;
    }
    case TimelineCommand::Trigger: {
        OBJHANDLE v = Vessel(e, e.vessel);
        if (!v) return false;
        crew_.Find();
        if (!crew_.trigger) {
            Fail(e, "the crew add-on (Modules\\Zemo.dll) is not installed or lacks " ZEMO_TRIGGER_EXPORT);
            return false;
        }
        // An area that is not active (the shelter's wake-up area while the
        // crew are awake) ignores a walker standing in it: the run goes on.
        if (!crew_.trigger(v, e.area)) {
            char t[32];
            snprintf(t, sizeof t, "%.2f", sim::SimTime());
            fflush(stdout);
            fprintf(stderr, "koba-sim: note: %s:%d: %s has no active action area %d; nothing triggered (at %s s)\n",
                    timelineName_.c_str(), e.line, e.vessel.c_str(), e.area, t);
        }
        return true;
    }
    case TimelineCommand::Focus: {
        OBJHANDLE v = Vessel(e, e.vessel);
        if (!v) return false;
        sim::SetFocus(v);
        return true;
    }
    case TimelineCommand::Hud:
        hudWanted = true;  // the frame is drawn at the end of the step
        return true;
    case TimelineCommand::Save:
        if (!sim::SaveScenario(e.savePath.empty() ? e.text : e.savePath, e.text)) {
            Fail(e, "cannot save: " + sim::LastError());
            return false;
        }
        return true;
    }
    return true;
}

// The texts the focus vessel drew in this step, as the renderers take them.
static std::vector<HudTextRecord> FrameRecords() {
    std::vector<HudTextRecord> frame;
    for (const sim::HudText &t : sim::HudFrame()) {
        HudTextRecord r;
        r.x = t.x;
        r.y = t.y;
        r.align = t.align;
        r.color = t.color;
        r.bkColor = t.bkColor;
        r.bkMode = t.bkMode;
        r.text = t.text;
        frame.push_back(r);
    }
    return frame;
}

void Run::PrintHud() {
    OBJHANDLE v = sim::HudFrameVessel();
    HostVesselData *rec = v ? sim::Record(v) : nullptr;
    if (!rec) return;
    for (const HudTextRecord &r : FrameRecords()) sim::Transcript("hud", HudTranscriptText(rec->name, r));
}

// Appends v as n little-endian bytes.
static void PutLE(std::string &out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out += (char)((v >> (8 * i)) & 0xFF);
}

// A plain 32-bit BI_RGB bitmap file of width x height pixels 0x00RRGGBB
// given from the top row down; the file keeps its rows bottom-up, each
// pixel as the bytes B, G, R, 0.
static bool WriteBmp(const std::string &path, const std::vector<uint32_t> &pixels, int width, int height) {
    if (width <= 0 || height <= 0 || pixels.size() != (size_t)width * (size_t)height) return false;
    const uint32_t image = (uint32_t)pixels.size() * 4u, offset = 14 + 40;
    std::string b;
    b.reserve(offset + image);
    b += "BM";
    PutLE(b, offset + image, 4);  // file size
    PutLE(b, 0, 4);               // two reserved words
    PutLE(b, offset, 4);          // where the pixels start
    PutLE(b, 40, 4);              // BITMAPINFOHEADER
    PutLE(b, (uint32_t)width, 4);
    PutLE(b, (uint32_t)height, 4);  // positive: bottom-up
    PutLE(b, 1, 2);                 // planes
    PutLE(b, 32, 2);                // bits a pixel
    PutLE(b, 0, 4);                 // BI_RGB
    PutLE(b, image, 4);
    PutLE(b, 2835, 4);  // 72 dots an inch, in dots a metre
    PutLE(b, 2835, 4);
    PutLE(b, 0, 4);  // no palette
    PutLE(b, 0, 4);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) PutLE(b, pixels[(size_t)y * (size_t)width + (size_t)x] & 0x00FFFFFFu, 4);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}

void Run::WriteSvg(long long second) {
    OBJHANDLE v = sim::HudFrameVessel();
    if (!v) v = sim::Focus();
    HostVesselData *rec = v ? sim::Record(v) : nullptr;
    if (!rec) return;
    std::vector<HudTextRecord> frame = FrameRecords();
    char caption[128];
    snprintf(caption, sizeof caption, " at %.2f s", sim::SimTime());
    std::string svg = HudFrameSvg(frame, opt_.hudWidth, opt_.hudHeight, rec->name + caption);
    std::string path = (fs::path(hudDir) / HudFrameFileName(second)).string();
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(svg.data(), 1, svg.size(), f);
    fclose(f);
    // Where the platform draws the frame itself (Windows, with GDI), its
    // pixels go beside the picture.
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (sim::HudFramePixels(&pixels, &w, &h)) {
        std::string bmp = path.substr(0, path.size() - 4) + ".bmp";
        WriteBmp(bmp, pixels, w, h);
    }
}

bool Run::IsShelter(const std::string &className) {
    auto it = shelterClass_.find(className);
    if (it != shelterClass_.end()) return it->second;
    bool s = strcasecmp(ClassModule(root_, className).c_str(), kShelterModule) == 0;
    shelterClass_[className] = s;
    return s;
}

void Run::WriteTelemetry(double t) {
    for (OBJHANDLE v : sim::Vessels()) {
        HostVesselData *rec = sim::Record(v);
        if (!rec) continue;
        sim::Telemetry tm = sim::GetTelemetry(v);
        TelemetryRow row;
        row.time = t;
        row.vessel = rec->name;
        row.className = rec->className;
        row.altitude = tm.altitude;
        row.airspeed = tm.airspeed;
        row.pressure = tm.pressure;
        for (const BEACONLIGHTSPEC *b : rec->beacons)
            if (b) row.lights += BeaconLetter(b->active, b->col ? b->col->x : 0, b->col ? b->col->y : 0, b->col ? b->col->z : 0);
        row.shelter = IsShelter(rec->className);
        if (row.shelter) row.state = ShelterStateFromLines(sim::SaveVesselLines(v));
        std::string line = TelemetryLine(row);
        fwrite(line.data(), 1, line.size(), telemetry_);
    }
}

int Run::Play() {
    const auto wallStart = std::chrono::steady_clock::now();
    ProgressLine progress = opt_.progressInterval < 0 ? ProgressLine()
                                                      : ProgressLine(opt_.progressInterval, opt_.progressInterval);
    long long lastSvg = -1, lastTelemetry = -1;
    size_t next = 0;
    int status = EXIT_DONE;
    const double endSlack = 1e-9 * (opt_.until > 1 ? opt_.until : 1);
    while (sim::SimTime() < opt_.until - endSlack) {
        sim::BeginStep();
        const double t = sim::SimTime();
        const double due = t + 1e-9 * (t > 1 ? t : 1);
        bool hudWanted = false;
        bool failed = false;
        while (next < events.size() && events[next].time <= due) {
            if (!Apply(events[next], hudWanted)) {
                failed = true;
                break;
            }
            next++;
        }
        sim::EndStep();
        if (failed) {
            status = EXIT_EVENT_FAILED;
            break;
        }
        if (hudWanted) PrintHud();
        const long long second = (long long)std::floor(due);
        if (!hudDir.empty() && second > lastSvg) {
            WriteSvg(second);
            lastSvg = second;
        }
        if (telemetry_ && second > lastTelemetry) {
            WriteTelemetry(t);
            lastTelemetry = second;
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (progress.Due(wall)) {
            fflush(stdout);
            fprintf(stderr, "%s\n", ProgressLine::Text(t, wall).c_str());
        }
    }
    if (status == EXIT_DONE && !savePath.empty() && !sim::SaveScenario(savePath, saveLabel)) {
        error_ = opt_.save + ": cannot save: " + sim::LastError();
        status = EXIT_EVENT_FAILED;
    }
    if (telemetry_) fclose(telemetry_);
    fflush(stdout);
    if (status != EXIT_DONE) fprintf(stderr, "koba-sim: %s\n", error_.c_str());
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    KobaSimOptions opt;
    std::string err = ParseKobaSimOptions(argc, argv, opt);
    if (!err.empty()) return BadInput(err);
    if (opt.mode == KobaSimOptions::MODE_HELP) {
        fputs(KobaSimUsage(), stdout);
        return EXIT_DONE;
    }
    if (opt.mode == KobaSimOptions::MODE_VERSION) {
        printf("%s\n", kVersion);
        return EXIT_DONE;
    }

    std::error_code ec;
    const std::string cwd = fs::current_path(ec).string();
    std::string root = opt.root.empty() ? (fs::path(ExecutableDir(argv[0])) / ".." / "root").lexically_normal().string()
                                        : AbsoluteAgainst(cwd, opt.root);
    if (!fs::is_directory(root, ec))
        return BadInput((opt.root.empty() ? root : opt.root) + ": expected a simulator root folder");
    if (!fs::is_directory(fs::path(root) / "Config", ec) && RootFileNoCase(root, "Config").empty())
        return BadInput((opt.root.empty() ? root : opt.root) + ": expected a simulator root folder with Config/");

    std::string scenario = FindScenario(opt.scenario, root, cwd);
    if (scenario.empty())
        return BadInput(opt.scenario + ": expected a scenario file (looked in " + root + "/Scenarios, " + root +
                        "/Scenarios/KOBA and the working directory)");

    std::vector<TimelineEvent> events;
    if (!opt.timeline.empty()) {
        std::ifstream in(AbsoluteAgainst(cwd, opt.timeline), std::ios::binary);
        if (!in) return BadInput(opt.timeline + ": expected a readable timeline file");
        if (!ParseTimeline(opt.timeline, in, events, err)) return BadInput(err);
    }
    // What a timeline needs of the root is known before the run: the classes
    // it creates and the crew add-on its walkers come from.
    for (const TimelineEvent &e : events) {
        std::string where = opt.timeline + ":" + std::to_string(e.line) + ": ";
        if (e.command == TimelineCommand::Create && RootFileNoCase(root, "Config/" + e.className + ".cfg").empty())
            return BadInput(where + "expected a vessel class of the root (Config/" + e.className +
                            ".cfg), got '" + e.className + "'");
        if ((e.command == TimelineCommand::Walker || e.command == TimelineCommand::Enter ||
             e.command == TimelineCommand::Trigger) &&
            RootFileNoCase(root, "Modules/Zemo.dll").empty())
            return BadInput(where + "expected the crew add-on (Modules/Zemo.dll) in " + root + " for '" +
                            TimelineCommandName(e.command) + "'");
    }

    sim::WorldOptions wo;
    wo.root = root;
    wo.dt = opt.dt;
    wo.seed = opt.seed;
    wo.hudWidth = opt.hudWidth;
    wo.hudHeight = opt.hudHeight;
    if (!sim::ResetWorld(wo)) return BadInput(root + ": " + sim::LastError());
    if (opt.quiet) sim::SetTranscriptSink([](const std::string &) {});
    if (!sim::CheckScenario(scenario)) return BadInput(sim::LastError());

    // The simulator runs in the root: resolve the user's paths first.
    for (TimelineEvent &e : events)
        if (e.command == TimelineCommand::Save) e.savePath = AbsoluteAgainst(cwd, e.text);
    // Output files may name folders that do not exist yet: they are made, as
    // the HUD folder is. A folder that cannot be made stops the run before it starts.
    for (const std::string *p : {&opt.save, &opt.telemetry}) {
        if (p->empty()) continue;
        fs::path parent = fs::path(AbsoluteAgainst(cwd, *p)).parent_path();
        fs::create_directories(parent, ec);
        if (!fs::is_directory(parent, ec)) return BadInput(*p + ": expected a file in a folder that can be made");
    }
    for (TimelineEvent &e : events) {
        if (e.command != TimelineCommand::Save) continue;
        fs::path parent = fs::path(e.savePath).parent_path();
        fs::create_directories(parent, ec);
        if (!fs::is_directory(parent, ec))
            return BadInput(opt.timeline + ":" + std::to_string(e.line) + ": expected a file in a folder that can be made, got '" +
                            e.text + "'");
    }
    std::string hudDir = AbsoluteAgainst(cwd, opt.hudDir);
    if (!hudDir.empty()) {
        fs::create_directories(hudDir, ec);
        if (!fs::is_directory(hudDir, ec)) return BadInput(opt.hudDir + ": expected a folder that can be made");
    }

    Run run(opt, opt.timeline, root);
    run.events = events;
    run.savePath = AbsoluteAgainst(cwd, opt.save);
    run.saveLabel = opt.save;
    run.hudDir = hudDir;
    if (!opt.telemetry.empty() && !run.OpenTelemetry(AbsoluteAgainst(cwd, opt.telemetry)))
        return BadInput(opt.telemetry + ": expected a file that can be written");

    if (!sim::LoadScenario(scenario)) {
        fflush(stdout);
        fprintf(stderr, "koba-sim: %s\n", sim::LastError().c_str());
        return EXIT_EVENT_FAILED;
    }
    return run.Play();
}
