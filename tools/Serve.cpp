#include "tools/Serve.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "sim/World.h"
#include "sim/Cp1252.h"
#include "tools/LiveScene.h"
#include "tools/LiveServer.h"
#include "tools/LiveSession.h"
#include "tools/StderrLine.h"
#include "tools/PageCommand.h"
#include "tools/RootFiles.h"
#include "tools/Run.h"
#include "tools/Utf8Path.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::atomic<bool> g_interrupted(false);

extern "C" void OnInterrupt(int) { g_interrupted = true; }

// A world that cannot keep up with the wall clock goes on from now instead
// of catching up in a burst.
const std::chrono::milliseconds kMostBehind(250);

int Bad(const std::string &what) {
    SayLine(what);
    return EXIT_BAD_INPUT;
}

// The vessel classes of the root a page may create: the class files at the
// top of Config/ that name a module.
std::set<std::string> RootClasses(const std::string &root) {
    std::set<std::string> out;
    std::error_code ec;
    std::string config = RootFileNoCase(root, "Config");
    if (config.empty()) return out;
    for (fs::directory_iterator it(config, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".cfg") continue;
        std::string cls = it->path().stem().string();
        if (!ClassModule(root, cls).empty()) out.insert(cls);
    }
    return out;
}

std::string ShelterStateWord(const ShelterState &s) {
    if (s.destroyed) return "destroyed";
    if (s.cryoActive) return "asleep";
    if (s.inflateLevel < 1) {
        char buf[40];
        snprintf(buf, sizeof buf, "inflating %.0f%%", (s.inflateLevel > 0 ? s.inflateLevel : 0) * 100);
        return buf;
    }
    return "inflated";
}

const HostVesselData *RecordBySerial(uint32_t serial) {
    for (const HostVesselData *r : sim::VesselRecords())
        if (r->serial == serial) return r;
    return nullptr;
}

