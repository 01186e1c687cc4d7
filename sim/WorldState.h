// Inside the world: its state and the helpers its parts share. Not for the
// world's users (they include World.h).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/World.h"

namespace sim {

// A reader of vessel lines (a scenario block or a class file) or a writer of
// them; FILEHANDLE points at one of these.
struct ScenarioStream {
    bool writing = false;
    std::vector<std::string> lines;  // writing: what was written
    // Reading: the lines not yet read, of lines kept by the caller that
    // outlive the stream; none while writing.
    const std::string *next = nullptr, *end = nullptr;
    void ReadFrom(const std::vector<std::string> &source) {
        next = source.data();
        end = next + source.size();
    }
    std::vector<char> buffer;        // the line handed out last (writable)
};

// One part of a loaded scenario file, in the file's order: the three sections
// the stand-in writes itself, or lines it keeps as read (other sections,
// blank lines and comments between them).
struct ScenarioPart {
    enum Kind { RAW, ENVIRONMENT, FOCUS, SHIPS } kind = RAW;
    std::vector<std::string> lines;  // RAW only
};

struct ClassInfo {
    std::string name;
    bool plain = false;
    double mass = 0, size = 1;
    VesselInitFunc init = nullptr;
    VesselExitFunc exit = nullptr;
    std::vector<std::string> cfgLines;
};

struct ModuleEntry {
    std::string fileName;   // file-name part, for GetModuleHandleA
    std::string canonical;  // real path of a loaded library, "" for a native module
    void *library = nullptr;
    std::vector<std::pair<std::string, void *>> symbols;  // native module
    bool native = false;
    bool loaded = true;
};

struct InputBox {
    bool open = false;
    std::string title;
    InputBoxClbk callback = nullptr;
    void *userData = nullptr;
    uint32_t vessel = 0;
    unsigned generation = 0;
};

struct WorldState {
    WorldOptions options;
    std::string lastError;

    // Vessels: live ones in creation order, and every record by serial.
    std::vector<HostVesselData *> vessels;
    // Live vessels by name, each name's in creation order: a module looking
    // for a free name asks for hundreds that do not exist.
    std::unordered_map<std::string, std::vector<HostVesselData *>> byName;
    std::vector<HostVesselData *> bySerial;  // index = serial - firstSerial; null once freed
    uint32_t firstSerial = 1;                // the first serial of this world
    std::vector<HostVesselData *> pendingFree;
    uint32_t nextSerial = 1;
    uint32_t focus = 0;
    int callbackDepth = 0;
    std::vector<uint32_t> currentVessel;  // vessels whose callbacks are running

    // Time.
    double simt = 0, simdt = 0, syst = 0, warp = 1;
    double stampTime = 0;  // time printed on transcript lines
    bool inStep = false;

    // Random numbers.
    uint64_t rngState = 0;
    std::vector<double> randQueue;
    size_t randNext = 0;

    char debug[OAPI_DEBUG_STRING_SIZE] = {0};
    std::string debugShown;

    InputBox inputBox;

    HDC canvas = nullptr;
    uint32_t hudVessel = 0;

    std::function<void()> stepHook;
    int defNavDisplay = -1, defRcsDisplay = -1;  // as the module set them; -1 never
    // Whether a vessel of this world was ever made to follow another: until
    // then there is nobody to re-place, and creating many vessels stays linear.
    bool anyFollower = false;

