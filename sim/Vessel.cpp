// VESSEL and VESSEL2 as the host implements them. Every call reaches the
// vessel's record through the member `vessel`, set once when the module
// constructs its object (the record exists before ovcInit runs).
#include <cmath>
#include <cstring>

#include "sim/WorldState.h"

using sim::RecordOf;

namespace {
// Calls on an object whose handle the host does not know land here, harmlessly.
HostVesselData &Detached() {
    // One record serves every object with an unknown handle and lives until the process ends, so
    // what one such object writes, another reads back.
    static HostVesselData record;
    return record;
}

// Linear search that works for any record type with an `id` member. The pointer returned points
// into the vector, so it is good only until the vector grows or loses an element. An unknown id
// gives null.
template <class T>
T *FindById(std::vector<T> &items, uint32_t id) {
    for (T &item : items)
        if (item.id == id) return &item;
    return nullptr;
}

// The handles a module gets for propellants, thrusters, docks and the like are record ids dressed
// as pointers, not addresses, so they must never be dereferenced. A null handle becomes id 0.
uint32_t IdOf(const void *h) { return (uint32_t)(uintptr_t)h; }
template <class H>
H HandleFromId(uint32_t id) {
    // Widened to pointer size first, so that IdOf gets the same 32 bits back.
    return reinterpret_cast<H>((uintptr_t)id);
}

// A landed vessel rests on its (new) lowest point.
void Rest(HostVesselData *v) {
    // Longitude, latitude and heading are passed back unchanged, so the vessel is set down again
    // where it stands. A vessel that follows another is left out, because its place is derived
    // from the one it follows.
    if (v->landed && v->alive && v->handle && !v->followOf) sim::PlaceLanded(v, v->lng, v->lat, v->hdg);
}
}  // namespace

// After construction `vessel` is never null, which is why the methods below use it without a test.
// The flight model goes only into a record the host knows, not into the shared detached one.
VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel) {
    HostVesselData *v = RecordOf(hVessel);
    vessel = v ? v : &Detached();
    flightmodel = (short)fmodel;
    version = 0;
    if (v) v->flightModel = fmodel;
}

KOBA_CONST_RETURNS_BEGIN
const OBJHANDLE VESSEL::GetHandle() const { return U32ToHandle(vessel->handle); }
KOBA_CONST_RETURNS_END
// The names are the record's own strings: a module that writes into them
// writes into the host's copy, as in the simulator.
char *VESSEL::GetName() const { return &vessel->name[0]; }
char *VESSEL::GetClassName() const { return &vessel->className[0]; }
int VESSEL::GetFlightModel() const { return vessel->flightModel; }

void VESSEL::SetSize(double size) const {
    vessel->size = size;
    // Without touchdown points a new size places a landed vessel anew. Once SetTouchdownPoints has
    // run, the size no longer moves it.
    if (!vessel->touchdownSet) Rest(vessel);
}
double VESSEL::GetSize() const { return vessel->size; }
void VESSEL::SetEmptyMass(double m) const { vessel->emptyMass = m; }
double VESSEL::GetEmptyMass() const { return vessel->emptyMass; }
double VESSEL::GetMass() const { return sim::TotalMass(vessel); }
void VESSEL::SetCW(double zp, double zn, double x, double y) const {
    vessel->cw[0] = zp;
    vessel->cw[1] = zn;
    vessel->cw[2] = x;
    vessel->cw[3] = y;
    // The flag tells values the module gave from the record's initial ones, even when the numbers
    // are equal. The two moment scales and the camera range below do the same.
    vessel->cwSet = true;
}
void VESSEL::SetWingAspect(double aspect) const { vessel->wingAspect = aspect; }
void VESSEL::SetWingEffectiveness(double eff) const { vessel->wingEffectiveness = eff; }
void VESSEL::SetCrossSections(const VECTOR3 &cs) const { vessel->crossSections = cs; }
void VESSEL::SetRotDrag(const VECTOR3 &rd) const { vessel->rotDrag = rd; }
void VESSEL::SetPitchMomentScale(double scale) const {
    vessel->pitchMomentScale = scale;
    vessel->pitchMomentScaleSet = true;
}
void VESSEL::SetBankMomentScale(double scale) const {
    vessel->bankMomentScale = scale;
    vessel->bankMomentScaleSet = true;
}
void VESSEL::SetPMI(const VECTOR3 &pmi) const { vessel->pmi = pmi; }
void VESSEL::SetCameraOffset(const VECTOR3 &co) const { vessel->cameraOffset = co; }
void VESSEL::SetCameraRotationRange(double left, double right, double up, double down) const {
    vessel->cameraRange = {left, right, up, down};
    vessel->cameraRangeSet = true;
}
void VESSEL::SetCameraDefaultDirection(const VECTOR3 &cd) const { vessel->cameraDirection = cd; }
void VESSEL::SetLiftCoeffFunc(LiftCoeffFunc lcf) const { vessel->liftFn = lcf; }

