// The crew add-on stand-in: Modules/Zemo.dll.
//
// - The action-area block, handed out by "GetActionStructureAdress".
// - The vessel class "ZEmo": walking crew members and transfer carriers.
//   A walker stands on the surface and, once sent to a vessel, walks at a
//   walking pace to that vessel's airlock (read from its "ZEmo" point). It
//   steps into the airlock box only while the door is open and a seat is
//   free, and only then shows its "Z-Em" point, which is what the receiving
//   vessel's scan looks for. A carrier ("ZEmoT...") only waits to be taken in.
// - Walkers trigger the active action areas they stand in.
// - The steering exports of CrewAddonControl.h.
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "addons/common/AirlockPoint.h"
#include "addons/crew/CrewAddonControl.h"
#include "addons/crew/ZemoWalker.h"
#include "host/CrewAddon.h"
#include "host/Host.h"

namespace {

ActionAreaBlock actionBlock;  // zero when the module is loaded
std::vector<ZEmoVessel *> vessels;
// Set while ZemoSpawnWalker creates a walker: it is given its body by the
// caller, so a record left in the EVA file by an earlier EVA of the same
// name is not its own.
bool spawning = false;

// The records in use, in index order, as found by the last look at the whole
// block. Records are taken into use by their owners' post-steps, each taking
// a free one counting it in usedCount, or by anyone between steps: the list is
// built again at the first look of every step (a walker's pre-step marks it
// stale), when usedCount moves, and when walkers come or go. Within the list
// every field is read as it is now, so an area switched on or off, or given
// up, in the middle of a step counts at once.
std::vector<int> inUseRecords;
bool inUseStale = true;
int32_t inUseCount = 0;  // usedCount when the list was built

const std::vector<int> &InUseRecords() {
    if (inUseStale || inUseCount != actionBlock.usedCount) {
        inUseRecords.clear();
        for (int i = 0; i < ACTION_AREA_RECORDS; ++i)
            if (actionBlock.records[i].inUse == 1) inUseRecords.push_back(i);
        inUseCount = actionBlock.usedCount;
        inUseStale = false;
    }
    return inUseRecords;
}

const double WALK_SPEED = 1.4;        // m/s
const double SPAWN_DISTANCE = 10.0;   // m in front of the airlock box centre
const double WAIT_DISTANCE = 1.5;     // m in front of the box's +z face
const double STANDING_HEIGHT = 1.0;   // m of the walker's origin above its feet

// Blank and '_' are the same letter in crew vessel names: names are written
// with blanks and the vessels carry them with '_'.
bool SameNameLetter(char a, char b) {
    if (a == '_') a = ' ';
    if (b == '_') b = ' ';
    return a == b;
}

// A body value from an attachment point, as an int a scenario line reads back.
int BoundedBody(double v) {
    if (!(v > -1e6 && v < 1e6)) return 0;
    return (int)v;
}

}  // namespace