    // Environment of the loaded scenario.
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<ScenarioPart> layout;        // empty: no file loaded; saves use the plain layout
    std::vector<std::string> loadWarnings;  // of the last LoadScenario or CheckScenario
    std::vector<std::string> saveWarnings;  // of the last SaveScenario
    std::vector<NotedLine> notedLines;      // of the last load, LoadOptions::noteKeys
    long long diskSpaceLeft = -1;            // tests: bytes the file layer still writes (-1 any)
    std::string system = "Sol";
    std::string date;
};

// The one world, created on first use. W() and RecordOf are inline: the
// module's per-step host calls go through them.
extern WorldState *g_world;
WorldState &NewWorld();
inline WorldState &W() {
    WorldState *w = g_world;
    return w ? *w : NewWorld();
}

// Registrations that outlive a reset.
std::vector<ClassInfo> &RegisteredClasses();
std::vector<std::unique_ptr<ModuleEntry>> &Modules();

// Transcript lines held back while an input box callback runs.
void HoldTranscript(bool hold);
bool TranscriptHeld();
std::vector<std::string> TakeHeldTranscript();  // the lines held back, and none left
void WriteTranscriptLine(const std::string &line);  // a whole line, stamp and all
// The create line (with className) or the delete line of a vessel, and the vessel line hook.
void VesselLine(bool created, const std::string &name, const std::string &className = std::string());
std::string QuoteText(const std::string &s);  // in double quotes, escaped as TranscriptName

// Callbacks into a vessel: the world knows who is running and frees deleted
// vessels only when no callback is running.
struct CallbackScope {
    explicit CallbackScope(HostVesselData *v);
    ~CallbackScope();
};
void FlushPendingDeletes();

// The live vessel of a handle (0x10000 + serial), null for any other value.
// Before the world is made there is no vessel, and nothing to make it for.
inline HostVesselData *RecordOf(OBJHANDLE h) {
    const WorldState *w = g_world;
    if (!w) return nullptr;
    // Wraps for values below this world's first serial (serial 0 among them).
    uint32_t index = HandleToU32(h) - 0x10000u - w->firstSerial;
    if (index >= w->bySerial.size()) return nullptr;
    HostVesselData *v = w->bySerial[index];
    return (v && v->alive) ? v : nullptr;
}
// The slot of a serial of this world in bySerial (grown to hold it).
inline HostVesselData *&SerialSlot(WorldState &w, uint32_t serial) {
    uint32_t index = serial - w.firstSerial;
    if (w.bySerial.size() <= index) w.bySerial.resize(index + 1, nullptr);
    return w.bySerial[index];
}
inline OBJHANDLE HandleOf(const HostVesselData *v) { return v ? U32ToHandle(v->handle) : nullptr; }
HostVesselData *RecordByName(const std::string &name);
void CheckDebugLine();
void OpenInputBox(const char *title, InputBoxClbk clbk, void *usrdata);
double NextRand();
uint32_t NextObjectId();  // handle values of tanks, thrusters, ports, ...
double MjdNow();
std::string MeshName(MESHHANDLE mesh);  // "" for an unknown handle
// What a step hands the focus vessel's clbkDrawHUD with the canvas (HudTelemetry.cpp).
HUDPAINTSPEC HudPaintSpec();

// Modules.
ModuleEntry *FindModuleByFileName(const std::string &pathOrName);
ModuleEntry *LoadModuleByPath(const std::string &winPath, std::string *err);
void *ModuleSymbol(ModuleEntry *m, const char *name);
bool ResolveClass(const std::string &className, ClassInfo *out, std::string *err);
// While one lives, each class is resolved once (a scenario's thousand ships of
// one class read its class file once); the outermost one forgets them.
struct ClassCacheScope {
    ClassCacheScope();
    ~ClassCacheScope();
    bool owner;
};

// Physics and frames (Physics.cpp; Sub and MulMT inline here, as a vessel's
// Global2Local for every walker an ingress scan meets goes through them).
VECTOR3 Add(const VECTOR3 &a, const VECTOR3 &b);
inline VECTOR3 Sub(const VECTOR3 &a, const VECTOR3 &b) { return _V(a.x - b.x, a.y - b.y, a.z - b.z); }
VECTOR3 Scale(const VECTOR3 &a, double s);
double Dot(const VECTOR3 &a, const VECTOR3 &b);
VECTOR3 Cross(const VECTOR3 &a, const VECTOR3 &b);
double Length(const VECTOR3 &a);
VECTOR3 MulM(const MATRIX3 &R, const VECTOR3 &v);   // R v
inline VECTOR3 MulMT(const MATRIX3 &R, const VECTOR3 &v) {  // R^T v
    return _V(R.m11 * v.x + R.m21 * v.y + R.m31 * v.z, R.m12 * v.x + R.m22 * v.y + R.m32 * v.z,
              R.m13 * v.x + R.m23 * v.y + R.m33 * v.z);
}
MATRIX3 MulMM(const MATRIX3 &A, const MATRIX3 &B);
MATRIX3 Transpose(const MATRIX3 &A);
double TotalMass(const HostVesselData *v);
// Lowest touchdown point's height above the vessel's centre along its y axis
// (negative: below), as used for resting on the surface.
double RestHeight(const HostVesselData *v);
void PlaceLanded(HostVesselData *v, double lng, double lat, double hdg);
void LandHere(HostVesselData *v);  // comes to rest at the point below it
void UpdateDerived(HostVesselData *v);
void MoveWorld(double dt);
void PlaceFollowers();
void SurfaceCoordinates(const VECTOR3 &pos, double *lng, double *lat);

// x rounded to digits decimals (a save, load and save again gives the same
// bytes) and written as "%.*f" writes it (Scenario.cpp).
std::string FixedDecimal(double x, int digits);
// The n characters at p as strtod reads them, when they are a short decimal
// text: an optional sign, digits, an optional point and digits, at most 15
// digits in all, nothing else (as the saved numbers are written). False for
// any other text, which strtod is left to read (Scenario.cpp).
bool ReadShortDecimal(const char *p, size_t n, double *out);

// Scenario parts shared with VESSEL.
void ApplyStatus2(HostVesselData *v, const VESSELSTATUS2 &vs);
// A version-1 status record in the form of version 2 (landed: the point below rpos).
VESSELSTATUS2 Status1To2(const VESSELSTATUS &status);
// Writes a whole file so that it is either there complete or not changed:
// into a new file beside it, then renamed over it. false with err (why).
bool WriteFileReplacing(const std::string &path, const std::string &data, std::string *err);

// A vessel's standard scenario line, read into v and vs (v null: only
// checked). A bad value (a number that is not finite among them) is not taken.
enum class StandardLine { NOT_STANDARD, READ, BAD };
StandardLine ReadStandardLine(const char *line, HostVesselData *v, VESSELSTATUS2 *vs);
void FillStatus2(const HostVesselData *v, VESSELSTATUS2 *vs);

// Docking: 0 done, 1 a's port in use, 2 b's port in use, 3 no such port or the
// same vessel. DockPortsQuiet pairs without dock events (scenario loading).
int DockPorts(HostVesselData *a, unsigned int pa, HostVesselData *b, unsigned int pb);
int DockPortsQuiet(HostVesselData *a, unsigned int pa, HostVesselData *b, unsigned int pb);
void ResolveDockInfo(HostVesselData *v);
bool UndockPort(HostVesselData *a, unsigned int port, bool events);

// Creation for the oapi functions and the world API.
HostVesselData *CreateVesselRecord(const std::string &name, const std::string &className,
                                   const VESSELSTATUS2 *status, const std::vector<std::string> *lines,
                                   bool postCreate, bool asPlainIfUnknown);
bool DeleteVesselRecord(HostVesselData *v, uint32_t alternativeFocus);
// Every vessel deleted in creation order, their ovcExit run, nothing printed
// (a new world's start, EndWorld).
void DeleteAllVessels();

}  // namespace sim
