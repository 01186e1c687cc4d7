// The simulator's free functions.
#include <cmath>
#include <cstring>

#include "sim/SimExtensions.h"
#include "sim/WorldState.h"

using namespace sim;

namespace sim {

namespace {
// Implements the free functions a module calls, mostly as a thin layer between opaque handles and
// the world's records. Handles pass through RecordOf, and one without a record gives null, zero or
// no effect instead of an error. Meshes are not loaded at all: a mesh handle is the position of
// its file name in this list plus one, which keeps zero free for the null handle. The list only
// grows, so a handle keeps its meaning.
std::vector<std::string> &MeshNames() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

std::string MeshName(MESHHANDLE mesh) {
    uintptr_t id = (uintptr_t)mesh;
    if (id == 0 || id > MeshNames().size()) return std::string();
    return MeshNames()[id - 1];
}

}  // namespace sim

// Reads a date in the form of the compiler's __DATE__ and packs it into one number that sorts by
// time: "Jan  5 2024" gives 2024 * 10000 + 1 * 100 + 5 = 20240105. Text in another form gives 0.
OAPIFUNC int Date2Int(char *date) {
    static const char *const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date) return 0;
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (strncmp(date, kMonths[i], 3) == 0) month = i + 1;
    if (!month) return 0;
    const char *p = date + 3;
    if (*p != ' ') return 0;
    while (*p == ' ') ++p;
    int day = 0, digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 3) day = day * 10 + (*p++ - '0'), ++digits;
    if (digits < 1 || digits > 2 || day < 1 || day > 31 || *p != ' ') return 0;
    ++p;
    int year = 0;
    for (digits = 0; digits < 4; ++digits) {
        // The terminating zero is not a digit, so a short year ends the loop before anything past
        // the string is read.
        if (p[digits] < '0' || p[digits] > '9') return 0;
        year = year * 10 + (p[digits] - '0');
    }
    if (p[4] != 0) return 0;
    return year * 10000 + month * 100 + day;
}

KOBA_CONST_RETURNS_BEGIN
OAPIFUNC const MESHHANDLE oapiLoadMeshGlobal(const char *fname) {
    if (!fname || !*fname) return nullptr;
    std::vector<std::string> &names = sim::MeshNames();
    // Loading the same name again returns the same handle: the first name has handle 1, the second
    // 2. The comparison is case-sensitive.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == fname) return (MESHHANDLE)(uintptr_t)(i + 1);
    names.push_back(fname);
    return (MESHHANDLE)(uintptr_t)names.size();
}
KOBA_CONST_RETURNS_END

namespace {

// A vessel a module asked for and the world refused: the module may only say
// that something failed, so the transcript says what was refused and why.
OBJHANDLE Created(HostVesselData *v, const char *name, const char *classname) {
    if (!v) Transcript("refused", "create " + TranscriptName(name) + " " + TranscriptWords(classname) + ": " + W().lastError);
    return HandleOf(v);
}

}  // namespace

OAPIFUNC OBJHANDLE oapiCreateVessel(const char *name, const char *classname, const VESSELSTATUS &status) {
    if (!name || !classname) return nullptr;
    VESSELSTATUS2 vs = Status1To2(status);
    return Created(CreateVesselRecord(name, classname, &vs, nullptr, true, false), name, classname);
}

OAPIFUNC OBJHANDLE oapiCreateVesselEx(const char *name, const char *classname, const void *status) {
    if (!name || !classname) return nullptr;
    const VESSELSTATUS2 *vs = static_cast<const VESSELSTATUS2 *>(status);
    VESSELSTATUS2 def;
    // The version is checked before the status is used, since the caller passes an untyped
    // pointer. A null or different version is replaced by a zeroed version 2 status with status 1.
    if (!vs || vs->version != 2) {
        memset(&def, 0, sizeof def);
        def.version = 2;
        def.status = 1;
        vs = &def;
    }
    return Created(CreateVesselRecord(name, classname, vs, nullptr, true, false), name, classname);
}

OAPIFUNC bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget) {
    return DeleteVesselRecord(RecordOf(hVessel), HandleToU32(hAlternativeCameraTarget));
}

