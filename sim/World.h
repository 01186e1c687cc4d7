// The stand-in simulator's world, as tools and tests drive it. There is one
// world per process (the oapi* functions are global); ResetWorld starts it
// afresh. Everything here runs on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"
#include "sim/VesselRecord.h"

namespace sim {

struct WorldOptions {
    std::string root;        // the simulator's root folder; the world chdirs there ("" stays)
    double dt = 0.05;        // real time of one step, s
    uint64_t seed = 1;       // oapiRand's seed
    int flightModel = 1;     // handed to ovcInit
    std::string body = "Moon";  // reference body: "Moon" or "Earth"
    int hudWidth = 1024, hudHeight = 768;
    bool loadPlugins = true; // load Modules/Plugin/Sonex.dll when the root has it
};

// Starts a new world: deletes every vessel (ovcExit), resets time, focus,
// input box, debug line and random generator. Registrations (modules,
// classes, native modules) and loaded libraries are kept. false when the root
// or the body is not usable (LastError says why).
bool ResetWorld(const WorldOptions &options = WorldOptions());
const WorldOptions &Options();
// The last error of a failed call (creation, loading, saving), one line.
const std::string &LastError();

// ---- Modules and classes -------------------------------------------------
// A vessel module in the process: a class whose class file says
// "Module = NAME" (or a class registered with RegisterClass) uses these.
void RegisterModule(const std::string &moduleName, VesselInitFunc init, VesselExitFunc exit);
// Entry points of module libraries in another ABI: the adapter is shown the
// ovcInit and ovcExit of every library a class loads and may put its own in
// their place (the orbiter.exe bridge, sim/orbiter/, does so for the modules
// that import from orbiter.exe). Null: the library's own are used.
typedef void (*ModuleEntryAdapter)(void *library, VesselInitFunc *init, VesselExitFunc *exit);
void SetModuleEntryAdapter(ModuleEntryAdapter adapter);
// A class without a class file, run by a registered or loadable module.
void RegisterClass(const std::string &className, const std::string &moduleName);
// A passive class without a class file.
void RegisterPlainClass(const std::string &className, double mass, double size);
// A test double of a shared library: GetModuleHandleA / LoadLibraryA find it
// by the file-name part of a path (case ignored), GetProcAddress its symbols.
void RegisterNativeModule(const std::string &fileName,
                          const std::vector<std::pair<std::string, void *>> &symbols);
// Makes a native module (or a loaded plugin) "not loaded" again.
void UnregisterNativeModule(const std::string &fileName);

// ---- Vessels ---------------------------------------------------------------
struct CreateOptions {
    bool landed = true;
    double lng = 0, lat = 0, hdg = 0;  // deg; landed position, or the point below a flying vessel
    double altitude = 1000;            // m above the surface, flying vessels
    VECTOR3 velocity = {0, 0, 0};      // m/s, global, flying vessels
    std::vector<std::string> lines;    // scenario block; clbkLoadStateEx when not empty
};
// The full life cycle: ovcInit, clbkSetClassCaps, clbkLoadStateEx (when lines
// are given), clbkPostCreation. Null on failure (LastError).
OBJHANDLE CreateVessel(const std::string &name, const std::string &className,
                       const CreateOptions &options = CreateOptions());
// A new vessel at offset (ref's frame) from ref, oriented and moving as ref;
// landed when ref is landed.
OBJHANDLE CreateVesselNear(const std::string &name, const std::string &className, OBJHANDLE ref,
                           const VECTOR3 &offset);
bool DeleteVessel(OBJHANDLE vessel);
OBJHANDLE FindVessel(const std::string &name);
VESSEL *Interface(OBJHANDLE vessel);
template <class T>
T *As(OBJHANDLE vessel) {
    return static_cast<T *>(Interface(vessel));
}
// The host's record of a live vessel, null for an unknown handle.
HostVesselData *Record(OBJHANDLE vessel);
std::vector<OBJHANDLE> Vessels();  // creation order
// The live vessels' records in creation order, without a copy: valid until a
// vessel is created or deleted.
const std::vector<HostVesselData *> &VesselRecords();
bool SetFocus(OBJHANDLE vessel);
OBJHANDLE Focus();

// The vessel's clbkSaveState lines, "KEY value" each, without indentation.
std::vector<std::string> SaveVesselLines(OBJHANDLE vessel);

// ---- Time and stepping -------------------------------------------------------
// One step: BeginStep (the clock moves, events of the step may be applied
// now, stamped with the step's time), then EndStep (pre-steps, motion,
// post-steps, HUD, debug line).
void BeginStep();
void EndStep();
void Step(int n = 1);
double SimTime();
double NextStepTime();  // the time the next step will have
void SetTimeAcceleration(double warp);

// ---- Input -------------------------------------------------------------------
// A buffered key-down; returns clbkConsumeBufferedKey's result (-1 no such vessel).
int PressKey(OBJHANDLE vessel, DWORD key, bool shift = false, bool ctrl = false);
bool InputBoxOpen();
std::string InputBoxTitle();
OBJHANDLE InputBoxVessel();
// Answers the open box: 1 accepted, 0 refused, -1 no box open. text is
// UTF-8; the module gets it in Windows-1252, '?' for a character the code
// page cannot hold, and the "input" line shows what it got.
int AnswerInputBox(const std::string &text);
bool EscapeInputBox();  // false when no box was open

// ---- Test overrides ----------------------------------------------------------
void SetAtmosphereOverride(OBJHANDLE vessel, double pressure, double airspeed);
void ClearAtmosphereOverride(OBJHANDLE vessel);
void SetGroundContactOverride(OBJHANDLE vessel, int contact);  // -1 clears
void SetHorizonAirspeedOverride(OBJHANDLE vessel, const VECTOR3 &v);
void ClearHorizonAirspeedOverride(OBJHANDLE vessel);
// The next values oapiRand returns, before the generator goes on.
void PushRandValues(const std::vector<double> &values);

// ---- Docking -----------------------------------------------------------------
// Port 0 of a with port 0 of b: 0 done, else the reason (see README).
int DockVessels(OBJHANDLE a, OBJHANDLE b);
// DockVessels' refusal in words: "port 0 of A is docked already", ...
std::string DockRefusalReason(OBJHANDLE a, OBJHANDLE b, int code);
bool UndockVessel(OBJHANDLE a);

// ---- Scenarios ---------------------------------------------------------------
struct LoadOptions {
    bool unknownClassesAsPlain = false;  // ship classes the root lacks become passive vessels
    // Keys whose lines are noted as read (NotedLines), whatever the vessel
    // does with them: what a caller checks against what the vessel kept.
    std::vector<std::string> noteKeys;
};
// A line of a noted key, as the file had it (without its indentation).
struct NotedLine {
    uint32_t vessel;  // the vessel's handle value
    int lineNo;       // in the file
    std::string text;
};
// Reads a whole scenario file (a real path) and creates its vessels.
// false with LastError "FILE:LINE: expected ..." or "FILE:LINE: unknown vessel class X".
bool LoadScenario(const std::string &path, const LoadOptions &options = LoadOptions());
// Parses without creating anything (the same errors). keep: the file as
// read and checked is held for LoadCheckedScenario, so that it is read once.
bool CheckScenario(const std::string &path, const LoadOptions &options = LoadOptions(), bool keep = false);
// Creates the vessels of the file the last CheckScenario(..., true) held, as
// LoadScenario would with its path and options; false (LastError) when none
// is held. The file is let go either way.
bool LoadCheckedScenario();
// What the last LoadScenario or CheckScenario let pass with a warning, one
// line each: classes played as plain vessels, vessels kept where they are.
const std::vector<std::string> &LoadWarnings();
// The lines of LoadOptions::noteKeys of the last load, in file order.
const std::vector<NotedLine> &NotedLines();
// Writes the whole scenario to a real path; emits "saved LABEL" (label: the
// path as given). The file is replaced whole or not at all: a failed save
// (a full disk) leaves the file that was there as it was.
bool SaveScenario(const std::string &path, const std::string &label = std::string());
// What the last SaveScenario said besides, one line each: the temporary
// files of an earlier save that did not finish, removed.
const std::vector<std::string> &SaveWarnings();
const std::string &ScenarioEnvironmentLine(const std::string &key);  // as read, "" when absent

// ---- Transcript --------------------------------------------------------------
// Where transcript lines go (each line without its newline). Null: stdout.
void SetTranscriptSink(std::function<void(const std::string &line)> sink);
void SetTranscriptFile(FILE *file);
// One line: kind, then rest, which is UTF-8 made of the texts below; a
// control character or a byte that is no UTF-8 that still reaches it (the
// world's own messages) is written \xNN.
void Transcript(const char *kind, const std::string &rest);
// The texts of a line, each passed through one of these: the result is UTF-8
// and holds no control character (0x00-0x1F, 0x7F, U+0080-U+009F: their
// bytes written \xNN), so that one event is one line and nothing reaches a
// terminal as an escape sequence.
// A module's or a scenario's text, Windows-1252 (vessel and crew names, HUD
// texts, messages, input box titles and answers, the debug line): converted
// to UTF-8 (a byte the code page leaves undefined written \xNN), '"' and '\'
// escaped by '\'.
std::string TranscriptName(const std::string &text);
// A path or another text of the world, UTF-8: '"' and '\' escaped by '\', a
// byte that is no UTF-8 written \xNN.
std::string TranscriptPath(const std::string &text);
// A class name or a sound call, Windows-1252: converted as TranscriptName,
// its '\' (a folder of Config/) and '"' kept.
std::string TranscriptWords(const std::string &text);
// A message for a terminal (standard error), escaped as the transcript's
// lines are: a control character (such as one of a name or a path read from a
// file) or a byte that is no UTF-8 written \xNN, so that it stays one line of
// UTF-8 and starts no escape sequence.
std::string TerminalText(const std::string &text);
// Called with a vessel's name (Windows-1252, as the world holds it) as its
// create or delete line is written: created true, or false. Null: none.
void SetVesselLineHook(std::function<void(bool created, const std::string &name)> hook);

// ---- HUD -----------------------------------------------------------------------
struct HudText {
    int x, y;
    unsigned int align;    // TA_LEFT, TA_CENTER, TA_RIGHT
    COLORREF color;
    COLORREF bkColor;
    int bkMode;            // TRANSPARENT or OPAQUE
    std::string text;      // the exact bytes given
};
// The texts the focus vessel drew in the last step (empty when it drew none).
const std::vector<HudText> &HudFrame();
OBJHANDLE HudFrameVessel();
// The last step's frame as width x height pixels 0x00RRGGBB, rows from the
// top, the texts drawn over the camera view; false where the platform only
// records texts (Linux).
bool HudFramePixels(std::vector<uint32_t> *pixels, int *width, int *height);

// ---- Telemetry -----------------------------------------------------------------
struct Telemetry {
    double altitude, airspeed, pressure, mass;
    bool landed, groundContact;
};
Telemetry GetTelemetry(OBJHANDLE vessel);
// Called at the end of every step, after the HUD and the debug line.
void SetStepHook(std::function<void()> hook);

// The default display modes the modules set (-1 when never set).
int DefNavDisplay();
int DefRcsDisplay();

// ---- Reference body --------------------------------------------------------------
OBJHANDLE BodyHandle();
const char *BodyName();
double BodyRadius();
double BodyGM();
// The atmosphere model at a height above the surface.
double AtmPressureAt(double altitude);
double AtmDensityAt(double altitude);

// Euler angles (rad) <-> rotation matrix: R = Rx(a) * Ry(b) * Rz(c).
MATRIX3 EulerToMatrix(const VECTOR3 &arot);
VECTOR3 MatrixToEuler(const MATRIX3 &R);

}  // namespace sim