// The world after a step as the page draws it.
// classMeshes: the class files' "MeshName"s, read once a class (root's
// Config/), by class name as the world holds it.
std::string WorldJson(const std::vector<VesselView> &views, const KobaSimOptions &opt,
                      const PageCommandRules &rules, long applied, const std::string &root,
                      std::map<std::string, std::string> &classMeshes) {
    json j;
    j["classes"] = rules.classes;
    j["t"] = sim::SimTime();
    j["accel"] = oapiGetTimeAcceleration();
    j["dt"] = opt.dt;
    j["applied"] = applied;
    OBJHANDLE focus = sim::Focus();
    HostVesselData *rec = focus ? sim::Record(focus) : nullptr;
    j["focus"] = rec ? Cp1252ToUtf8(rec->name) : std::string();
    // The HUD's texts as drawn, for the page to lay out over its view.
    json texts = json::array();
    for (const sim::HudText &t : sim::HudFrame()) {
        texts.push_back({t.x, t.y, HudAlignName(t.align), HudColor(t.color),
                         t.bkMode == OPAQUE ? json(HudColor(t.bkColor)) : json(), Cp1252ToUtf8(t.text)});
    }
    j["hudFrame"] = {{"w", opt.hudWidth}, {"h", opt.hudHeight}, {"texts", texts}};
    if (sim::InputBoxOpen()) {
        HostVesselData *box = sim::Record(sim::InputBoxVessel());
        j["inputbox"] = {{"title", Cp1252ToUtf8(sim::InputBoxTitle())},
                         {"vessel", box ? Cp1252ToUtf8(box->name) : std::string()}};
    } else {
        j["inputbox"] = nullptr;
    }
    // The scene follows the plotted shelter, else the focus vessel.
    const HostVesselData *centre = nullptr;
    if (const VesselView *c = PlottedShelter(views)) centre = RecordBySerial(c->serial);
    if (!centre) centre = rec;
    j["scene"] = centre ? SceneFrame(*centre) : json();
    json vessels = json::array();
    for (const VesselView &v : views) {
        json o = {{"name", Cp1252ToUtf8(v.name)}, {"class", Cp1252ToUtf8(v.className)}, {"focus", v.focus},
                  {"shelter", v.shelter}, {"id", v.serial}};
        if (v.shelter && v.state.known) {
            o["state"] = ShelterStateWord(v.state);
            o["oxygen"] = v.state.o2Level;
            o["aboard"] = v.state.aboard;
            o["alive"] = v.state.alive;
            o["inflation"] = v.state.inflateLevel;
            o["cryogenic"] = v.state.cryoActive != 0;
            o["destroyed"] = v.state.destroyed != 0;
            json crew = json::array();
            for (const CrewRecord &c : v.state.crew) {
                std::string name = c.name;
                for (char &ch : name)
                    if (ch == '_') ch = ' ';  // saved with '_' for blanks
                crew.push_back({{"name", Cp1252ToUtf8(name)}, {"alive", c.alive()}});
            }
            o["crew"] = crew;
        }
        if (centre)
            if (const HostVesselData *vr = RecordBySerial(v.serial)) {
                auto mesh = classMeshes.find(v.className);
                if (mesh == classMeshes.end())
                    mesh = classMeshes.emplace(v.className, Cp1252ToUtf8(ClassValue(root, v.className, "MeshName"))).first;
                o["scene"] = SceneVessel(*vr, *centre, mesh->second);
            }
        vessels.push_back(o);
    }
    j["vessels"] = vessels;
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The session's timeline. Every write is checked: one that fails (a full
// disk) ends the session with its line, as a failed write ends a run.
class Recording {
public:
    // A new file (an existing one only with force, which removes it first:
    // nothing is written through a link).
    bool Open(const std::string &path, const std::string &shown, const KobaSimOptions &opt,
              const std::string &timeline) {
        shown_ = shown;
        std::error_code ec;
        if (opt.force && fs::is_symlink(PathOf(path), ec)) fs::remove(PathOf(path), ec);
        if (opt.force && fs::is_regular_file(PathOf(path), ec)) fs::remove(PathOf(path), ec);
        errno = 0;
        f_ = CreateNewUtf8(path);
        if (!f_) return Failed();
        Put("# A live session of koba-sim serve: " + opt.scenario + ", --dt " + TimelineTimeText(opt.dt) + ", --seed " +
            std::to_string(opt.seed) + ", --hud-size " + std::to_string(opt.hudWidth) + "x" +
            std::to_string(opt.hudHeight) + ".\n");
        if (!timeline.empty()) Put("# Its timeline " + timeline + " played, the page's actions joined it.\n");
        Put("# Each action at the simulated time of the step it was applied in.\n");
        return error_.empty();
    }
    bool Event(double time, const std::string &line) { return Put(TimelineStepTimeText(time) + " " + line + "\n"); }
    // The line that plays the session back.
    bool Close(const KobaSimOptions &opt, const std::string &path, double end) {
        if (!f_) return error_.empty();
        const std::string until = TimelineStepTimeText(end);
        std::string tail = "# The session ended at " + until + " s: koba-sim run \"" + opt.scenario +
                           "\" --timeline \"" + path + "\" --until " + until + " --dt " +
                           TimelineTimeText(opt.dt) + " --seed " + std::to_string(opt.seed);
        if (opt.hudWidth != 1024 || opt.hudHeight != 768)
            tail += " --hud-size " + std::to_string(opt.hudWidth) + "x" + std::to_string(opt.hudHeight);
        if (!opt.root.empty()) tail += " --root \"" + opt.root + "\"";
        if (opt.plainUnknown) tail += " --plain-unknown";
        Put(tail + "\n");
        errno = 0;
        const bool closed = fclose(f_) == 0;
        f_ = nullptr;
        if (!closed) Failed();
        return error_.empty();
    }
    // "" while every write went through, else the line that says which failed.
    const std::string &Error() const { return error_; }

private:
    bool Put(const std::string &text) {
        if (!f_ || !error_.empty()) return false;
        errno = 0;
        // Flushed at once: a session killed hard keeps what it had.
        if (fwrite(text.data(), 1, text.size(), f_) != text.size() || fflush(f_) != 0) return Failed();
        return true;
    }
    bool Failed() {
        if (error_.empty())
            error_ = shown_ + ": cannot write the recording: " + (errno ? strerror(errno) : "the write failed");
        return false;
    }
    FILE *f_ = nullptr;
    std::string shown_, error_;
};

// A run's reason ("page:12: no vessel named 'X' (at 4.05 s)") as the page
// shows it beside the control: the reason alone.
std::string PlayerWords(const std::string &error) {
    std::string out = error;
    const size_t colon = out.find(": ");
    if (out.compare(0, 5, "page:") == 0 && colon != std::string::npos) out.erase(0, colon + 2);
    const size_t at = out.rfind(" (at ");
    if (at != std::string::npos && !out.empty() && out.back() == ')') out.erase(at);
    // The run's words for a port, the player's for a vessel.
    const std::string port = "port 0 of ", free = " is not docked";
    if (out.compare(0, port.size(), port) == 0 && out.size() > port.size() + free.size() &&
        out.compare(out.size() - free.size(), free.size(), free) == 0)
        out = out.substr(port.size(), out.size() - port.size() - free.size()) + " has no docked vessel";
    return out;
}

}  // namespace

void CatchServeSignals() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