// The first call on a vessel without ports creates port 0. Later calls rewrite that port in place,
// so its id and its mate survive and handles already given out still find it.
void VESSEL::SetDockParams(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) const {
    if (vessel->docks.empty()) {
        CreateDock(pos, dir, rot);
        return;
    }
    sim::DockRecord &d = vessel->docks[0];
    d.pos = pos;
    d.dir = dir;
    d.rot = rot;
}

// The history gains an entry on each call, while `touchdown` holds just the latest three points.
// Rest comes last because it has to see the new points.
void VESSEL::SetTouchdownPoints(const VECTOR3 &pt1, const VECTOR3 &pt2, const VECTOR3 &pt3) const {
    vessel->touchdown[0] = pt1;
    vessel->touchdown[1] = pt2;
    vessel->touchdown[2] = pt3;
    vessel->touchdownSet = true;
    vessel->touchdownHistory.push_back({pt1, pt2, pt3});
    Rest(vessel);
}

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxmass, double mass, double efficiency) const {
    if (maxmass < 0) maxmass = 0;
    // A mass outside 0..maxmass means a full tank: with maxmass 500, both -1 and 600 give 500. The
    // maximum is corrected first, so a maxmass of -5 ends with both values at 0.
    if (mass < 0 || mass > maxmass) mass = maxmass;
    sim::PropellantRecord p = {sim::NextObjectId(), maxmass, mass, efficiency};
    vessel->propellants.push_back(p);
    return HandleFromId<PROPELLANT_HANDLE>(p.id);
}

void VESSEL::ClearPropellantResources() const {
    vessel->propellants.clear();
    // The thrusters stay, but their link is set to 0 so that none keeps the id of a resource that
    // is gone.
    for (sim::ThrusterRecord &t : vessel->thrusters) t.propellant = 0;
}

double VESSEL::GetPropellantMass(PROPELLANT_HANDLE ph) const {
    sim::PropellantRecord *p = FindById(vessel->propellants, IdOf(ph));
    return p ? p->mass : 0.0;
}

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3 &pos, const VECTOR3 &dir, double maxth0,
                                       PROPELLANT_HANDLE hp, double isp0, double isp_ref,
                                       double p_ref) const {
    // The propellant handle is stored as its id and not looked up here. A null handle leaves the
    // thruster with link 0, the same value ClearPropellantResources writes.
    sim::ThrusterRecord t = {sim::NextObjectId(), pos, dir, maxth0, IdOf(hp), isp0, isp_ref, p_ref, 0.0};
    // A vessel defines its thrusters one after another: room for a set.
    if (vessel->thrusters.capacity() == 0) vessel->thrusters.reserve(16);
    vessel->thrusters.push_back(t);
    return HandleFromId<THRUSTER_HANDLE>(t.id);
}