bool ZemoNameMatches(const char *recordName, const char *vesselName) {
    if (!recordName || !vesselName) return false;
    size_t i = 0;
    for (; recordName[i] && vesselName[i]; ++i)
        if (!SameNameLetter(recordName[i], vesselName[i])) return false;
    if (recordName[i]) return false;
    if (i == 0) return false;
    // A vessel name taken already gets a number appended by its creator.
    for (const char *p = vesselName + i; *p; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

ActionAreaBlock *ZemoActionBlock() { return &actionBlock; }

ZEmoVessel *ZemoFind(OBJHANDLE h) {
    if (!h) return nullptr;
    for (ZEmoVessel *v : vessels)
        if (v->GetHandle() == h) return v;
    return nullptr;
}

ZEmoVessel::ZEmoVessel(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel) {
    std::snprintf(meshName, sizeof meshName, "%s", "zemo/default");
    vessels.push_back(this);
    inUseStale = true;
}

ZEmoVessel::~ZEmoVessel() {
    for (size_t i = 0; i < vessels.size(); ++i)
        if (vessels[i] == this) {
            vessels.erase(vessels.begin() + (long)i);
            break;
        }
    inUseStale = true;
}

bool ZEmoVessel::IsCarrier() const {
    const char *n = GetName();
    return n && std::strncmp(n, "ZEmoT", 5) == 0;
}

bool ZEmoVessel::ReadEvaRecord() {
    FILE *f = HostOpenFile(ZEMO_EVA_FILE, "rb");
    if (!f) return false;
    TransferRecord r;
    size_t got = std::fread(&r, 1, sizeof r, f);
    std::fclose(f);
    if (got != sizeof r) return false;
    // The record comes from another module: its texts need not be terminated.
    r.crewName[sizeof r.crewName - 1] = 0;
    r.meshName[sizeof r.meshName - 1] = 0;
    if (!ZemoNameMatches(r.crewName, GetName())) return false;
    std::snprintf(crewName, sizeof crewName, "%s", r.crewName);
    if (r.meshName[0]) std::snprintf(meshName, sizeof meshName, "%s", r.meshName);
    age = r.age;
    pulse = r.pulse;
    weight = r.weight;
    fromEvaRecord = true;
    return true;
}

void ZEmoVessel::clbkSetClassCaps(FILEHANDLE) {
    const char *n = GetName();
    std::snprintf(crewName, sizeof crewName, "%s", n ? n : "");
    if (!IsCarrier() && !spawning) ReadEvaRecord();
    SetSize(1.0);
    SetEmptyMass(weight > 0 ? weight + 40.0 : 100.0);  // the person and the suit
    SetTouchdownPoints(_V(0, -STANDING_HEIGHT, 0.2), _V(-0.2, -STANDING_HEIGHT, -0.2),
                       _V(0.2, -STANDING_HEIGHT, -0.2));
    // Every vessel of the class has a child-side point of its own, so that a
    // carrier, to which its sender adds a "Z-Em" point, has the two a receiving
    // scan asks for; a walker's own "Z-Em" point always comes after it.
    body = CreateAttachment(true, _V(0, 0, 0), _V(0, 1, 0), _V(0, 0, 1), "ZEmoBody", false);
    MESHHANDLE mesh = oapiLoadMeshGlobal(meshName);
    if (mesh) InsertMesh(mesh, 0);
}

void ZEmoVessel::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    if (IsCarrier()) {
        // Its sender's "Z-Em" point (after the class's own one) is what a
        // receiving scan asks for: it must come back with the carrier.
        unsigned long n = AttachmentCount(true);
        ATTACHMENTHANDLE last = n >= 2 ? GetAttachmentHandle(true, n - 1) : nullptr;
        if (AirlockIdIs(this, last, ZEMO_WALKER_ID)) {
            VECTOR3 pos, dir, rot;
            GetAttachmentParams(last, pos, dir, rot);
            char buf[160];
            const WalkerPointNumbers body = WalkerPointFromPosition(pos);
            std::snprintf(buf, sizeof buf, "%d %d %d", BoundedBody(body.age), BoundedBody(body.pulse),
                          BoundedBody(body.weight));
            oapiWriteScenario_string(scn, const_cast<char *>("ZEMO_CARRIER"), buf);
        }
        return;
    }
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d %d %d", age, pulse, weight);
    oapiWriteScenario_string(scn, const_cast<char *>("ZEMO_BODY"), buf);
    oapiWriteScenario_string(scn, const_cast<char *>("ZEMO_MESH"), const_cast<char *>(meshName));
    if (target && AirlockVesselExists(target)) {
        char name[96] = {0};
        oapiGetObjectName(target, name, (int)sizeof name - 1);
        name[sizeof name - 1] = 0;
        if (name[0]) oapiWriteScenario_string(scn, const_cast<char *>("ZEMO_WALKTO"), name);
    }
}

void ZEmoVessel::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    char *line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (!line) break;
        int a, p, w;
        if (IsCarrier() && !std::strncmp(line, "ZEMO_CARRIER ", 13) &&
            std::sscanf(line + 13, "%d %d %d", &a, &p, &w) == 3) {
            if (!carrierPoint)
                carrierPoint = CreateAttachment(true, WalkerPointPosition(a, p, w), _V(0, 0, 0), _V(0, 0, 0),
                                                ZEMO_WALKER_ID, false);
        } else if (!std::strncmp(line, "ZEMO_BODY ", 10) && std::sscanf(line + 10, "%d %d %d", &a, &p, &w) == 3) {
            age = a;
            pulse = p;
            weight = w;
            SetEmptyMass(weight > 0 ? weight + 40.0 : 100.0);
        } else if (!std::strncmp(line, "ZEMO_MESH ", 10)) {
            std::snprintf(meshName, sizeof meshName, "%.39s", line + 10);
            MESHHANDLE mesh = oapiLoadMeshGlobal(meshName);
            if (mesh) InsertMesh(mesh, 0);  // in place of the class's default
        } else if (!std::strncmp(line, "ZEMO_WALKTO ", 12)) {
            std::snprintf(pendingTarget, sizeof pendingTarget, "%.95s", line + 12);
        } else {
            ParseScenarioLineEx(line, status);
        }
    }
}