int ServeScenario(const KobaSimOptions &opt, const ServePaths &paths) {
    PageCommandRules rules;
    rules.classes = RootClasses(paths.root);
    rules.saveFolder = paths.out;
    // A page's save never replaces what the session reads or records.
    rules.kept.push_back({paths.scenario, "the scenario played"});
    if (!paths.record.empty()) rules.kept.push_back({paths.record, "the recording (--record)"});
    LiveSession session;
    LiveServer server(session, rules);
    server.ServeMeshesFrom(paths.root);
    std::string err;
    if (!server.Bind(opt.listen, opt.port, err)) return Bad("--listen/--port: " + err);
    Recording recording;
    if (!paths.record.empty() && !recording.Open(paths.record, opt.record, opt, paths.timelineName)) return Bad(recording.Error());

    // The transcript goes to standard output, as a run prints it, and to the page.
    Run run(opt, "page", paths.root);
    run.TakeTranscript(false);
    run.transcriptListener = [&session](const std::string &line) { session.AddStoryLine(line); };
    if (!sim::LoadCheckedScenario()) {
        fflush(stdout);
        SayLine(sim::LastError());
        return EXIT_EVENT_FAILED;
    }
    fflush(stdout);
    for (const std::string &w : sim::LoadWarnings()) SayLine("warning: " + w);
    for (const std::string &w : run.DroppedCrewLines(paths.scenario)) SayLine("warning: " + w);
    run.Begin();

    server.Start();
    const std::string shown = opt.listen.find(':') != std::string::npos ? "[" + opt.listen + "]" : opt.listen;
    SayLine("playing " + opt.scenario + " live at http://" + shown + ":" + std::to_string(server.Port()) + "/ (Ctrl-C ends)");
    if (opt.listen.compare(0, 4, "127.") != 0 && opt.listen != "::1" && opt.listen != "localhost")
        SayLine("note: listening on " + opt.listen + ": whoever reaches this machine there can play the session");
    fflush(stderr);

    using Clock = std::chrono::steady_clock;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(opt.dt));
    long applied = 0;
    std::map<std::string, std::string> classMeshes;
    session.Publish(WorldJson(run.Views(), opt, rules, applied, paths.root, classMeshes));
    // A page opened a while after the start has missed nothing: the clock
    // waits for the first one.
    if (!opt.startNow) {
        SayLine("the clock starts when the first page connects (--start-now starts it at once)");
        fflush(stderr);
        while (!g_interrupted && !session.EverJoined()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    size_t nextEvent = 0;  // the first timeline event not yet due
    auto next = Clock::now();
    bool wasPaused = false;
    int status = EXIT_DONE;
    for (;;) {
        const bool stopping = g_interrupted;
        // Ctrl-C: the commands asked for still get their step (a save completes).
        if (stopping && !session.HasQueued()) break;
        const bool paused = session.Paused() && !stopping;
        if (paused) {
            wasPaused = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const auto now = Clock::now();
        if (wasPaused || now - next > kMostBehind) next = now;
        wasPaused = false;
        if (now < next) {
            // Short sleeps: Ctrl-C is seen at once.
            std::this_thread::sleep_for(std::min<Clock::duration>(next - now, std::chrono::milliseconds(20)));
            continue;
        }
        next += step;
        const bool stepped = run.Step([&] {
            // A step that began as the page paused applies nothing more.
            if (session.Paused() && !g_interrupted) return;
            const double t = sim::SimTime();
            // The timeline's events first, as a run applies them; one the
            // page's commands made impossible is told and left out, the
            // session goes on. Its end is only run's default length.
            while (nextEvent < paths.events.size() && TimelineEventDue(paths.events[nextEvent].time, t)) {
                const TimelineEvent &e = paths.events[nextEvent++];
                if (e.command == TimelineCommand::End) continue;
                std::string error;
                if (run.ApplyNow(e, error)) {
                    if (!paths.record.empty()) recording.Event(t, e.source);
                } else {
                    const std::string why = paths.timelineName + ":" + std::to_string(e.line) + ": " + PlayerWords(error);
                    SayLine(why + "; left out, the session goes on");
                    session.Refused(why);
                }
            }
            for (LiveSession::Queued &q : session.TakeQueued()) {
                TimelineEvent e = q.command.event;
                e.time = sim::SimTime();
                e.line = (int)q.id;
                LiveSession::Result r;
                r.id = q.id;
                r.time = e.time;
                r.ok = run.ApplyNow(e, r.error);
                if (r.ok && !paths.record.empty()) recording.Event(e.time, q.command.line);
                if (!r.ok) r.error = PlayerWords(r.error);
                applied = q.id;
                session.PostResult(r);
            }
        });
        if (!stepped) {
            status = EXIT_EVENT_FAILED;  // the transcript could not be written
            break;
        }
        if (!recording.Error().empty()) {
            status = EXIT_EVENT_FAILED;
            break;
        }
        std::vector<VesselView> views = run.Views();
        if (const VesselView *v = PlottedShelter(views))
            session.AddSample({sim::SimTime(), v->state.o2Level, v->state.aboard, v->state.alive});
        session.Publish(WorldJson(views, opt, rules, applied, paths.root, classMeshes));
    }
    const double end = sim::SimTime();
    server.Stop();
    const bool recorded = paths.record.empty() || recording.Close(opt, paths.record, end);
    fflush(stdout);
    char ended[64];
    snprintf(ended, sizeof ended, "the session ended at %.2f s", end);
    SayLine(ended + (paths.record.empty() || !recorded ? std::string() : "; recorded in " + paths.record));
    if (!recorded) {
        SayLine(recording.Error());
        if (status == EXIT_DONE) status = EXIT_EVENT_FAILED;
    }
    return run.Finish(status);
}
