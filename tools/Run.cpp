// The run loop of koba-sim: events applied at their steps, the world
// stepped, the outputs of each step written.
#include "tools/Run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "host/CrewAddon.h"
#include "crew/CrewLine.h"
#include "sim/Cp1252.h"
#include "tools/HudRender.h"
#include "tools/Progress.h"
#include "tools/RootFiles.h"
#include "tools/StderrLine.h"
#include "tools/SvgToPng.h"
#include "tools/Telemetry.h"
#include "tools/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// The class module of the shelter; its vessels get the life-support columns.
const char kShelterModule[] = "TarnKoba";

}  // namespace

void CrewAddon::Find() {
    if (looked) return;
    looked = true;
    HMODULE m = GetModuleHandleA("Zemo.dll");
    if (!m) m = LoadLibraryA("Modules\\Zemo.dll");
    if (!m) return;
    spawn = (ZemoSpawnWalkerFunc)(void *)GetProcAddress(m, ZEMO_SPAWN_WALKER_EXPORT);
    walkTo = (ZemoWalkToFunc)(void *)GetProcAddress(m, ZEMO_WALK_TO_EXPORT);
    trigger = (ZemoTriggerFunc)(void *)GetProcAddress(m, ZEMO_TRIGGER_EXPORT);
}

Run::Run(const KobaSimOptions &o, const std::string &timelineName, const std::string &root)
    : opt_(o), timelineName_(timelineName), root_(root) {}

Run::~Run() {
    // The sink reads this run's members: nothing more goes through it.
    sim::SetTranscriptSink([](const std::string &) {});
    sim::SetVesselLineHook(nullptr);
    if (telemetry_ && telemetry_ != stdout) fclose(telemetry_);
}

bool Run::OpenTelemetry(const std::string &path) {
    telemetry_ = path == "-" ? stdout : OpenUtf8(path, "wb");
    if (!telemetry_) return false;
    telemetryName_ = opt_.telemetry.empty() ? path : opt_.telemetry;
    std::string h = TelemetryHeader();
    return fwrite(h.data(), 1, h.size(), telemetry_) == h.size() || WriteFailed(telemetryName_, "the telemetry");
}

bool Run::WriteFailed(const std::string &file, const std::string &what) {
    const char *why = errno ? strerror(errno) : "the write failed";
    if (error_.empty()) error_ = file + ": cannot write " + what + ": " + why;
    return false;
}

// A new file written whole and closed; errors of every step count (errno
// says why). It is made new, never opened over what is there nor through a
// link: the folder held only this run's pictures when it started. Where the
// system allows, one open, write and close: a run writes thousands of pictures.
static bool WriteWholeFile(const std::string &path, const std::string &data) {
#if defined(_WIN32)
    FILE *f = CreateNewUtf8(path);
    if (!f) return false;
    errno = 0;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = fflush(f) == 0 && ok;
    return fclose(f) == 0 && ok;
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    errno = 0;
    bool ok = true;
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n > 0)
            done += (size_t)n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            ok = false;  // errno says why; 0 bytes written (a full disk) says nothing
    }
    const int writeErrno = errno;
    ok = close(fd) == 0 && ok;
    if (!ok && writeErrno) errno = writeErrno;
    return ok;
#endif
}

void Run::Fail(const TimelineEvent &e, const std::string &what) {
    char t[32];
    snprintf(t, sizeof t, "%.2f", sim::SimTime());
    error_ = timelineName_ + ":" + std::to_string(e.line) + ": " + what + " (at " + t + " s)";
}

// A vessel named in the timeline (UTF-8) by its name in the world
// (Windows-1252); a name the code page cannot hold names no vessel.
static OBJHANDLE FindByTimelineName(const std::string &name) {
    bool exact = false;
    const std::string held = Utf8ToCp1252(name, &exact);
    return exact ? sim::FindVessel(held) : nullptr;
}

OBJHANDLE Run::Vessel(const TimelineEvent &e, const std::string &name) {
    OBJHANDLE h = FindByTimelineName(name);
    if (!h) Fail(e, "no vessel named '" + name + "'");
    return h;
}