void ZEmoVessel::clbkPostCreation() {
    if (pendingTarget[0]) {
        OBJHANDLE t = oapiGetObjectByName(pendingTarget);
        if (t && t != GetHandle()) target = t;
        pendingTarget[0] = 0;
    }
}

void ZEmoVessel::SetBody(const char *name, int a, int p, int w) {
    if (name) std::snprintf(crewName, sizeof crewName, "%s", name);
    age = a;
    pulse = p;
    weight = w;
    SetEmptyMass(weight > 0 ? weight + 40.0 : 100.0);
    if (zem) ShowWalkerPoint(true);  // republish the new values
}

bool ZEmoVessel::SendTo(OBJHANDLE t) {
    if (IsCarrier() || !t || t == GetHandle() || !AirlockVesselExists(t)) return false;
    target = t;
    entering = false;
    return true;
}

void ZEmoVessel::ShowWalkerPoint(bool show) {
    if (show) {
        VECTOR3 pos = WalkerPointPosition(age, pulse, weight), zero = _V(0, 0, 0);
        if (zem)
            SetAttachmentParams(zem, pos, zero, zero);
        else
            zem = CreateAttachment(true, pos, zero, zero, ZEMO_WALKER_ID, false);
    } else if (zem) {
        DelAttachment(zem);
        zem = nullptr;
    }
}

void ZEmoVessel::StepTowards(VESSEL *ref, const VECTOR3 &goal, double dist) {
    VECTOR3 g;
    GetGlobalPos(g);
    VECTOR3 here = AirlockLocalOf(ref, g);
    // Walk over the ground: the height is the ground's, not the goal's.
    double dx = goal.x - here.x, dz = goal.z - here.z;
    double len = std::sqrt(dx * dx + dz * dz);
    if (len < 1e-9) return;
    double s = len <= dist ? 1.0 : dist / len;
    ZemoPlaceOnSurface(this, ref, _V(here.x + dx * s, here.y, here.z + dz * s));
}

// The centre of the first active action area of owner, in owner's frame.
static bool ActiveAreaOf(OBJHANDLE owner, VECTOR3 *centre) {
    uint32_t id = HandleToU32(owner);
    for (int i : InUseRecords()) {
        const ActionArea &a = actionBlock.records[i];
        if (a.inUse == 1 && a.active == 1 && a.ownerVessel == id) {
            std::memcpy(centre, &a.position, sizeof *centre);  // a packed field
            return true;
        }
    }
    return false;
}

void ZEmoVessel::Walk(double simdt) {
    if (!target) return;
    if (!AirlockVesselExists(target)) {
        target = nullptr;
        entering = false;
        ShowWalkerPoint(false);
        return;
    }
    VESSEL *t = oapiGetVesselInterface(target);
    AirlockPoint lock = {};
    if (!t || !ReadAirlockPoint(t, lock)) {
        // Nowhere to go yet: stand and keep nothing on show.
        entering = false;
        ShowWalkerPoint(false);
        return;
    }
    entering = lock.CanEnter();
    ShowWalkerPoint(entering);
    VECTOR3 c = lock.Centre();
    // Shut out, a walker goes to the vessel's active action area, if it has
    // one, the way a crew member outside would to wake the crew inside;
    // otherwise it waits in front of the airlock.
    VECTOR3 area;
    VECTOR3 goal = entering                        ? c
                   : ActiveAreaOf(target, &area) ? area
                                                  : _V(c.x, c.y, lock.zMax + WAIT_DISTANCE);
    if (simdt > 0) StepTowards(t, goal, WALK_SPEED * simdt);
}