OAPIFUNC OBJHANDLE oapiGetObjectByName(char *name) {
    if (!name) return nullptr;
    // The body is compared first, so a vessel that bears its name is not returned here.
    if (strcmp(name, BodyName()) == 0) return BodyHandle();
    return HandleOf(RecordByName(name));
}

OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char *name, int n) {
    if (!name || n <= 0) return;
    const char *src = nullptr;
    if (hObj == BodyHandle())
        src = BodyName();
    else if (HostVesselData *v = RecordOf(hObj))
        src = v->name.c_str();
    if (!src) {
        name[0] = 0;
        return;
    }
    // Cuts the name to n - 1 characters and terminates it: with n = 4, "Earth" becomes "Ear".
    snprintf(name, (size_t)n, "%s", src);
}

OAPIFUNC DWORD oapiGetVesselCount() { return (DWORD)W().vessels.size(); }

OAPIFUNC OBJHANDLE oapiGetVesselByIndex(int index) {
    // Before the world is made there is no vessel, and nothing to make it for.
    const WorldState *w = g_world;
    // Unsigned, a negative index is out of range with those past the end.
    if (!w || (unsigned)index >= w->vessels.size()) return nullptr;
    return U32ToHandle(w->vessels[(unsigned)index]->handle);
}

OAPIFUNC VESSEL *oapiGetVesselInterface(OBJHANDLE hVessel) {
    HostVesselData *v = RecordOf(hVessel);
    return v ? v->iface : nullptr;
}

OAPIFUNC OBJHANDLE oapiGetFocusObject() { return U32ToHandle(W().focus); }

OAPIFUNC OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel) {
    // Read before SetFocus changes it, as the caller gets the former focus back. A refused change
    // returns null.
    OBJHANDLE previous = U32ToHandle(W().focus);
    if (!SetFocus(hVessel)) return nullptr;
    return previous;
}

OAPIFUNC double oapiGetEmptyMass(OBJHANDLE hVessel) {
    HostVesselData *v = RecordOf(hVessel);
    return v ? v->emptyMass : 0.0;
}

OAPIFUNC void oapiSetEmptyMass(OBJHANDLE hVessel, double mass) {
    if (HostVesselData *v = RecordOf(hVessel)) v->emptyMass = mass;
}

// A handle without a vessel record gives the origin, which is also where the reference body
// stands.
OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3 *pos) {
    if (!pos) return;
    HostVesselData *v = RecordOf(hObj);
    *pos = v ? v->pos : _V(0, 0, 0);
}

OAPIFUNC void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3 *vel) {
    if (!vel) return;
    HostVesselData *v = RecordOf(hObj);
    *vel = v ? v->vel : _V(0, 0, 0);
}

OAPIFUNC double oapiGetSimTime() { return W().simt; }
OAPIFUNC double oapiGetSimStep() { return W().simdt; }
OAPIFUNC double oapiGetSysTime() { return W().syst; }
OAPIFUNC double oapiGetTimeAcceleration() { return W().warp; }
OAPIFUNC void oapiSetTimeAcceleration(double warp) { SetTimeAcceleration(warp); }

OAPIFUNC double oapiRand() { return NextRand(); }
OAPIFUNC char *oapiDebugString() { return W().debug; }

// The two unnamed parameters are ignored: neither an initial text nor a length reaches the box.
OAPIFUNC void oapiOpenInputBox(char *title, bool (*Clbk)(void *, char *, void *), char *, int, void *usrdata) {
    OpenInputBox(title, Clbk, usrdata);
}

OAPIFUNC void oapiSetDefNavDisplay(int mode) { W().defNavDisplay = mode; }
OAPIFUNC void oapiSetDefRCSDisplay(int mode) { W().defRcsDisplay = mode; }

// The C linkage keeps the exported name unmangled, so it can be looked up as plain text. A null or
// empty kind is written as "-".
extern "C" OAPIFUNC void SimTranscriptLine(const char *kind, const char *text) {
    Transcript(kind && *kind ? kind : "-", TranscriptWords(text ? text : ""));
}