bool Run::Key(const TimelineEvent &e) {
    OBJHANDLE v = Vessel(e, e.vessel);
    if (!v) return false;
    // The key's line comes before what the key made happen, and tells
    // whether the vessel took it (1) or passed it on to the simulator.
    std::vector<std::string> caused;
    held_ = &caused;
    int taken = sim::PressKey(v, (DWORD)e.keyCode, e.shift, e.ctrl);
    held_ = nullptr;
    sim::Transcript("key", sim::TranscriptName(sim::Record(v)->name) + " " + TimelineKeyName(e.keyCode) + (e.shift ? " shift" : "") +
                               (e.ctrl ? " ctrl" : "") + (taken == 1 ? " taken" : " passed"));
    for (const std::string &line : caused) Emit(line);
    return true;
}

bool Run::Type(const TimelineEvent &e) {
    if (sim::AnswerInputBox(e.text) < 0) {
        Fail(e, "no input box is open to type into");
        return false;
    }
    return true;
}

bool Run::Escape(const TimelineEvent &e) {
    if (!sim::EscapeInputBox()) {
        Fail(e, "no input box is open to escape");
        return false;
    }
    return true;
}

bool Run::Walker(const TimelineEvent &e) {
    OBJHANDLE v = Vessel(e, e.vessel);
    if (!v) return false;
    crew_.Find();
    if (!crew_.spawn) {
        Fail(e, "the crew add-on (Modules\\Zemo.dll) is not installed or lacks " ZEMO_SPAWN_WALKER_EXPORT);
        return false;
    }
    // The person's name goes into the crew add-on and the shelter: their code page.
    if (!crew_.spawn(Utf8ToCp1252(e.other).c_str(), e.age, e.pulse, e.weight, v)) {
        Fail(e, "the crew add-on refused the walker '" + e.other + "'");
        return false;
    }
    return true;
}

bool Run::Enter(const TimelineEvent &e) {
    OBJHANDLE w = FindByTimelineName(e.other);
    if (!w) w = FindByTimelineName("ZEmo_" + e.other);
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

bool Run::Dock(const TimelineEvent &e) {
    OBJHANDLE a = Vessel(e, e.vessel);
    if (!a) return false;
    OBJHANDLE b = Vessel(e, e.other);
    if (!b) return false;
    int r = sim::DockVessels(a, b);
    if (r != 0) {
        Fail(e, "cannot dock " + e.vessel + " to " + e.other + ": " + sim::DockRefusalReason(a, b, r));
        return false;
    }
    return true;
}

bool Run::Undock(const TimelineEvent &e) {
    OBJHANDLE a = Vessel(e, e.vessel);
    if (!a) return false;
    if (!sim::UndockVessel(a)) {
        Fail(e, "port 0 of " + e.vessel + " is not docked");
        return false;
    }
    return true;
}

bool Run::Create(const TimelineEvent &e) {
    OBJHANDLE ref = Vessel(e, e.vessel);
    if (!ref) return false;
    if (!sim::CreateVesselNear(Utf8ToCp1252(e.other), e.className, ref, _V(e.x, e.y, e.z))) {
        Fail(e, "cannot create " + e.other + ": " + sim::LastError());
        return false;
    }
    return true;
}

bool Run::TimeAccel(const TimelineEvent &e) {
    sim::SetTimeAcceleration(e.timeAccel);
    return true;
}

bool Run::Atmosphere(const TimelineEvent &e) {
    OBJHANDLE v = Vessel(e, e.vessel);
    if (!v) return false;
    if (e.atmosphereOff)
        sim::ClearAtmosphereOverride(v);
    else
        sim::SetAtmosphereOverride(v, e.pressure, e.airspeed);
    return true;
}

bool Run::Trigger(const TimelineEvent &e) {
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
        SayLine("note: " + timelineName_ + ":" + std::to_string(e.line) + ": " + e.vessel + " has no active action area " +
                std::to_string(e.area) + "; nothing triggered (at " + t + " s)");
    }
    return true;
}

bool Run::Focus(const TimelineEvent &e) {
    OBJHANDLE v = Vessel(e, e.vessel);
    if (!v) return false;
    sim::SetFocus(v);
    return true;
}

bool Run::Hud(const TimelineEvent &) {
    hudWanted_ = true;  // the frame is drawn at the end of the step
    return true;
}

static void SaySaveWarnings() {
    for (const std::string &w : sim::SaveWarnings()) SayLine("warning: " + w);
}

bool Run::Save(const TimelineEvent &e) {
    const bool saved = sim::SaveScenario(e.savePath.empty() ? e.text : e.savePath, e.text);
    SaySaveWarnings();
    if (!saved) {
        Fail(e, "cannot save: " + sim::LastError());
        return false;
    }
    return true;
}