THGROUP_HANDLE VESSEL::CreateThrusterGroup(THRUSTER_HANDLE *th, int nth, THGROUP_TYPE type) const {
    // Built in place, its members in one allocation of their final size.
    if (vessel->thrusterGroups.capacity() == 0) vessel->thrusterGroups.reserve(16);
    vessel->thrusterGroups.emplace_back();
    // The reference stays valid because nothing is added to the list of groups before the method
    // returns.
    sim::ThrusterGroupRecord &g = vessel->thrusterGroups.back();
    g.id = sim::NextObjectId();
    g.type = type;
    // A null array or a count of zero or less still makes a group, with a valid handle and no
    // members.
    if (th && nth > 0) {
        g.thrusters.resize((size_t)nth);
        for (int i = 0; i < nth; ++i) g.thrusters[(size_t)i] = IdOf(th[i]);
    }
    return HandleFromId<THGROUP_HANDLE>(g.id);
}

bool VESSEL::SetAttitudeMode(int mode) const {
    vessel->attitudeMode = mode;
    return true;
}
int VESSEL::GetAttitudeMode() const { return vessel->attitudeMode; }

// The force goes into two lists, so emptying one of them leaves the other whole.
void VESSEL::AddForce(const VECTOR3 &F, const VECTOR3 &r) const {
    sim::ForceRecord f = {F, r};
    vessel->forces.push_back(f);
    vessel->forceHistory.push_back(f);
}

// Puts a mesh at the asked index and returns the index really used, which can differ from the
// request. An occupied slot is overwritten, with its offset and visibility reset.
UINT VESSEL::InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3 *ofs) const {
    std::vector<sim::MeshRecord> &meshes = vessel->meshes;
    // An index of -1, or one more than 1000 past the end, means append, which keeps a wild index
    // from growing the list without bound. With 2 meshes, 2000 becomes 2, while 5 is taken as it
    // is and leaves slots 2 to 4 empty.
    if (idx == (unsigned int)-1 || idx > meshes.size() + 1000) idx = (unsigned int)meshes.size();
    if (idx >= meshes.size()) {
        // Filler for skipped slots: `used` is false, so a gap can be told from a mesh whose name
        // is empty.
        sim::MeshRecord empty = {std::string(), _V(0, 0, 0), MESHVIS_EXTERNAL, false};
        meshes.resize(idx + 1, empty);
    }
    sim::MeshRecord &m = meshes[idx];
    m.name = sim::MeshName(hMesh);
    m.offset = ofs ? *ofs : _V(0, 0, 0);
    m.visibility = MESHVIS_EXTERNAL;
    m.used = true;
    // Changes are logged in call order. An insert carries the mesh name and mode 0, a visibility
    // change carries the mode and an empty name.
    sim::MeshChange c = {sim::MeshChange::INSERT, idx, m.name, 0};
    vessel->meshChanges.push_back(c);
    return idx;
}

void VESSEL::SetMeshVisibilityMode(UINT idx, WORD mode) const {
    // An index past the end changes nothing and leaves no entry in the change log.
    if (idx >= vessel->meshes.size()) return;
    vessel->meshes[idx].visibility = mode;
    sim::MeshChange c = {sim::MeshChange::VISIBILITY, idx, std::string(), mode};
    vessel->meshChanges.push_back(c);
}

