// The world API: a new world, class registration, vessels created, found and
// saved, and the focus.
#include "sim/WorldState.h"

#include <cmath>
#include <cstring>

#include "sim/Platform.h"

namespace sim {

// Ends only because DeleteVesselRecord takes the record out of w.vessels, so that front() is a
// different vessel on each pass.
void DeleteAllVessels() {
    WorldState &w = W();
    // Vessels leave in creation order, each with its ovcExit; the old world's
    // end is not part of the new world's transcript.
    bool wasHolding = TranscriptHeld();
    HoldTranscript(true);
    while (!w.vessels.empty()) DeleteVesselRecord(w.vessels.front(), 0);
    // Must run while the old state still exists: the records waiting to be freed are listed in it,
    // and ResetWorld overwrites that list next.
    FlushPendingDeletes();
    HoldTranscript(wasHolding);
    // The returned lines are dropped, which is what keeps the deletions out of the transcript.
    TakeHeldTranscript();
}

// The old vessels are gone whatever the result: a refused option returns false with a fresh, empty
// world in place. The state is assigned into the same object, so g_world and w stay valid
// throughout.
bool ResetWorld(const WorldOptions &options) {
    WorldState &w = W();
    DeleteAllVessels();
    // The handle lives only in the state about to be overwritten, so it has to be released first.
    if (w.canvas) platform::ReleaseCanvas(w.canvas);
    uint32_t nextSerial = w.nextSerial;  // handles are never reused within the process
    *g_world = WorldState();
    w.nextSerial = nextSerial;
    // RecordOf subtracts this from a handle's serial. If the next serial is 41, a new vessel 41
    // gets slot 0, while an old handle of serial 40 wraps to 0xFFFFFFFF, lies beyond the table and
    // gives null.
    w.firstSerial = nextSerial;  // the table holds this world's vessels only
    w.options = options;
    // Written as !(dt > 0) so that NaN, which fails every comparison, is refused along with zero
    // and negative steps; isfinite then refuses infinity.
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
    // Stores one spelling whatever case was given: "EARTH" becomes "Earth".
    w.options.body = KOBA_STRICMP(options.body.c_str(), "Earth") == 0 ? "Earth" : "Moon";
    w.rngState = options.seed;
    if (!options.root.empty() && !platform::ChangeDirectory(options.root)) {
        w.lastError = "cannot enter the root folder " + options.root;
        return false;
    }
    w.canvas = platform::CreateCanvas(options.hudWidth, options.hudHeight);
    if (options.loadPlugins) {
        std::string real;
        // A root without the plugin is no error; only a plugin that is found and fails to load
        // makes the reset fail.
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

// Modules share the class list, kept apart by the "module:" prefix. Registering a name again swaps
// its two entry points in place; unlike class names, module names are compared with case.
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
    // The same line a class file would hold, so a registered class names its module in the same
    // form.
    c.cfgLines.push_back("Module = " + moduleName);
    for (ClassInfo &o : RegisteredClasses()) {
        if (KOBA_STRICMP(o.name.c_str(), c.name.c_str()) == 0) {
            // Replaces the whole entry, so a plain class registered earlier under this name is now
            // run by the module.
            o = c;
            return;
        }
    }
    RegisteredClasses().push_back(c);
}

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
        double R = BodyRadius() + o.altitude;
        double cl = cos(vs.surf_lat);
        // The y axis runs through the poles: latitude 0, longitude 0 gives (R, 0, 0), and latitude
        // 90 gives (0, R, 0).
        vs.rpos = _V(R * cl * cos(vs.surf_lng), R * sin(vs.surf_lat), R * cl * sin(vs.surf_lng));
        vs.rvel = o.velocity;
        // Upright over the point, facing the heading.
        HostVesselData tmp;
        // Only the rotation of this scratch record is used; the position of the flying vessel is
        // already in vs.rpos.
        PlaceLanded(&tmp, vs.surf_lng, vs.surf_lat, vs.surf_hdg);
        vs.arot = MatrixToEuler(tmp.rot);
    }
    HostVesselData *v = CreateVesselRecord(name, className, &vs, &o.lines, true, false);
    // Waits until the record exists, as the docking lines read from the scenario block are only
    // noted in pendingDockInfo. A failed creation leaves v null, which HandleOf turns into a null
    // handle.
    if (v && !v->pendingDockInfo.empty()) ResolveDockInfo(v);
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
    // Turns the offset from ref's axes into global ones, then moves it to ref's position.
    VECTOR3 p = Add(MulM(r->rot, offset), r->pos);
    if (r->landed) {
        vs.status = 1;
        // Only the longitude and latitude of p are kept, so any height in the offset is lost for a
        // landed vessel.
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

bool DeleteVessel(OBJHANDLE vessel) { return DeleteVesselRecord(RecordOf(vessel), 0); }

OBJHANDLE FindVessel(const std::string &name) { return HandleOf(RecordByName(name)); }

VESSEL *Interface(OBJHANDLE vessel) {
    HostVesselData *v = RecordOf(vessel);
    return v ? v->iface : nullptr;
}

HostVesselData *Record(OBJHANDLE vessel) { return RecordOf(vessel); }

// A copy of the handles, so a caller may create or delete vessels while walking it.
std::vector<OBJHANDLE> Vessels() {
    std::vector<OBJHANDLE> out;
    for (HostVesselData *v : W().vessels) out.push_back(HandleOf(v));
    return out;
}

const std::vector<HostVesselData *> &VesselRecords() { return W().vessels; }

bool SetFocus(OBJHANDLE vessel) {
    HostVesselData *v = RecordOf(vessel);
    if (!v) return false;
    WorldState &w = W();
    // Focusing the vessel that already has the focus succeeds without writing another transcript
    // line.
    if (w.focus != v->handle) {
        w.focus = v->handle;
        Transcript("focus", TranscriptName(v->name));
    }
    return true;
}

OBJHANDLE Focus() { return U32ToHandle(W().focus); }

std::vector<std::string> SaveVesselLines(OBJHANDLE vessel) {
    HostVesselData *v = RecordOf(vessel);
    if (!v || !v->iface2) return {};
    ScenarioStream out;
    out.writing = true;
    {
        // Marks v as running a callback, so that a vessel deleted from within clbkSaveState is not
        // freed until the callback is over.
        CallbackScope scope(v);
        // The handle points at a local stream, so it is good only during this call.
        v->iface2->clbkSaveState(reinterpret_cast<FILEHANDLE>(&out));
    }
    return out.lines;
}

}  // namespace sim