bool Run::End(const TimelineEvent &) { return true; }  // only --until's default

void Run::PrintHud() {
    OBJHANDLE v = sim::HudFrameVessel();
    HostVesselData *rec = v ? sim::Record(v) : nullptr;
    if (!rec) return;
    for (const sim::HudText &r : sim::HudFrame()) sim::Transcript("hud", HudTranscriptText(sim::TranscriptName(rec->name), r));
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
    return WriteWholeFile(path, b);
}

static bool SameFrame(const std::vector<sim::HudText> &a, const std::vector<sim::HudText> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].align != b[i].align || a[i].color != b[i].color ||
            a[i].bkMode != b[i].bkMode || (a[i].bkMode == 2 && a[i].bkColor != b[i].bkColor) || a[i].text != b[i].text)
            return false;
    return true;
}

std::string Run::FrameSvg() const {
    OBJHANDLE v = sim::HudFrameVessel();
    if (!v) v = sim::Focus();
    HostVesselData *rec = v ? sim::Record(v) : nullptr;
    if (!rec) return std::string();
    char caption[128];
    snprintf(caption, sizeof caption, " at %.2f s", sim::SimTime());
    return HudFrameSvg(sim::HudFrame(), opt_.hudWidth, opt_.hudHeight, rec->name + caption);
}