void ZEmoVessel::CheckActionAreas() {
    VECTOR3 g;
    GetGlobalPos(g);
    // The areas the walker stands in after this step and that count as
    // triggered during the stay; every other one is re-armed.
    std::vector<int> staying;
    for (int i : InUseRecords()) {
        const ActionArea &a = actionBlock.records[i];
        bool inside = false;
        if (a.inUse == 1 && a.active == 1) {
            OBJHANDLE owner = U32ToHandle(a.ownerVessel);
            VESSEL *o = (owner != GetHandle() && AirlockVesselExists(owner)) ? oapiGetVesselInterface(owner)
                                                                              : nullptr;
            if (o) {
                VECTOR3 d = AirlockLocalOf(o, g);
                double ex = d.x - a.position.x, ey = d.y - a.position.y, ez = d.z - a.position.z;
                inside = std::sqrt(ex * ex + ey * ey + ez * ez) <= a.radius;
            }
        }
        if (!inside) continue;
        if (triggered[(size_t)i]) {
            staying.push_back(i);
            continue;
        }
        if (actionBlock.eventVessel != 0) continue;
        actionBlock.eventVessel = a.ownerVessel;
        actionBlock.eventAreaId = a.areaId;
        triggered[(size_t)i] = true;
        staying.push_back(i);
    }
    for (int i : triggeredAreas) triggered[(size_t)i] = false;
    for (int i : staying) triggered[(size_t)i] = true;
    triggeredAreas.swap(staying);
}

void ZEmoVessel::clbkPreStep(double, double, double) { inUseStale = true; }

void ZEmoVessel::clbkPostStep(double, double simdt, double) {
    if (IsCarrier()) return;
    Walk(simdt);
    CheckActionAreas();
}

// ---------------------------------------------------------------- exports

DLLCLBK VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel) { return new ZEmoVessel(hvessel, flightmodel); }

DLLCLBK void ovcExit(VESSEL *vessel) { delete (ZEmoVessel *)vessel; }

DLLCLBK ActionAreaBlock *GetActionStructureAdress(void) { return &actionBlock; }

DLLCLBK OBJHANDLE ZemoSpawnWalker(const char *name, int age, int pulse, int weight, OBJHANDLE target) {
    // "ZEmo_" + name must fit a crew vessel name of 38 characters.
    if (!name || !target || !AirlockVesselExists(target)) return nullptr;
    size_t len = 0;
    while (len < 34 && name[len]) ++len;
    if (len == 0 || len > 33) return nullptr;
    char vesselName[40];
    std::snprintf(vesselName, sizeof vesselName, "ZEmo_%s", name);
    for (char *p = vesselName; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (c < 0x20 || c == 0x7f) return nullptr;
        if (c == ' ') *p = '_';
    }
    if (oapiGetObjectByName(vesselName)) return nullptr;
    VESSEL *t = oapiGetVesselInterface(target);
    AirlockPoint lock = {};
    if (!t || !ReadAirlockPoint(t, lock)) return nullptr;
    VECTOR3 c = lock.Centre();
    VECTOR3 start = _V(c.x, c.y, c.z + SPAWN_DISTANCE);
    spawning = true;
    OBJHANDLE h = ZemoCreateOnSurface(vesselName, t, start);
    spawning = false;
    ZEmoVessel *w = ZemoFind(h);
    if (!w) return nullptr;
    char personName[40];
    std::snprintf(personName, sizeof personName, "ZEmo_%s", name);
    w->SetBody(personName, age, pulse, weight);
    w->SendTo(target);
    return h;
}

DLLCLBK int ZemoWalkTo(OBJHANDLE walker, OBJHANDLE target) {
    ZEmoVessel *w = ZemoFind(walker);
    return (w && w->SendTo(target)) ? 1 : 0;
}

DLLCLBK int ZemoTrigger(OBJHANDLE vessel, int areaId) {
    if (!vessel) return 0;
    uint32_t owner = HandleToU32(vessel);
    for (int i = 0; i < ACTION_AREA_RECORDS; ++i) {
        const ActionArea &a = actionBlock.records[i];
        if (a.inUse != 1 || a.active != 1 || a.ownerVessel != owner || a.areaId != areaId) continue;
        // The event slot holds one event: an unread one is not overwritten.
        if (actionBlock.eventVessel != 0)
            return (actionBlock.eventVessel == owner && actionBlock.eventAreaId == areaId) ? 1 : 0;
        actionBlock.eventVessel = owner;
        actionBlock.eventAreaId = areaId;
        return 1;
    }
    return 0;
}