UINT VESSEL::CreateAnimation(double initial_state) const {
    sim::AnimationRecord a;
    a.initialState = initial_state;
    a.state = initial_state;
    a.setCalls = 0;
    vessel->animations.push_back(a);
    // Animations are addressed by position, unlike thrusters or docks, which have ids. The index
    // just added is the new size less one.
    return (unsigned int)vessel->animations.size() - 1;
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(UINT anim, double state0, double state1,
                                                        MGROUP_TRANSFORM *trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    // A bad animation index gives null before an id is drawn. A null parent is stored as id 0.
    if (anim >= vessel->animations.size()) return nullptr;
    sim::AnimComponentRecord c = {sim::NextObjectId(), state0, state1, trans, IdOf(parent)};
    vessel->animations[anim].components.push_back(c);
    return HandleFromId<ANIMATIONCOMPONENT_HANDLE>(c.id);
}

// The state is stored as given, without clamping. The counter rises even when the state stays the
// same, so it counts calls rather than changes.
bool VESSEL::SetAnimation(UINT anim, double state) const {
    if (anim >= vessel->animations.size()) return false;
    vessel->animations[anim].state = state;
    vessel->animations[anim].setCalls++;
    return true;
}

void VESSEL::AddBeacon(BEACONLIGHTSPEC *bs) {
    if (bs) vessel->beacons.push_back(bs);
}

// `atmOverride` switches pressure and airspeed together. The horizon airspeed vector has an
// override flag of its own.
double VESSEL::GetAtmPressure() const { return vessel->atmOverride ? vessel->atmPressure : vessel->pressure; }
double VESSEL::GetAirspeed() const { return vessel->atmOverride ? vessel->atmAirspeed : vessel->airspeed; }
bool VESSEL::GetHorizonAirspeedVector(VECTOR3 &v) const {
    v = vessel->horizonOverride ? vessel->horizonOverrideValue : vessel->horizonAirspeed;
    return true;
}
double VESSEL::GetAltitude() const { return vessel->altitude; }
bool VESSEL::GroundContact() const {
    // The override has three states: negative means none, so the record's own contact flag counts,
    // 1 forces contact, and 0 or any other value forces no contact.
    return vessel->groundContactOverride >= 0 ? vessel->groundContactOverride == 1 : vessel->groundContact;
}
// Gives the weight in the vessel's own frame. At the body's centre there is no direction to pull
// in and the division would be by zero, so the result is a zero vector and false.
bool VESSEL::GetWeightVector(VECTOR3 &G) const {
    double r = sim::Length(vessel->pos);
    if (r == 0) {
        G = _V(0, 0, 0);
        return false;
    }
    // A landed vessel weighs what it weighs on the surface itself; a flying
    // one what gravity gives at its distance.
    double rg = vessel->landed ? sim::BodyRadius() : r;
    // The position points from the body's centre to the vessel, so the negative factor turns it
    // inward. One r in the divisor cancels the vector's length and rg squared sets the strength:
    // in flight at r = 2 the factor is -GM/8, and times the length 2 this gives GM/4, that is
    // GM/r².
    VECTOR3 g = sim::Scale(vessel->pos, -sim::BodyGM() / (rg * rg * r));
    // Multiplying by the transposed rotation turns the global vector into the vessel's frame, as
    // in Global2Local.
    G = sim::MulMT(vessel->rot, sim::Scale(g, sim::TotalMass(vessel)));
    return true;
}

// Goes through the version 2 status so that both forms come from the same FillStatus2, then copies
// over what the older form has. Fields not copied stay zero.
void VESSEL::GetStatus(VESSELSTATUS &status) const {
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    sim::FillStatus2(vessel, &vs);
    memset(&status, 0, sizeof status);
    status.rpos = vs.rpos;
    status.rvel = vs.rvel;
    status.vrot = vs.vrot;
    status.arot = vs.arot;
    status.fuel = 0;
    // Fuel is the fraction left in the first propellant resource only: 150 of 600 gives 0.25.
    // Without a resource, or with a maximum of 0, it stays 0 and nothing is divided.
    if (!vessel->propellants.empty() && vessel->propellants[0].maxMass > 0)
        status.fuel = vessel->propellants[0].mass / vessel->propellants[0].maxMass;
    status.rbody = vs.rbody;
    status.status = vs.status;
}

void VESSEL::GetStatusEx(void *status) const {
    VESSELSTATUS2 *vs = static_cast<VESSELSTATUS2 *>(status);
    // The caller must set `version` to 2 before the call, since that is the only sign of what the
    // untyped pointer leads to. With any other value the structure is left untouched.
    if (!vs || vs->version != 2) return;
    sim::FillStatus2(vessel, vs);
}

void VESSEL::DefSetState(const VESSELSTATUS *status) const {
    if (!status || !vessel->handle) return;
    // The older status is converted first, so both forms are applied by the same code.
    sim::ApplyStatus2(vessel, sim::Status1To2(*status));
}

void VESSEL::DefSetStateEx(const void *status) const {
    const VESSELSTATUS2 *vs = static_cast<const VESSELSTATUS2 *>(status);
    if (!vs || vs->version != 2 || !vessel->handle) return;
    sim::ApplyStatus2(vessel, *vs);
}

void VESSEL::GetRotationMatrix(MATRIX3 &R) const { R = vessel->rot; }
void VESSEL::SetRotationMatrix(const MATRIX3 &R) const { vessel->rot = R; }
void VESSEL::GetAngularVel(VECTOR3 &avel) const { avel = vessel->vrot; }
void VESSEL::SetAngularVel(const VECTOR3 &avel) const {
    // A landed vessel does not turn, so the value is dropped without notice.
    if (!vessel->landed) vessel->vrot = avel;
}
void VESSEL::GetGlobalPos(VECTOR3 &pos) const { pos = vessel->pos; }
void VESSEL::GetGlobalVel(VECTOR3 &vel) const { vel = vessel->vel; }
void VESSEL::GetRelativePos(OBJHANDLE hRef, VECTOR3 &pos) const {
    // Starts at the origin, so the subtraction has defined values even if the call writes nothing.
    VECTOR3 ref = {0, 0, 0};
    oapiGetGlobalPos(hRef, &ref);
    pos = sim::Sub(vessel->pos, ref);
}
void VESSEL::GetRelativeVel(OBJHANDLE hRef, VECTOR3 &vel) const {
    VECTOR3 ref = {0, 0, 0};
    oapiGetGlobalVel(hRef, &ref);
    vel = sim::Sub(vessel->vel, ref);
}
void VESSEL::GlobalRot(const VECTOR3 &rloc, VECTOR3 &rglob) const { rglob = sim::MulM(vessel->rot, rloc); }
void VESSEL::Local2Global(const VECTOR3 &local, VECTOR3 &global) const {
    // The order matters: the point is rotated into global axes first and then shifted by the
    // vessel's position. Global2Local undoes the two steps in reverse, and the transposed matrix
    // serves as the inverse because the matrix is a rotation.
    global = sim::Add(sim::MulM(vessel->rot, local), vessel->pos);
}
void VESSEL::Global2Local(const VECTOR3 &global, VECTOR3 &local) const {
    local = sim::MulMT(vessel->rot, sim::Sub(global, vessel->pos));
}
void VESSEL::Local2Rel(const VECTOR3 &local, VECTOR3 &rel) const {
    // The reference body sits at the global origin.
    rel = sim::Add(sim::MulM(vessel->rot, local), vessel->pos);
}
KOBA_CONST_RETURNS_BEGIN
const OBJHANDLE VESSEL::GetSurfaceRef() const { return sim::BodyHandle(); }
KOBA_CONST_RETURNS_END

DOCKHANDLE VESSEL::CreateDock(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) const {
    // A new port is free: mate 0 and mate port -1, the same values UndockPort writes back.
    sim::DockRecord d = {sim::NextObjectId(), pos, dir, rot, 0, -1, false, 0};
    vessel->docks.push_back(d);
    return HandleFromId<DOCKHANDLE>(d.id);
}
UINT VESSEL::DockCount() const { return (UINT)vessel->docks.size(); }
DOCKHANDLE VESSEL::GetDockHandle(UINT n) const {
    if (n >= vessel->docks.size()) return nullptr;
    return HandleFromId<DOCKHANDLE>(vessel->docks[n].id);
}
// Gives the handle of the vessel docked at this port. An unknown dock handle gives null.
OBJHANDLE VESSEL::GetDockStatus(DOCKHANDLE hDock) const {
    sim::DockRecord *d = FindById(vessel->docks, IdOf(hDock));
    return d ? U32ToHandle(d->mate) : nullptr;
}
// Returns 0 when docked, 1 when the own port is taken, 2 when the target's port is taken and 3 for
// an unknown vessel, a port that does not exist or a vessel docking with itself. The last
// parameter is ignored.
int VESSEL::Dock(OBJHANDLE target, UINT n, UINT tgtn, UINT) const {
    HostVesselData *t = RecordOf(target);
    if (!t || !vessel->handle) return 3;
    return sim::DockPorts(vessel, n, t, tgtn);
}
// A valid port number frees that port alone, and -1 frees all ports but those docked to `exclude`.
// Any other number is refused. `exclude` plays no part when a single port is named.
bool VESSEL::Undock(UINT n, const OBJHANDLE exclude) const {
    if (!vessel->handle) return false;
    if (n < vessel->docks.size()) return sim::UndockPort(vessel, n, true);
    if (n != (unsigned int)-1) return false;
    bool any = false;  // every port but the one docked to exclude
    for (size_t i = 0; i < vessel->docks.size(); ++i) {
        uint32_t mate = vessel->docks[i].mate;
        // UndockPort stands on the left of the || so that it runs for each port. The other way
        // round, the first success would skip the rest.
        if (mate && mate != HandleToU32(exclude)) any = sim::UndockPort(vessel, (unsigned)i, true) || any;
    }
    return any;
}

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3 &pos, const VECTOR3 &dir,
                                          const VECTOR3 &rot, const char *id, bool loose) const {
    // A null id becomes an empty label, since a std::string must not be built from null.
    sim::AttachmentRecord a = {sim::NextObjectId(), toparent, pos, dir, rot, id ? id : "", loose};
    vessel->attachments.push_back(a);
    return HandleFromId<ATTACHMENTHANDLE>(a.id);
}
bool VESSEL::DelAttachment(ATTACHMENTHANDLE attachment) const {
    std::vector<sim::AttachmentRecord> &list = vessel->attachments;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == IdOf(attachment)) {
            // Erasing shifts the later entries down, so indices given to GetAttachmentHandle may
            // now mean another attachment. Handles stay good because they carry ids.
            list.erase(list.begin() + (long)i);
            return true;
        }
    }
    return false;
}
void VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3 &pos, const VECTOR3 &dir,
                                 const VECTOR3 &rot) const {
    sim::AttachmentRecord *a = FindById(vessel->attachments, IdOf(attachment));
    if (!a) return;
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
}
void VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3 &pos, VECTOR3 &dir,
                                 VECTOR3 &rot) const {
    sim::AttachmentRecord *a = FindById(vessel->attachments, IdOf(attachment));
    if (!a) {
        // The outputs are zeroed for an unknown handle, so the caller never reads variables left
        // unset.
        pos = dir = rot = _V(0, 0, 0);
        return;
    }
    pos = a->pos;
    dir = a->dir;
    rot = a->rot;
}
const char *VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
    sim::AttachmentRecord *a = FindById(vessel->attachments, IdOf(attachment));
    // The text belongs to the record: the pointer is good only until the list of attachments grows
    // or shrinks.
    return a ? a->label.c_str() : nullptr;
}
DWORD VESSEL::AttachmentCount(bool toparent) const {
    DWORD n = 0;
    for (const sim::AttachmentRecord &a : vessel->attachments)
        if (a.toParent == toparent) ++n;
    return n;
}
// The index counts only attachments of the asked direction, matching AttachmentCount. In a list of
// parent, child, parent, the call (true, 1) skips the child and gives the third entry.
ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
    for (const sim::AttachmentRecord &a : vessel->attachments) {
        if (a.toParent != toparent) continue;
        if (i == 0) return HandleFromId<ATTACHMENTHANDLE>(a.id);
        --i;
    }
    return nullptr;
}

