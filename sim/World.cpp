// The world: vessels and their life cycle, time, focus, input, transcript,
// debug line and HUD frame.
#include "sim/WorldState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/Platform.h"

namespace sim {

namespace {

std::function<void(const std::string &)> g_sink;
FILE *g_transcriptFile = nullptr;
// While set, Transcript collects its finished lines in g_held instead of writing them.
bool g_hold = false;
std::vector<std::string> g_held;

// A sink takes precedence over the file, and stdout serves when neither is set. The sink gets the
// line without a newline. The flush after each line keeps what was written even if the process
// ends abruptly.
void WriteLine(const std::string &line) {
    if (g_sink) {
        g_sink(line);
        return;
    }
    FILE *f = g_transcriptFile ? g_transcriptFile : stdout;
    fwrite(line.data(), 1, line.size(), f);
    fputc('\n', f);
    fflush(f);
}

// Escapes only quotes and backslashes, so a"b comes out as "a\"b". A line break in the text passes
// through and would split the transcript line.
std::string Quote(const std::string &s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// The pointer leads into the record's own string, so it must be copied before anything can delete
// or rename the vessel. The callers here build a std::string from it at once.
const char *NameOr(uint32_t handle) {
    HostVesselData *v = RecordOf(U32ToHandle(handle));
    return v ? v->name.c_str() : "-";
}

// Adds a fixed odd constant to the state and scrambles the sum, so the sequence depends on the
// seed alone and a seed of 0 works like any other.
uint64_t SplitMix(uint64_t &state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

// The start date comes from the environment's MJD entry, the last readable one if there are
// several, else the default. Simulated seconds are added as days: a simt of 43200 adds 0.5.
double MjdNow() {
    WorldState &w = W();
    double mjd0 = 51544.5;
    for (auto &kv : w.environment) {
        if (kv.first == "MJD") {
            char *end = nullptr;
            double d = strtod(kv.second.c_str(), &end);
            // strtod leaves end at the start of the text when it finds no number, and the entry is
            // then ignored.
            if (end != kv.second.c_str()) mjd0 = d;
        }
    }
    return mjd0 + w.simt / 86400.0;
}

// Increments first, so the first id is 0x01000001. The counter lives outside WorldState and goes
// on through ResetWorld, so a later world does not repeat an earlier one's ids.
uint32_t NextObjectId() {
    static uint32_t next = 0x01000000;
    return ++next;
}

WorldState *g_world = nullptr;

// Allocates once. ResetWorld assigns a fresh state into this same object instead of replacing it,
// so references to the world stay valid across a reset.
WorldState &NewWorld() {
    if (!g_world) g_world = new WorldState();
    return *g_world;
}

// Kept outside WorldState so that registrations survive ResetWorld. As a local static the list is
// built on first use, which makes it usable from another file's static initialiser.
std::vector<ClassInfo> &RegisteredClasses() {
    static std::vector<ClassInfo> classes;
    return classes;
}

// Held through unique_ptr, so an entry's address does not change when the vector grows.
std::vector<std::unique_ptr<ModuleEntry>> &Modules() {
    static std::vector<std::unique_ptr<ModuleEntry>> modules;
    return modules;
}

// ---- Transcript ----------------------------------------------------------------

void SetTranscriptSink(std::function<void(const std::string &line)> sink) { g_sink = std::move(sink); }
void SetTranscriptFile(FILE *file) { g_transcriptFile = file; }

// The line is stamped when the call is made, not when it is written, so held lines keep their
// time. With stampTime 12.5 it begins "[     12.50] ".
void Transcript(const char *kind, const std::string &rest) {
    char stamp[40];
    snprintf(stamp, sizeof stamp, "[%10.2f] ", W().stampTime);
    std::string line = stamp;
    line += kind;
    if (!rest.empty()) {
        line += ' ';
        line += rest;
    }
    if (g_hold)
        g_held.push_back(line);
    else
        WriteLine(line);
}

// Ending the hold writes nothing: the lines stay in g_held until the caller takes or clears them,
// as AnswerInputBox and ResetWorld do.
void HoldTranscript(bool hold) { g_hold = hold; }

// ---- Callbacks and deletion --------------------------------------------------

CallbackScope::CallbackScope(HostVesselData *v) {
    WorldState &w = W();
    ++w.callbackDepth;
    // A null record pushes 0, so the pop in the destructor stays balanced and an input box opened
    // meanwhile belongs to no vessel.
    w.currentVessel.push_back(v ? v->handle : 0);
}

CallbackScope::~CallbackScope() {
    WorldState &w = W();
    w.currentVessel.pop_back();
    // The depth reaches 0 only when the outermost callback has returned. Freeing sooner could
    // destroy an object whose method is still on the stack.
    if (--w.callbackDepth == 0) FlushPendingDeletes();
}

void FlushPendingDeletes() {
    WorldState &w = W();
    // Tested afresh each time round, since an exit function can append to the queue. The front is
    // taken out before its exit runs, so a nested deletion cannot disturb it.
    while (!w.pendingFree.empty()) {
        HostVesselData *v = w.pendingFree.front();
        w.pendingFree.erase(w.pendingFree.begin());
        ++w.callbackDepth;  // an ovcExit that deletes others defers them to this loop
        w.currentVessel.push_back(v->handle);
        // Null when the module deleted its vessel during init. CreateVesselRecord then calls the
        // exit function itself.
        if (v->iface) {
            if (v->exitFn)
                v->exitFn(v->iface);
            else
                delete v->iface;
        }
        w.currentVessel.pop_back();
        --w.callbackDepth;
        // Cleared before the delete so that the table never holds a pointer to freed memory.
        if (v->serial < w.bySerial.size()) w.bySerial[v->serial] = nullptr;
        delete v;
    }
}

// Walks the vessels in creation order and compares exactly, case included, so the oldest of
// several with the same name is found.
HostVesselData *RecordByName(const std::string &name) {
    for (HostVesselData *v : W().vessels)
        if (v->name == name) return v;
    return nullptr;
}

bool DeleteVesselRecord(HostVesselData *v, uint32_t alternativeFocus) {
    WorldState &w = W();
    if (!v || !v->alive) return false;
    // From here on a repeated call for this vessel returns false, which keeps it from being queued
    // twice by the callbacks below.
    v->alive = false;
    w.vessels.erase(std::find(w.vessels.begin(), w.vessels.end(), v));
    Transcript("delete", v->name);
    // Free the ports of its mates, who see the undocking.
    for (size_t i = 0; i < v->docks.size(); ++i) {
        sim::DockRecord &d = v->docks[i];
        if (!d.mate) continue;
        HostVesselData *m = RecordOf(U32ToHandle(d.mate));
        d.mate = 0;
        if (m && d.matePort >= 0 && (size_t)d.matePort < m->docks.size()) {
            // Both ends of the link are cleared before the mate is told, so its handler already
            // finds the port free.
            m->docks[d.matePort].mate = 0;
            if (m->followOf == v->handle) m->followOf = 0;
            if (m->iface2) {
                CallbackScope scope(m);
                m->iface2->clbkDockEvent(d.matePort, nullptr);
            }
        }
    }
    // Reaches followers that the loop over the docks did not, for instance a vessel that follows
    // this one without sharing a port with it.
    for (HostVesselData *o : w.vessels)
        if (o->followOf == v->handle) o->followOf = 0;
    if (w.inputBox.open && w.inputBox.vessel == v->handle) w.inputBox.open = false;
    if (w.focus == v->handle) {
        // The focus goes to the alternative given, else to the first vessel.
        w.focus = 0;
        HostVesselData *alt = RecordOf(U32ToHandle(alternativeFocus));
        // The deleted vessel has already left the list, so the front is always another one. With
        // none left the focus stays 0 and no focus line is written.
        if (!alt && !w.vessels.empty()) alt = w.vessels.front();
        if (alt) {
            w.focus = alt->handle;
            Transcript("focus", alt->name);
        }
    }
    // Queued only after the last use of v above, because closing a callback scope in the loop may
    // flush the queue.
    w.pendingFree.push_back(v);
    if (w.callbackDepth == 0) FlushPendingDeletes();
    return true;
}

// The record exists before the module's object, and every callback can end the vessel. So v must
// not be used after a CallbackScope closes until RecordOf has confirmed it.
HostVesselData *CreateVesselRecord(const std::string &name, const std::string &className,
                                   const VESSELSTATUS2 *status, const std::vector<std::string> *lines,
                                   bool postCreate, bool asPlainIfUnknown) {
    WorldState &w = W();
    if (name.empty()) {
        w.lastError = "cannot create a vessel without a name";
        return nullptr;
    }
    // Names need not be unique (the shelter's two covers share one); a lookup
    // by name finds the first in creation order.
    ClassInfo info;
    std::string err;
    if (!ResolveClass(className, &info, &err)) {
        if (!asPlainIfUnknown) {
            w.lastError = err;
            return nullptr;
        }
        // An unknown class becomes a plain vessel with a nominal mass and size, so a caller that
        // asks for this can keep a vessel whose module is absent.
        info = ClassInfo();
        info.name = className;
        info.plain = true;
        info.mass = 1000;
        info.size = 1;
    }
    HostVesselData *v = new HostVesselData();
    v->serial = w.nextSerial++;
    v->handle = 0x10000 + v->serial;
    v->name = name;
    v->className = className;
    v->flightModel = w.options.flightModel;
    v->world = &w;
    // The serial is the index itself here, so the table grows to serial + 1 and the slots in
    // between are null.
    if (w.bySerial.size() <= v->serial) w.bySerial.resize(v->serial + 1, nullptr);
    w.bySerial[v->serial] = v;
    w.vessels.push_back(v);
    // Gives the vessel a defined position and attitude for the module's init, which runs before
    // the caller's status is applied.
    PlaceLanded(v, 0, 0, 0);

    // A module may delete the vessel from any of its callbacks: it is looked
    // up again after each.
    const uint32_t handle = v->handle;
    OBJHANDLE h = HandleOf(v);
    if (info.plain) {
        VESSEL2 *p = new VESSEL2(h, w.options.flightModel);
        v->iface = p;
        v->iface2 = p;
        v->exitFn = nullptr;
        v->size = info.size;
        v->emptyMass = info.mass;
    } else {
        VESSEL *iface = nullptr;
        {
            CallbackScope scope(v);
            iface = info.init(h, w.options.flightModel);
        }
        if (!RecordOf(h)) {
            // The record never received this object, so flushing it cannot release the object.
            // Without this call it would leak.
            if (iface && info.exit) info.exit(iface);
            w.lastError = "the module of class " + className + " deleted its vessel while creating it";
            return nullptr;
        }
        if (!iface) {
            v->alive = false;
            w.vessels.pop_back();
            w.bySerial[v->serial] = nullptr;
            delete v;
            w.lastError = "the module of class " + className + " created no vessel";
            return nullptr;
        }
        v->iface = iface;
        // Null for an object that is only a VESSEL. Such a vessel skips the class caps, scenario
        // lines and post-creation calls below.
        v->iface2 = dynamic_cast<VESSEL2 *>(iface);
        v->exitFn = info.exit;
    }
    // Written after init has returned, so any transcript line the init causes comes before the
    // vessel's own create line.
    Transcript("create", name + " " + className);

    if (v->iface2) {
        ScenarioStream cfg;
        cfg.lines = info.cfgLines;
        CallbackScope scope(v);
        v->iface2->clbkSetClassCaps(reinterpret_cast<FILEHANDLE>(&cfg));
    }
    // Closing the scope may have freed the record, so v is fetched again by handle, never by the
    // old pointer.
    if (!(v = RecordOf(U32ToHandle(handle)))) return nullptr;
    // Applied after clbkSetClassCaps, so the state the caller asked for wins over one set there.
    if (status) ApplyStatus2(v, *status);
    if (lines && !lines->empty() && v->iface2) {
        ScenarioStream scn;
        scn.lines = *lines;
        VESSELSTATUS2 vs;
        memset(&vs, 0, sizeof vs);
        vs.version = 2;
        // The module starts from the vessel's present status, so what its lines do not mention
        // keeps its value when the status is applied again.
        FillStatus2(v, &vs);
        // Cleared so that after the callback the flags speak only of lines read in this load.
        v->pendingAlt = false;
        v->pendingRpos = false;
        v->pendingArot = false;
        {
            CallbackScope scope(v);
            v->iface2->clbkLoadStateEx(reinterpret_cast<FILEHANDLE>(&scn), &vs);
        }
        if (!(v = RecordOf(U32ToHandle(handle)))) return nullptr;
        // An altitude counts only for a flying vessel whose lines gave no position; an explicit
        // position wins. At latitude 90 degrees the result is (0, R, 0), so the y axis runs
        // through the poles.
        if (vs.status == 0 && v->pendingAlt && !v->pendingRpos) {
            double R = BodyRadius() + v->pendingAltValue;
            double cl = cos(vs.surf_lat);
            vs.rpos = _V(R * cl * cos(vs.surf_lng), R * sin(vs.surf_lat), R * cl * sin(vs.surf_lng));
            if (!v->pendingArot) {
                // Upright over the point, facing the heading.
                HostVesselData upright;
                PlaceLanded(&upright, vs.surf_lng, vs.surf_lat, vs.surf_hdg);
                vs.arot = MatrixToEuler(upright.rot);
            }
        }
        ApplyStatus2(v, vs);
    }
    if (postCreate && v->iface2) {
        CallbackScope scope(v);
        v->iface2->clbkPostCreation();
    }
    return RecordOf(U32ToHandle(handle));
}

// Pairs the ports a vessel's DOCKINFO lines named, when the mates exist.
void ResolveDockInfo(HostVesselData *v) {
    std::vector<std::pair<int, std::string>> pending;
    // Taken out of the record first, so every line gets one attempt. A mate that does not exist
    // yet is not tried again later.
    pending.swap(v->pendingDockInfo);
    for (auto &p : pending) {
        size_t comma = p.second.find(',');
        // The comma must follow one to four characters. A missing, leading or later one drops the
        // line.
        if (comma == std::string::npos || comma == 0 || comma > 4) continue;
        std::string digits = p.second.substr(0, comma);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        int matePort = atoi(digits.c_str());
        HostVesselData *m = RecordByName(p.second.substr(comma + 1));
        if (!m || m == v || p.first < 0 || matePort < 0) continue;
        // Both ports must exist before either is indexed, since the numbers come from scenario
        // text.
        if ((size_t)p.first >= v->docks.size() || (size_t)matePort >= m->docks.size()) continue;
        if (v->docks[p.first].mate == m->handle) continue;  // the mate's line came first
        DockPortsQuiet(v, p.first, m, matePort);
    }
}

// ---- The world API -----------------------------------------------------------

bool ResetWorld(const WorldOptions &options) {
    WorldState &w = W();
    // Vessels leave in creation order, each with its ovcExit; the old world's
    // end is not part of the new world's transcript.
    bool wasHolding = g_hold;
    // The lines of the deletions below are held and then thrown away with g_held, while the
    // caller's own hold setting is put back.
    g_hold = true;
    while (!w.vessels.empty()) DeleteVesselRecord(w.vessels.front(), 0);
    FlushPendingDeletes();
    g_hold = wasHolding;
    g_held.clear();
    // Released before the state is overwritten, which would lose the only pointer to it kept here.
    if (w.canvas) platform::ReleaseCanvas(w.canvas);
    uint32_t nextSerial = w.nextSerial;  // handles are never reused within the process
    *g_world = WorldState();
    w.nextSerial = nextSerial;
    w.options = options;
    // One null slot for each serial used so far. After serials 0 to 4 the table has five, so an
    // old handle finds nothing and the next vessel takes slot 5.
    w.bySerial.assign(nextSerial, nullptr);
    // Written as a negation so that NaN fails too. The world still gets a usable step length
    // although the call reports failure.
    if (!(options.dt > 0) || !std::isfinite(options.dt)) {
        w.lastError = "the step length must be a positive number of seconds";
        w.options.dt = 0.05;
        return false;
    }
    if (KOBA_STRICMP(options.body.c_str(), "Moon") != 0 && KOBA_STRICMP(options.body.c_str(), "Earth") != 0) {
        w.lastError = "unknown reference body " + options.body + " (expected Moon or Earth)";
        w.options.body = "Moon";
        return false;
    }
    // The comparison ignores case, so "earth" is accepted and stored in one fixed spelling.
    w.options.body = KOBA_STRICMP(options.body.c_str(), "Earth") == 0 ? "Earth" : "Moon";
    w.rngState = options.seed;
    // Must come before the plugin is looked for, because its path is relative to the root folder.
    if (!options.root.empty() && !platform::ChangeDirectory(options.root)) {
        w.lastError = "cannot enter the root folder " + options.root;
        return false;
    }
    w.canvas = platform::CreateCanvas(options.hudWidth, options.hudHeight);
    if (options.loadPlugins) {
        std::string real;
        // A plugin that is not there is no error. One that is found but does not load fails the
        // reset.
        if (platform::ResolvePath("Modules\\Plugin\\Sonex.dll", false, &real)) {
            std::string loadErr;
            if (!LoadModuleByPath("Modules\\Plugin\\Sonex.dll", &loadErr)) {
                w.lastError = loadErr;
                return false;
            }
        }
    }
    return true;
}

const WorldOptions &Options() { return W().options; }
const std::string &LastError() { return W().lastError; }

// The prefix keeps module names apart from class names in the shared list. Registering a name
// again, matched exactly, swaps its functions in place.
void RegisterModule(const std::string &moduleName, VesselInitFunc init, VesselExitFunc exit) {
    for (ClassInfo &c : RegisteredClasses()) {
        if (c.name == "module:" + moduleName) {
            c.init = init;
            c.exit = exit;
            return;
        }
    }
    ClassInfo c;
    c.name = "module:" + moduleName;
    c.init = init;
    c.exit = exit;
    RegisteredClasses().push_back(c);
}

void RegisterClass(const std::string &className, const std::string &moduleName) {
    ClassInfo c;
    c.name = "class:" + className;
    // The class refers to its module by name only, and nothing here checks that the module is
    // registered.
    c.cfgLines.push_back("Module = " + moduleName);
    for (ClassInfo &o : RegisteredClasses()) {
        if (KOBA_STRICMP(o.name.c_str(), c.name.c_str()) == 0) {
            o = c;
            return;
        }
    }
    RegisteredClasses().push_back(c);
}

// Shares the "class:" prefix with RegisterClass, so either call replaces the other's entry of the
// same name, ignoring case.
void RegisterPlainClass(const std::string &className, double mass, double size) {
    ClassInfo c;
    c.name = "class:" + className;
    c.plain = true;
    c.mass = mass;
    c.size = size;
    for (ClassInfo &o : RegisteredClasses()) {
        if (KOBA_STRICMP(o.name.c_str(), c.name.c_str()) == 0) {
            o = c;
            return;
        }
    }
    RegisteredClasses().push_back(c);
}

// The angles come in degrees and are converted to radians. The options' scenario lines are applied
// after this status and can override it. An unknown class fails and does not fall back to a plain
// vessel.
OBJHANDLE CreateVessel(const std::string &name, const std::string &className, const CreateOptions &o) {
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    const double rad = 3.14159265358979323846 / 180.0;
    vs.surf_lng = o.lng * rad;
    vs.surf_lat = o.lat * rad;
    vs.surf_hdg = o.hdg * rad;
    if (o.landed) {
        vs.status = 1;
    } else {
        vs.status = 0;
        // The altitude is measured from the body's radius. At longitude 90 and latitude 0 degrees
        // the position is (0, 0, R).
        double R = BodyRadius() + o.altitude;
        double cl = cos(vs.surf_lat);
        vs.rpos = _V(R * cl * cos(vs.surf_lng), R * sin(vs.surf_lat), R * cl * sin(vs.surf_lng));
        vs.rvel = o.velocity;
        // Upright over the point, facing the heading.
        HostVesselData tmp;
        // A scratch record that is never listed; only the rotation PlaceLanded computes for it is
        // used.
        PlaceLanded(&tmp, vs.surf_lng, vs.surf_lat, vs.surf_hdg);
        vs.arot = MatrixToEuler(tmp.rot);
    }
    HostVesselData *v = CreateVesselRecord(name, className, &vs, &o.lines, true, false);
    // Done once, after creation, so a mate named in the lines must already exist.
    if (v && !v->pendingDockInfo.empty()) ResolveDockInfo(v);
    // Creation callbacks may have changed the debug text, which is reported now instead of at the
    // end of the next step.
    CheckDebugLine();
    return HandleOf(v);
}

OBJHANDLE CreateVesselNear(const std::string &name, const std::string &className, OBJHANDLE ref,
                           const VECTOR3 &offset) {
    HostVesselData *r = RecordOf(ref);
    if (!r) {
        W().lastError = "no vessel to create " + name + " near";
        return nullptr;
    }
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    // The offset is in the reference vessel's frame, so it is rotated before its position is
    // added. All that is needed from r is copied before the creation, whose callbacks could delete
    // it.
    VECTOR3 p = Add(MulM(r->rot, offset), r->pos);
    if (r->landed) {
        vs.status = 1;
        // Only the longitude and latitude of the point are passed on, so a height in the offset
        // has no effect beside a landed vessel.
        SurfaceCoordinates(p, &vs.surf_lng, &vs.surf_lat);
        vs.surf_hdg = r->hdg;
    } else {
        vs.status = 0;
        vs.rpos = p;
        vs.rvel = r->vel;
        vs.arot = MatrixToEuler(r->rot);
        vs.vrot = r->vrot;
    }
    HostVesselData *v = CreateVesselRecord(name, className, &vs, nullptr, true, false);
    CheckDebugLine();
    return HandleOf(v);
}

// Passes no alternative focus, so a deleted focus vessel hands over to the oldest one left.
bool DeleteVessel(OBJHANDLE vessel) { return DeleteVesselRecord(RecordOf(vessel), 0); }

OBJHANDLE FindVessel(const std::string &name) { return HandleOf(RecordByName(name)); }

VESSEL *Interface(OBJHANDLE vessel) {
    HostVesselData *v = RecordOf(vessel);
    return v ? v->iface : nullptr;
}

HostVesselData *Record(OBJHANDLE vessel) { return RecordOf(vessel); }

std::vector<OBJHANDLE> Vessels() {
    std::vector<OBJHANDLE> out;
    for (HostVesselData *v : W().vessels) out.push_back(HandleOf(v));
    return out;
}

bool SetFocus(OBJHANDLE vessel) {
    HostVesselData *v = RecordOf(vessel);
    if (!v) return false;
    WorldState &w = W();
    // Setting the focus to the vessel that already has it succeeds without a transcript line.
    if (w.focus != v->handle) {
        w.focus = v->handle;
        Transcript("focus", v->name);
    }
    return true;
}

OBJHANDLE Focus() { return U32ToHandle(W().focus); }

std::vector<std::string> SaveVesselLines(OBJHANDLE vessel) {
    HostVesselData *v = RecordOf(vessel);
    // A vessel without a VESSEL2 interface has no clbkSaveState to call and gives an empty list,
    // just as an unknown handle does.
    if (!v || !v->iface2) return {};
    ScenarioStream out;
    out.writing = true;
    {
        CallbackScope scope(v);
        v->iface2->clbkSaveState(reinterpret_cast<FILEHANDLE>(&out));
    }
    return out.lines;
}

// ---- Time and stepping ---------------------------------------------------------

void BeginStep() {
    WorldState &w = W();
    // A second call within a step does nothing, so time cannot advance twice before EndStep.
    if (w.inStep) return;
    w.inStep = true;
    // Acceleration lengthens the simulated step but not the system time: 0.05 s at warp 10 moves
    // simt by 0.5 and syst by 0.05.
    w.simdt = w.options.dt * w.warp;
    w.simt += w.simdt;
    w.syst += w.options.dt;
    w.stampTime = w.simt;
}

void EndStep() {
    WorldState &w = W();
    if (!w.inStep) BeginStep();
    double mjd = MjdNow();
    // Handles, not pointers, because a callback may delete any vessel. One created during the step
    // is not in the list and gets its first step callbacks in the next step.
    std::vector<uint32_t> order;
    order.reserve(w.vessels.size());
    for (HostVesselData *v : w.vessels) {
        order.push_back(v->handle);
        // Forces gathered up to now act in this step. Those added from clbkPreStep onwards collect
        // in the emptied list and wait for the next one.
        v->forcesApplied.swap(v->forces);
        v->forces.clear();
    }
    for (uint32_t h : order) {
        HostVesselData *v = RecordOf(U32ToHandle(h));
        if (!v || !v->iface2) continue;
        CallbackScope scope(v);
        v->iface2->clbkPreStep(w.simt, w.simdt, mjd);
    }
    // Runs between the two rounds of callbacks, so clbkPreStep sees the state before the motion
    // and clbkPostStep the state after it.
    MoveWorld(w.simdt);
    for (uint32_t h : order) {
        HostVesselData *v = RecordOf(U32ToHandle(h));
        if (!v || !v->iface2) continue;
        CallbackScope scope(v);
        v->iface2->clbkPostStep(w.simt, w.simdt, mjd);
    }
    w.hudFrame.clear();
    w.hudVessel = 0;
    // Looked up only now, because the callbacks above may have moved the focus or deleted its
    // vessel.
    HostVesselData *f = RecordOf(U32ToHandle(w.focus));
    // Every step has a frame, empty when the focus vessel draws none, so that
    // the frame's pixels are always this step's.
    if (w.canvas) w.canvas = platform::ClearCanvas(w.canvas);
    if (f && f->iface2 && w.canvas) {
        HUDPAINTSPEC hps;
        hps.W = w.options.hudWidth;
        hps.H = w.options.hudHeight;
        // The layout follows the canvas size: 800 by 600 gives the centre (400, 300) and a marker
        // size of 12.
        hps.CX = hps.W / 2;
        hps.CY = hps.H / 2;
        hps.Scale = hps.H;
        hps.Markersize = hps.H / 50;
        const uint32_t handle = f->handle;
        {
            CallbackScope scope(f);
            f->iface2->clbkDrawHUD(1, &hps, w.canvas);
        }
        // The vessel may have deleted itself while drawing, and the frame then belongs to none.
        w.hudVessel = RecordOf(U32ToHandle(handle)) ? handle : 0;
    }
    if (w.canvas) platform::CanvasTexts(w.canvas, &w.hudFrame);
    CheckDebugLine();
    // Cleared before the hook is called, so a hook that steps the world begins a new step and does
    // not rejoin this one.
    w.inStep = false;
    if (w.stepHook) w.stepHook();
}

// If a step is already begun, the first round only finishes it. A count of 0 or less does nothing.
void Step(int n) {
    for (int i = 0; i < n; ++i) {
        BeginStep();
        EndStep();
    }
}

double SimTime() { return W().simt; }

// Within a step simt has already been advanced, so adding the step length again would be one step
// too far.
double NextStepTime() {
    WorldState &w = W();
    return w.inStep ? w.simt : w.simt + w.options.dt * w.warp;
}

void SetTimeAcceleration(double warp) {
    WorldState &w = W();
    // NaN fails both comparisons below and would pass the clamps unchanged.
    if (!(warp == warp)) return;  // NaN
    if (warp < 1) warp = 1;
    if (warp > 100000) warp = 100000;
    if (warp == w.warp) return;
    // Takes effect at the next BeginStep; a step under way keeps its simdt.
    w.warp = warp;
    char text[64];
    snprintf(text, sizeof text, "%g", warp);
    Transcript("timeaccel", text);
}

double NextRand() {
    WorldState &w = W();
    // Queued values are used up first, in order, and do not advance the generator.
    if (w.randNext < w.randQueue.size()) return w.randQueue[w.randNext++];
    // Keeps the top 53 bits and divides by 2 to the 53rd, which a double holds exactly. The result
    // is at least 0 and below 1.
    return (double)(SplitMix(w.rngState) >> 11) * (1.0 / 9007199254740992.0);
}

void PushRandValues(const std::vector<double> &values) {
    WorldState &w = W();
    // Drops the values already read, so the new ones follow those still waiting. With three queued
    // and two read, pushing two leaves three.
    w.randQueue.erase(w.randQueue.begin(), w.randQueue.begin() + w.randNext);
    w.randNext = 0;
    w.randQueue.insert(w.randQueue.end(), values.begin(), values.end());
}

void CheckDebugLine() {
    WorldState &w = W();
    size_t n = 0;
    while (n < sizeof w.debug - 1 && w.debug[n]) ++n;
    // The count stops one short of the buffer's size, so text that fills it without a terminator
    // is still read within bounds.
    std::string now(w.debug, n);
    // Only a change is reported, and clearing the text counts as one and gives an empty pair of
    // quotes.
    if (now != w.debugShown) {
        w.debugShown = now;
        Transcript("debug", Quote(now));
    }
}

// ---- Input ---------------------------------------------------------------------

int PressKey(OBJHANDLE vessel, DWORD key, bool shift, bool ctrl) {
    HostVesselData *v = RecordOf(vessel);
    if (!v || !v->iface2) return -1;
    char kstate[256];
    memset(kstate, 0, sizeof kstate);
    // The high bit marks a key as held. Only the modifiers are set here; the pressed key itself
    // goes in as the argument.
    if (shift) kstate[0x2A] = (char)0x80;
    if (ctrl) kstate[0x1D] = (char)0x80;
    CallbackScope scope(v);
    return v->iface2->clbkConsumeBufferedKey(key, true, kstate);
}

void OpenInputBox(const char *title, InputBoxClbk clbk, void *usrdata) {
    WorldState &w = W();
    w.inputBox.open = true;
    w.inputBox.title = title ? title : "";
    w.inputBox.callback = clbk;
    w.inputBox.userData = usrdata;
    // The box belongs to the vessel of the innermost running callback, or to none when opened from
    // outside.
    w.inputBox.vessel = w.currentVessel.empty() ? 0 : w.currentVessel.back();
    // Lets AnswerInputBox tell whether the callback opened another box, even one with the same
    // title and callback.
    ++w.inputBox.generation;
    Transcript("inputbox", std::string(NameOr(w.inputBox.vessel)) + " " + Quote(w.inputBox.title));
}

bool InputBoxOpen() { return W().inputBox.open; }
std::string InputBoxTitle() { return W().inputBox.open ? W().inputBox.title : std::string(); }
OBJHANDLE InputBoxVessel() { return W().inputBox.open ? U32ToHandle(W().inputBox.vessel) : nullptr; }

// Returns -1 when no box is open, 1 when the callback accepts the text and 0 when it refuses or
// there is no callback.
int AnswerInputBox(const std::string &text) {
    WorldState &w = W();
    if (!w.inputBox.open) return -1;
    // Copied because the callback may open the next box, which overwrites the shared one. The
    // vessel and generation are still needed afterwards.
    InputBox box = w.inputBox;
    // The callback gets a writable copy with room to spare.
    std::vector<char> buf(std::max<size_t>(text.size() + 1, 256), 0);
    // The buffer is filled with zeros and is at least one byte longer than the text, so the copy
    // is terminated.
    memcpy(buf.data(), text.data(), text.size());
    bool ok = false;
    std::vector<std::string> held;
    // Held so that the input line, whose verdict is known only after the callback, still comes
    // before the lines the callback caused.
    HoldTranscript(true);
    if (box.callback) {
        CallbackScope scope(RecordOf(U32ToHandle(box.vessel)));
        ok = box.callback(&w.inputBox, buf.data(), box.userData);
    }
    HoldTranscript(false);
    held.swap(g_held);
    Transcript("input", std::string(NameOr(box.vessel)) + " " + Quote(text) + (ok ? " accepted" : " refused"));
    for (auto &l : held) WriteLine(l);
    // A callback that opened the next box leaves that one open.
    if (w.inputBox.generation == box.generation && ok) w.inputBox.open = false;
    return ok ? 1 : 0;
}

bool EscapeInputBox() {
    WorldState &w = W();
    if (!w.inputBox.open) return false;
    // The box's callback is not told.
    w.inputBox.open = false;
    return true;
}

// ---- Overrides -------------------------------------------------------------------

void SetAtmosphereOverride(OBJHANDLE vessel, double pressure, double airspeed) {
    if (HostVesselData *v = RecordOf(vessel)) {
        v->atmOverride = true;
        v->atmPressure = pressure;
        v->atmAirspeed = airspeed;
    }
}
void ClearAtmosphereOverride(OBJHANDLE vessel) {
    if (HostVesselData *v = RecordOf(vessel)) v->atmOverride = false;
}
void SetGroundContactOverride(OBJHANDLE vessel, int contact) {
    // Reduced to three values: a negative number removes the override, 0 means no contact and
    // anything else is contact.
    if (HostVesselData *v = RecordOf(vessel)) v->groundContactOverride = contact < 0 ? -1 : (contact ? 1 : 0);
}
void SetHorizonAirspeedOverride(OBJHANDLE vessel, const VECTOR3 &value) {
    if (HostVesselData *v = RecordOf(vessel)) {
        v->horizonOverride = true;
        v->horizonOverrideValue = value;
    }
}
void ClearHorizonAirspeedOverride(OBJHANDLE vessel) {
    if (HostVesselData *v = RecordOf(vessel)) v->horizonOverride = false;
}

// ---- Docking ---------------------------------------------------------------------

int DockVessels(OBJHANDLE a, OBJHANDLE b) {
    HostVesselData *va = RecordOf(a), *vb = RecordOf(b);
    // The code 4 stands for a missing vessel; otherwise the result is DockPorts' own. Port 0 is
    // used on both sides.
    if (!va || !vb) return 4;
    return DockPorts(va, 0, vb, 0);
}

bool UndockVessel(OBJHANDLE a) {
    HostVesselData *v = RecordOf(a);
    // Only port 0 is released here, so a vessel joined by another port stays docked.
    if (!v || v->docks.empty()) return false;
    return UndockPort(v, 0, true);
}

// ---- HUD and telemetry --------------------------------------------------------------

const std::vector<HudText> &HudFrame() { return W().hudFrame; }
OBJHANDLE HudFrameVessel() { return U32ToHandle(W().hudVessel); }
bool HudFramePixels(std::vector<uint32_t> *pixels, int *width, int *height) {
    WorldState &w = W();
    return w.canvas && platform::CanvasPixels(w.canvas, pixels, width, height);
}

Telemetry GetTelemetry(OBJHANDLE vessel) {
    Telemetry t = {0, 0, 0, 0, false, false};
    HostVesselData *v = RecordOf(vessel);
    if (!v) return t;
    t.altitude = v->altitude;
    // One override replaces airspeed and pressure together, while altitude and mass still come
    // from the vessel itself.
    t.airspeed = v->atmOverride ? v->atmAirspeed : v->airspeed;
    t.pressure = v->atmOverride ? v->atmPressure : v->pressure;
    t.mass = TotalMass(v);
    t.landed = v->landed;
    t.groundContact = v->groundContactOverride >= 0 ? v->groundContactOverride == 1 : v->groundContact;
    return t;
}

int DefNavDisplay() { return W().defNavDisplay; }
int DefRcsDisplay() { return W().defRcsDisplay; }

// Replaces the previous hook, and an empty function switches it off. The hook is part of the
// world's state, so ResetWorld drops it and it must be set again.
void SetStepHook(std::function<void()> hook) { W().stepHook = std::move(hook); }

}  // namespace sim