bool Run::WriteFrame(double t) {
    OBJHANDLE v = sim::HudFrameVessel();
    if (!v) v = sim::Focus();
    HostVesselData *rec = v ? sim::Record(v) : nullptr;
    if (!rec) return true;
    const std::vector<sim::HudText> &frame = sim::HudFrame();
    // A picture like the last one tells nothing new: the long wait would
    // otherwise write thousands of them.
    if (wroteFrame_ && rec->name == lastFrameVessel_ && SameFrame(frame, lastFrame_)) return true;
    wroteFrame_ = true;
    lastFrameVessel_ = rec->name;
    lastFrame_ = frame;
    char caption[128];
    snprintf(caption, sizeof caption, " at %.2f s", t);
    std::string svg = HudFrameSvg(frame, opt_.hudWidth, opt_.hudHeight, rec->name + caption);
    const int width = HudFrameNameWidth(opt_.until);
    // The folder's part of the pictures' paths, as the path library joins a
    // name to it, made once.
    if (hudDirPrefix_.empty()) hudDirPrefix_ = TextOf(PathOf(hudDir) / "");
    std::string path = hudDirPrefix_ + HudFrameFileName(t, width, "svg");
    if (!WriteWholeFile(path, svg)) return WriteFailed(path, "the HUD picture");
    if (opt_.hudFormat != "svg") {
        std::string png = hudDirPrefix_ + HudFrameFileName(t, width, "png");
        errno = 0;
        if (!SvgToPng(rsvgConvert, path, png)) return WriteFailed(png, "the HUD picture (rsvg-convert failed)");
        if (opt_.hudFormat == "png") {
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
    // Where the platform draws the frame itself (Windows, with GDI), its
    // pixels go beside the picture.
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (sim::HudFramePixels(&pixels, &w, &h)) {
        std::string bmp = hudDirPrefix_ + HudFrameFileName(t, width, "bmp");
        if (!WriteBmp(bmp, pixels, w, h)) return WriteFailed(bmp, "the HUD bitmap");
    }
    return true;
}

namespace {

bool PublishesAirlock(OBJHANDLE vessel) {
    VESSEL *v = sim::Interface(vessel);
    if (!v) return false;
    const unsigned long n = v->AttachmentCount(false);
    for (unsigned long i = 0; i < n; i++) {
        ATTACHMENTHANDLE a = v->GetAttachmentHandle(false, i);
        const char *id = a ? v->GetAttachmentId(a) : nullptr;
        if (id && strcmp(id, ZEMO_AIRLOCK_ID) == 0) return true;
    }
    return false;
}

}  // namespace

ShelterState Run::ShelterOf(OBJHANDLE vessel) {
    const std::vector<std::string> lines = sim::SaveVesselLines(vessel);
    // Read through the vessel's memo: lines that did not change are not read again.
    HostVesselData *rec = sim::Record(vessel);
    ShelterState st = rec ? ShelterStateFromLines(lines, &KeptOf(rec).memo) : ShelterStateFromLines(lines);
    if (crewAddon_ < 0) crewAddon_ = RootFileNoCase(root_, "Modules/Zemo.dll").empty() ? 0 : 1;
    // A shelter with a crew system publishes its airlock (the "ZEmo" point);
    // one that found no free crew airlock record has none.
    const bool crewSystem = crewAddon_ && PublishesAirlock(vessel);
    if (!crewSystem && st.aboard > 0) {
        st.kept = st.aboard;
        st.keptWhy = crewAddon_ ? "no crew system" : "no crew add-on";
        st.aboard = 0;
        st.alive = 0;
        st.crew.clear();
    }
    return st;
}

bool Run::IsShelter(const std::string &className) {
    auto it = shelterClass_.find(className);
    if (it != shelterClass_.end()) return it->second;
    bool s = strcasecmp(ClassModule(root_, className).c_str(), kShelterModule) == 0;
    shelterClass_[className] = s;
    return s;
}

Run::Kept &Run::KeptOf(const HostVesselData *rec) {
    if (rec->serial >= kept_.size()) kept_.resize((size_t)rec->serial + 1);
    return kept_[rec->serial];
}

// A vessel's class never changes: looked up once a vessel.
bool Run::IsShelterVessel(const HostVesselData *rec) {
    Kept &k = KeptOf(rec);
    if (k.shelter < 0) k.shelter = IsShelter(rec->className) ? 1 : 0;
    return k.shelter == 1;
}

std::vector<VesselView> Run::Views() {
    std::vector<VesselView> out;
    for (OBJHANDLE v : sim::Vessels()) {
        HostVesselData *rec = sim::Record(v);
        if (!rec) continue;
        VesselView view;
        view.name = rec->name;
        view.className = rec->className;
        view.serial = rec->serial;
        view.shelter = IsShelterVessel(rec);
        if (view.shelter) view.state = ShelterOf(v);
        view.focus = v == sim::Focus();
        out.push_back(view);
    }
    return out;
}

bool Run::WriteTelemetry(double t) {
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
        row.shelter = IsShelterVessel(rec);
        if (row.shelter) row.state = ShelterOf(v);
        row.id = rec->serial;
        row.hudDrawn = row.shelter && v == sim::HudFrameVessel();
        if (row.hudDrawn) {
            std::vector<std::string> texts;
            for (const sim::HudText &t : sim::HudFrame()) texts.push_back(t.text);
            row.heating = atof(Story::HeatingWarning(texts).c_str());
        }
        std::string line = TelemetryLine(row);
        errno = 0;
        if (fwrite(line.data(), 1, line.size(), telemetry_) != line.size())
            return WriteFailed(telemetryName_, "the telemetry");
    }
    return true;
}

bool Run::ApplyNow(const TimelineEvent &e, std::string &error) {
    if (ApplyTimelineEvent(*this, e)) return true;
    error = error_;
    return false;
}

bool Run::Step(const std::function<void()> &atBoundary) {
    sim::BeginStep();
    const double t = sim::SimTime();
    const double due = t + 1e-9 * (t > 1 ? t : 1);
    hudWanted_ = false;
    const size_t firstEvent = next_;
    while (next_ < events.size() && TimelineEventDue(events[next_].time, t)) {
        if (!ApplyTimelineEvent(*this, events[next_])) {
            sim::EndStep();
            TellStory(true);
            return false;
        }
        next_++;
    }
    if (atBoundary) atBoundary();
    sim::EndStep();
    TellStory(next_ != firstEvent);
    if (hudWanted_) PrintHud();
    const long long second = (long long)std::floor(due);
    if (!hudDir.empty() && second > lastSvg_) {
        if (!WriteFrame(t)) return false;
        lastSvg_ = second;
    }
    if (telemetry_ && second > lastTelemetry_) {
        if (!WriteTelemetry(t)) return false;
        lastTelemetry_ = second;
    }
    if (report && second > lastReport_) {
        report->AddFrame(t, FrameSvg());
        std::vector<VesselView> views = Views();
        if (const VesselView *v = PlottedShelter(views))
            report->AddSample({t, v->state.o2Level, v->state.aboard, v->state.alive});
        lastReport_ = second;
    }
    // The transcript is an output too: a full disk or a closed reader ends the run.
    if (ferror(stdout)) return WriteFailed("standard output", "the transcript");
    return true;
}

void Run::TakeTranscript(bool quiet) {
    quiet_ = quiet;
    sim::SetTranscriptSink([this](const std::string &line) {
        if (held_)
            held_->push_back(line);
        else
            Emit(line);
    });
    sim::SetVesselLineHook([this](bool created, const std::string &name) {
        (created ? created_ : deleted_).push_back(name);
    });
}

void Run::Emit(const std::string &line) {
    linesSinceStory_++;
    if (transcriptListener) transcriptListener(line);
    if (quiet_) return;
    std::string text = line + '\n';
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

StepView Run::View() {
    StepView view;
    view.created.swap(created_);
    view.deleted.swap(deleted_);
    for (OBJHANDLE v : sim::Vessels()) {
        HostVesselData *rec = sim::Record(v);
        if (!rec || !IsShelterVessel(rec)) continue;
        ShelterView s;
        s.vessel = rec->name;
        s.state = ShelterOf(v);
        sim::Telemetry tm = sim::GetTelemetry(v);
        s.groundContact = tm.groundContact;
        s.altitude = tm.altitude;
        s.airspeed = tm.airspeed;
        s.pressure = tm.pressure;
        s.verticalSpeed = KeptOf(rec).vsBefore;
        view.shelters.push_back(s);
    }
    OBJHANDLE h = sim::HudFrameVessel();
    HostVesselData *rec = h ? sim::Record(h) : nullptr;
    if (rec) {
        view.hudVessel = rec->name;
        view.hudShelter = IsShelterVessel(rec);
        for (const sim::HudText &t : sim::HudFrame()) view.hud.push_back(t.text);
    }
    return view;
}

namespace {

// Bytes fed in order, compared with the ones kept from the last time, which
// become this time's: nothing is copied while the two agree.
class SameBytes {
public:
    explicit SameBytes(std::string &kept) : kept_(kept) {}
    void Add(const void *data, size_t n) {
        const char *p = static_cast<const char *>(data);
        if (same_) {
            if (n <= kept_.size() - at_ && memcmp(kept_.data() + at_, p, n) == 0) {
                at_ += n;
                return;
            }
            kept_.resize(at_);
            same_ = false;
        }
        kept_.append(p, n);
    }
    void Add(char c) { Add(&c, 1); }
    // After the last Add: whether the bytes differ from the kept ones.
    bool Changed() {
        if (same_ && at_ != kept_.size()) {
            kept_.resize(at_);
            same_ = false;
        }
        return !same_;
    }

private:
    std::string &kept_;
    size_t at_ = 0;
    bool same_ = true;
};

}  // namespace

bool Run::SignatureChanged() {
    // What a change of a shelter shows at once, cheaply: its mass (a person
    // aboard or gone), its lights (asleep, awake, a wreck) and the HUD drawn;
    // the numbers as their bytes, so that nothing is formatted in every step.
    SameBytes sig(storySignature_);
    // Nothing here calls a module: the world's own list can be walked.
    for (const HostVesselData *rec : sim::VesselRecords()) {
        if (!IsShelterVessel(rec)) continue;
        const double mass = sim::GetTelemetry(U32ToHandle(rec->handle)).mass;
        sig.Add(&rec->serial, sizeof rec->serial);
        sig.Add(&mass, sizeof mass);
        for (const BEACONLIGHTSPEC *b : rec->beacons)
            if (b) sig.Add(BeaconLetter(b->active, b->col ? b->col->x : 0, b->col ? b->col->y : 0, b->col ? b->col->z : 0));
        sig.Add(';');
        // The vertical speed of every step is kept: a crash is judged by the
        // speed the step before the ground was touched.
        Kept &k = KeptOf(rec);
        k.vsBefore = k.vsNow;
        k.vsNow = rec->horizonOverride ? rec->horizonOverrideValue.y : rec->horizonAirspeed.y;
    }
    HostVesselData *hud = sim::HudFrameVessel() ? sim::Record(sim::HudFrameVessel()) : nullptr;
    const uint32_t hudSerial = hud ? hud->serial : 0u;
    sig.Add(&hudSerial, sizeof hudSerial);
    for (const sim::HudText &t : sim::HudFrame()) {
        sig.Add(t.text.data(), t.text.size());
        sig.Add('\n');
    }
    return sig.Changed();
}

void Run::TellStory(bool force) {
    // Reading a shelter's saved lines is the dearest look at it: it is taken
    // when the world shows a change (a transcript line, an event, the HUD, a
    // shelter's mass or lights) and at the first step of every simulated
    // second, where the slow changes (the oxygen) are seen.
    const double t = sim::SimTime();
    const long long second = (long long)std::floor(t + 1e-9 * (t > 1 ? t : 1));
    const bool changed = SignatureChanged();
    const bool due = force || linesSinceStory_ > 0 || second > storySecond_ || changed;
    if (!due) return;
    storySecond_ = second;
    for (const StoryLine &l : story_.Observe(View())) sim::Transcript(l.kind.c_str(), l.rest);
    linesSinceStory_ = 0;
}

void Run::Begin() { TellStory(true); }

std::vector<std::string> Run::DroppedCrewLines(const std::string &file) {
    // A line the shelter's reader refused (a name with a control character in
    // it, more people than seats) is gone from the lines it saves.
    std::vector<std::string> out;
    const std::vector<sim::NotedLine> &noted = sim::NotedLines();
    for (size_t i = 0; i < noted.size();) {
        size_t end = i;
        while (end < noted.size() && noted[end].vessel == noted[i].vessel) end++;
        const OBJHANDLE v = U32ToHandle(noted[i].vessel);
        HostVesselData *rec = sim::Record(v);
        if (rec && IsShelterVessel(rec)) {
            std::vector<std::string> kept;
            for (const std::string &l : sim::SaveVesselLines(v))
                if (IsExactCrewLine(l.c_str())) kept.push_back(l);
            size_t read = 0;
            for (size_t k = i; k < end; ++k) read += IsExactCrewLine(noted[k].text.c_str()) ? 1 : 0;
            for (size_t k = i; k < end && kept.size() < read; ++k) {
                if (!IsExactCrewLine(noted[k].text.c_str())) continue;
                auto same = std::find(kept.begin(), kept.end(), noted[k].text);
                if (same != kept.end()) {
                    kept.erase(same);
                    read--;
                    continue;
                }
                out.push_back(file + ":" + std::to_string(noted[k].lineNo) + ": " + rec->name + ": the crew line '" +
                              noted[k].text + "' was not taken by the shelter; that person is not aboard");
            }
        }
        i = end;
    }
    return out;
}

int Run::Finish(int status) {
    if (status == EXIT_DONE && !savePath.empty()) {
        const bool saved = sim::SaveScenario(savePath, saveLabel);
        SaySaveWarnings();
        if (!saved) {
            error_ = opt_.save + ": cannot save: " + sim::LastError();
            status = EXIT_EVENT_FAILED;
        }
    }
    // The story's end, also of a run stopped by an event: the transcript's last lines.
    TellStory(true);
    for (const StoryLine &l : story_.Summary()) sim::Transcript(l.kind.c_str(), l.rest);
    if (telemetry_ && telemetry_ != stdout) {
        errno = 0;
        bool ok = fflush(telemetry_) == 0;
        ok = fclose(telemetry_) == 0 && ok;
        if (!ok && status == EXIT_DONE) {
            WriteFailed(telemetryName_, "the telemetry");
            status = EXIT_EVENT_FAILED;
        }
    }
    telemetry_ = nullptr;
    errno = 0;
    if ((fflush(stdout) != 0 || ferror(stdout)) && status == EXIT_DONE) {
        WriteFailed("standard output", "the transcript");
        status = EXIT_EVENT_FAILED;
    }
    if (status != EXIT_DONE) SayLine(error_);
    return status;
}

int Run::Play() {
    const auto wallStart = std::chrono::steady_clock::now();
    ProgressLine progress = opt_.progressInterval < 0 ? ProgressLine()
                                                      : ProgressLine(opt_.progressInterval, opt_.progressInterval);
    int status = EXIT_DONE;
    // On a terminal the progress line is one line, rewritten; in a file or a
    // pipe, one line a report.
    const bool inPlace = isatty(fileno(stderr)) != 0;
    size_t width = 0;
    bool pending = false;
    const double endSlack = 1e-9 * (opt_.until > 1 ? opt_.until : 1);
    while (sim::SimTime() < opt_.until - endSlack) {
        if (!Step()) {
            status = EXIT_EVENT_FAILED;
            break;
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (progress.Due(wall)) {
            fflush(stdout);
            std::string text = ProgressLine::Text(sim::SimTime(), wall, opt_.until);
            if (inPlace) {
                // Rewritten in place: blanks cover what a longer line left.
                size_t shown = text.size();
                if (text.size() < width) text += std::string(width - text.size(), ' ');
                width = shown;
                fprintf(stderr, "\r%s", text.c_str());
                fflush(stderr);
                pending = true;
            } else {
                fprintf(stderr, "%s\n", text.c_str());
            }
        }
    }
    if (pending) fputc('\n', stderr);
    return Finish(status);
}