void VESSEL::EnableIDS(DOCKHANDLE hDock, bool bEnable) const {
    if (sim::DockRecord *d = FindById(vessel->docks, IdOf(hDock))) d->idsEnabled = bEnable;
}
// The channel is stored whether or not IDS is enabled on the port. False means that the dock
// handle is unknown.
bool VESSEL::SetIDSChannel(DOCKHANDLE hDock, DWORD ch) const {
    sim::DockRecord *d = FindById(vessel->docks, IdOf(hDock));
    if (d) d->idsChannel = ch;
    return d != nullptr;
}
void VESSEL::EnableTransponder(bool enable) const { vessel->transponderEnabled = enable; }
bool VESSEL::SetTransponderChannel(DWORD ch) const {
    vessel->transponderChannel = ch;
    return true;
}

// ---- VESSEL2: the default callbacks ----------------------------------------------

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) { version = 1; }
void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}
void VESSEL2::clbkSaveState(FILEHANDLE scn) { SaveDefaultState(scn); }
// Reads the scenario until no line is left and hands each one to the default parser, which gets
// the status pointer passed through untouched.
void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    char *line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) ParseScenarioLineEx(line, status);
}
// DefSetStateEx does nothing with a status that is not version 2, so the same holds for this
// default.
void VESSEL2::clbkSetStateEx(const void *status) { DefSetStateEx(status); }
void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkFocusChanged(bool, OBJHANDLE, OBJHANDLE) {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
bool VESSEL2::clbkPlaybackEvent(double, double, const char *, const char *) { return false; }
void VESSEL2::clbkVisualCreated(VISHANDLE, int) {}
void VESSEL2::clbkVisualDestroyed(VISHANDLE, int) {}
void VESSEL2::clbkDrawHUD(int, const HUDPAINTSPEC *, HDC) {}
void VESSEL2::clbkRCSMode(int) {}
void VESSEL2::clbkADCtrlMode(DWORD) {}
void VESSEL2::clbkHUDMode(int) {}
void VESSEL2::clbkMFDMode(int, int) {}
void VESSEL2::clbkNavMode(int, bool) {}
void VESSEL2::clbkDockEvent(int, OBJHANDLE) {}
void VESSEL2::clbkAnimate(double) {}
// The key and mouse defaults answer 0 or false, meaning that the event was not consumed.
int VESSEL2::clbkConsumeDirectKey(char *) { return 0; }
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char *) { return 0; }
// The one cockpit loader that answers true by default. A module that overrides none of them thus
// has the generic cockpit but no panel and no virtual cockpit.
bool VESSEL2::clbkLoadGenericCockpit() { return true; }
bool VESSEL2::clbkLoadPanel(int) { return false; }
bool VESSEL2::clbkPanelMouseEvent(int, int, int, int) { return false; }
bool VESSEL2::clbkPanelRedrawEvent(int, int, SURFHANDLE) { return false; }
bool VESSEL2::clbkLoadVC(int) { return false; }
bool VESSEL2::clbkVCMouseEvent(int, int, VECTOR3 &) { return false; }
bool VESSEL2::clbkVCRedrawEvent(int, int, SURFHANDLE) { return false; }

// ---- Docking ---------------------------------------------------------------------

namespace sim {

namespace {
// Walks the chain of followed vessels: if A follows B and B follows C, the target C is found from
// A on the second pass. The walk ends at a vessel that is gone, and the limit of 64 steps stops it
// should the chain form a ring.
bool FollowsTransitively(HostVesselData *v, uint32_t target) {
    for (int depth = 0; v && v->followOf && depth < 64; ++depth) {
        if (v->followOf == target) return true;
        v = RecordOf(U32ToHandle(v->followOf));
    }
    return false;
}

// Joins two ports without calling any module. All checks come before the first write, so a result
// other than 0 leaves both vessels as they were.
int Pair(HostVesselData *a, unsigned int pa, HostVesselData *b, unsigned int pb) {
    if (a == b || pa >= a->docks.size() || pb >= b->docks.size()) return 3;
    if (a->docks[pa].mate) return 1;
    if (b->docks[pb].mate) return 2;
    // The link is kept on both sides, each port naming the other vessel and its port. UndockPort
    // relies on this to clear both.
    a->docks[pa].mate = b->handle;
    a->docks[pa].matePort = (int)pb;
    b->docks[pb].mate = a->handle;
    b->docks[pb].matePort = (int)pa;
    // One moves with the other from now on, keeping its offset. A landed
    // vessel stays where it is: the flying one follows it.
    HostVesselData *lead = a, *follower = b;
    // The first vessel leads unless only the second is landed. When both are landed, the first
    // still leads.
    if (b->landed && !a->landed) {
        lead = b;
        follower = a;
    }
    // A vessel follows one other at most, so an existing lead is kept. The second test prevents a
    // ring: if the lead already follows this vessel, directly or through others, the ports are
    // joined but no new link is made.
    if (!follower->followOf && !FollowsTransitively(lead, follower->handle)) {
        follower->followOf = lead->handle;
        sim::W().anyFollower = true;
        // The offset is held in the lead's frame, so it turns with the lead. With an unrotated
        // lead at (100, 0, 0) and the follower at (110, 0, 0) it is (10, 0, 0).
        follower->followPos = MulMT(lead->rot, Sub(follower->pos, lead->pos));
        follower->followRot = MulMM(Transpose(lead->rot), follower->rot);
        PlaceFollowers();
    }
    Transcript("dock", TranscriptName(a->name) + " " + TranscriptName(b->name));
    return 0;
}
}  // namespace

int DockPorts(HostVesselData *a, unsigned int pa, HostVesselData *b, unsigned int pb) {
    int r = Pair(a, pa, b, pb);
    if (r != 0) return r;
    // Both handles are copied before any callback, since a module may delete either vessel in it
    // and the record pointers could then be stale.
    uint32_t ha = a->handle, hb = b->handle;
    if (a->iface2) {
        CallbackScope scope(a);
        a->iface2->clbkDockEvent((int)pa, U32ToHandle(hb));
    }
    // Looked up again by handle: the first callback may have deleted this vessel, in which case
    // its own callback is skipped.
    HostVesselData *vb = RecordOf(U32ToHandle(hb));
    if (vb && vb->iface2) {
        CallbackScope scope(vb);
        vb->iface2->clbkDockEvent((int)pb, U32ToHandle(ha));
    }
    return 0;
}

// Joins the ports and writes the transcript line as DockPorts does, but neither vessel gets a dock
// event.
int DockPortsQuiet(HostVesselData *a, unsigned int pa, HostVesselData *b, unsigned int pb) {
    return Pair(a, pa, b, pb);
}

bool UndockPort(HostVesselData *a, unsigned int port, bool events) {
    if (port >= a->docks.size() || !a->docks[port].mate) return false;
    DockRecord &d = a->docks[port];
    HostVesselData *b = RecordOf(U32ToHandle(d.mate));
    // Copied out before the port is cleared, because it is needed to free the other side and again
    // for the second callback.
    int matePort = d.matePort;
    d.mate = 0;
    d.matePort = -1;
    // The other vessel may be gone or have fewer ports by now. This side is freed all the same.
    if (b && matePort >= 0 && (size_t)matePort < b->docks.size()) {
        b->docks[matePort].mate = 0;
        b->docks[matePort].matePort = -1;
    }
    // Either of the two can be the follower, so both directions are checked. Only the link is cut,
    // and neither vessel is moved here.
    if (b && a->followOf == b->handle) a->followOf = 0;
    if (b && b->followOf == a->handle) b->followOf = 0;
    Transcript("undock", TranscriptName(a->name));
    // Without events the ports are free and the line is written, but no module is told.
    if (!events) return true;
    uint32_t hb = b ? b->handle : 0;
    if (a->iface2) {
        CallbackScope scope(a);
        // A null handle in place of the mate tells the module that this is an undocking. Both
        // sides are already free when it runs.
        a->iface2->clbkDockEvent((int)port, nullptr);
    }
    // Found again by handle for the same reason as in DockPorts: the callback above may have
    // deleted the vessel.
    HostVesselData *vb = RecordOf(U32ToHandle(hb));
    if (vb && vb->iface2) {
        CallbackScope scope(vb);
        vb->iface2->clbkDockEvent(matePort, nullptr);
    }
    return true;
}

}  // namespace sim
