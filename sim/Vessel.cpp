// VESSEL and VESSEL2 as the host implements them. Every call reaches the
// vessel's record through host_, set once when the module constructs its
// object (the record exists before ovcInit runs).
#include <cmath>
#include <cstring>

#include "sim/WorldState.h"

using sim::RecordOf;

namespace {
// Calls on an object whose handle the host does not know land here, harmlessly.
HostVesselData &Detached() {
    static HostVesselData record;
    return record;
}

template <class T>
T *FindById(std::vector<T> &items, uint32_t id) {
    for (T &item : items)
        if (item.id == id) return &item;
    return nullptr;
}

uint32_t IdOf(const void *h) { return (uint32_t)(uintptr_t)h; }
template <class H>
H HandleFromId(uint32_t id) {
    return reinterpret_cast<H>((uintptr_t)id);
}

// A landed vessel rests on its (new) lowest point.
void Rest(HostVesselData *v) {
    if (v->landed && v->alive && v->handle && !v->followOf) sim::PlaceLanded(v, v->lng, v->lat, v->hdg);
}
}  // namespace

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel) {
    HostVesselData *v = RecordOf(hVessel);
    host_ = v ? v : &Detached();
    if (v) v->flightModel = fmodel;
}

VESSEL::~VESSEL() {
    if (host_->iface == this) {
        host_->iface = nullptr;
        host_->iface2 = nullptr;
    }
}

OBJHANDLE VESSEL::GetHandle() const { return U32ToHandle(host_->handle); }
const char *VESSEL::GetName() const { return host_->name.c_str(); }
const char *VESSEL::GetClassName() const { return host_->className.c_str(); }
int VESSEL::GetFlightModel() const { return host_->flightModel; }

void VESSEL::SetSize(double size) const {
    host_->size = size;
    if (!host_->touchdownSet) Rest(host_);
}
double VESSEL::GetSize() const { return host_->size; }
void VESSEL::SetEmptyMass(double m) const { host_->emptyMass = m; }
double VESSEL::GetEmptyMass() const { return host_->emptyMass; }
double VESSEL::GetMass() const { return sim::TotalMass(host_); }
void VESSEL::SetCW(double zp, double zn, double x, double y) const {
    host_->cw[0] = zp;
    host_->cw[1] = zn;
    host_->cw[2] = x;
    host_->cw[3] = y;
    host_->cwSet = true;
}
void VESSEL::SetWingAspect(double aspect) const { host_->wingAspect = aspect; }
void VESSEL::SetWingEffectiveness(double eff) const { host_->wingEffectiveness = eff; }
void VESSEL::SetCrossSections(const VECTOR3 &cs) const { host_->crossSections = cs; }
void VESSEL::SetRotDrag(const VECTOR3 &rd) const { host_->rotDrag = rd; }
void VESSEL::SetPitchMomentScale(double scale) const {
    host_->pitchMomentScale = scale;
    host_->pitchMomentScaleSet = true;
}
void VESSEL::SetBankMomentScale(double scale) const {
    host_->bankMomentScale = scale;
    host_->bankMomentScaleSet = true;
}
void VESSEL::SetPMI(const VECTOR3 &pmi) const { host_->pmi = pmi; }
void VESSEL::SetCameraOffset(const VECTOR3 &co) const { host_->cameraOffset = co; }
void VESSEL::SetCameraRotationRange(double left, double right, double up, double down) const {
    host_->cameraRange = {left, right, up, down};
    host_->cameraRangeSet = true;
}
void VESSEL::SetCameraDefaultDirection(const VECTOR3 &cd) const { host_->cameraDirection = cd; }
void VESSEL::SetLiftCoeffFunc(LiftCoeffFunc lcf) const { host_->liftFn = lcf; }

void VESSEL::SetDockParams(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) const {
    if (host_->docks.empty()) {
        CreateDock(pos, dir, rot);
        return;
    }
    sim::DockRecord &d = host_->docks[0];
    d.pos = pos;
    d.dir = dir;
    d.rot = rot;
}

void VESSEL::SetTouchdownPoints(const VECTOR3 &pt1, const VECTOR3 &pt2, const VECTOR3 &pt3) const {
    host_->touchdown[0] = pt1;
    host_->touchdown[1] = pt2;
    host_->touchdown[2] = pt3;
    host_->touchdownSet = true;
    host_->touchdownHistory.push_back({pt1, pt2, pt3});
    Rest(host_);
}

PROPELLANT_HANDLE VESSEL::CreatePropellantResource(double maxmass, double mass, double efficiency) const {
    if (maxmass < 0) maxmass = 0;
    if (mass < 0 || mass > maxmass) mass = maxmass;
    sim::PropellantRecord p = {sim::NextObjectId(), maxmass, mass, efficiency};
    host_->propellants.push_back(p);
    return HandleFromId<PROPELLANT_HANDLE>(p.id);
}

void VESSEL::ClearPropellantResources() const {
    host_->propellants.clear();
    for (sim::ThrusterRecord &t : host_->thrusters) t.propellant = 0;
}

double VESSEL::GetPropellantMass(PROPELLANT_HANDLE ph) const {
    sim::PropellantRecord *p = FindById(host_->propellants, IdOf(ph));
    return p ? p->mass : 0.0;
}

THRUSTER_HANDLE VESSEL::CreateThruster(const VECTOR3 &pos, const VECTOR3 &dir, double maxth0,
                                       PROPELLANT_HANDLE hp, double isp0, double isp_ref,
                                       double p_ref) const {
    sim::ThrusterRecord t = {sim::NextObjectId(), pos, dir, maxth0, IdOf(hp), isp0, isp_ref, p_ref, 0.0};
    // A vessel defines its thrusters one after another: room for a set.
    if (host_->thrusters.capacity() == 0) host_->thrusters.reserve(16);
    host_->thrusters.push_back(t);
    return HandleFromId<THRUSTER_HANDLE>(t.id);
}

THGROUP_HANDLE VESSEL::CreateThrusterGroup(THRUSTER_HANDLE *th, int nth, THGROUP_TYPE type) const {
    // Built in place, its members in one allocation of their final size.
    if (host_->thrusterGroups.capacity() == 0) host_->thrusterGroups.reserve(16);
    host_->thrusterGroups.emplace_back();
    sim::ThrusterGroupRecord &g = host_->thrusterGroups.back();
    g.id = sim::NextObjectId();
    g.type = type;
    if (th && nth > 0) {
        g.thrusters.resize((size_t)nth);
        for (int i = 0; i < nth; ++i) g.thrusters[(size_t)i] = IdOf(th[i]);
    }
    return HandleFromId<THGROUP_HANDLE>(g.id);
}

void VESSEL::SetAttitudeMode(int mode) const { host_->attitudeMode = mode; }
int VESSEL::GetAttitudeMode() const { return host_->attitudeMode; }

void VESSEL::AddForce(const VECTOR3 &F, const VECTOR3 &r) const {
    sim::ForceRecord f = {F, r};
    host_->forces.push_back(f);
    host_->forceHistory.push_back(f);
}

unsigned int VESSEL::InsertMesh(MESHHANDLE hMesh, unsigned int idx, const VECTOR3 *ofs) const {
    std::vector<sim::MeshRecord> &meshes = host_->meshes;
    if (idx == (unsigned int)-1 || idx > meshes.size() + 1000) idx = (unsigned int)meshes.size();
    if (idx >= meshes.size()) {
        sim::MeshRecord empty = {std::string(), _V(0, 0, 0), MESHVIS_EXTERNAL, false};
        meshes.resize(idx + 1, empty);
    }
    sim::MeshRecord &m = meshes[idx];
    m.name = sim::MeshName(hMesh);
    m.offset = ofs ? *ofs : _V(0, 0, 0);
    m.visibility = MESHVIS_EXTERNAL;
    m.used = true;
    sim::MeshChange c = {sim::MeshChange::INSERT, idx, m.name, 0};
    host_->meshChanges.push_back(c);
    return idx;
}

void VESSEL::SetMeshVisibilityMode(unsigned int idx, unsigned short mode) const {
    if (idx >= host_->meshes.size()) return;
    host_->meshes[idx].visibility = mode;
    sim::MeshChange c = {sim::MeshChange::VISIBILITY, idx, std::string(), mode};
    host_->meshChanges.push_back(c);
}

unsigned int VESSEL::CreateAnimation(double initial_state) const {
    sim::AnimationRecord a;
    a.initialState = initial_state;
    a.state = initial_state;
    a.setCalls = 0;
    host_->animations.push_back(a);
    return (unsigned int)host_->animations.size() - 1;
}

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(unsigned int anim, double state0, double state1,
                                                        MGROUP_TRANSFORM *trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    if (anim >= host_->animations.size()) return nullptr;
    sim::AnimComponentRecord c = {sim::NextObjectId(), state0, state1, trans, IdOf(parent)};
    host_->animations[anim].components.push_back(c);
    return HandleFromId<ANIMATIONCOMPONENT_HANDLE>(c.id);
}

bool VESSEL::SetAnimation(unsigned int anim, double state) const {
    if (anim >= host_->animations.size()) return false;
    host_->animations[anim].state = state;
    host_->animations[anim].setCalls++;
    return true;
}

void VESSEL::AddBeacon(BEACONLIGHTSPEC *bs) {
    if (bs) host_->beacons.push_back(bs);
}

double VESSEL::GetAtmPressure() const { return host_->atmOverride ? host_->atmPressure : host_->pressure; }
double VESSEL::GetAirspeed() const { return host_->atmOverride ? host_->atmAirspeed : host_->airspeed; }
bool VESSEL::GetHorizonAirspeedVector(VECTOR3 &v) const {
    v = host_->horizonOverride ? host_->horizonOverrideValue : host_->horizonAirspeed;
    return true;
}
double VESSEL::GetAltitude() const { return host_->altitude; }
bool VESSEL::GroundContact() const {
    return host_->groundContactOverride >= 0 ? host_->groundContactOverride == 1 : host_->groundContact;
}
bool VESSEL::GetWeightVector(VECTOR3 &G) const {
    double r = sim::Length(host_->pos);
    if (r == 0) {
        G = _V(0, 0, 0);
        return false;
    }
    // A landed vessel weighs what it weighs on the surface itself; a flying
    // one what gravity gives at its distance.
    double rg = host_->landed ? sim::BodyRadius() : r;
    VECTOR3 g = sim::Scale(host_->pos, -sim::BodyGM() / (rg * rg * r));
    G = sim::MulMT(host_->rot, sim::Scale(g, sim::TotalMass(host_)));
    return true;
}

void VESSEL::GetStatus(VESSELSTATUS &status) const {
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    sim::FillStatus2(host_, &vs);
    memset(&status, 0, sizeof status);
    status.rpos = vs.rpos;
    status.rvel = vs.rvel;
    status.vrot = vs.vrot;
    status.arot = vs.arot;
    status.fuel = vs.fuel;
    status.rbody = vs.rbody;
    status.status = vs.status;
}

void VESSEL::GetStatusEx(void *status) const {
    VESSELSTATUS2 *vs = static_cast<VESSELSTATUS2 *>(status);
    if (!vs || vs->version != 2) return;
    sim::FillStatus2(host_, vs);
}

void VESSEL::DefSetState(const VESSELSTATUS *status) const {
    if (!status || !host_->handle) return;
    sim::ApplyStatus2(host_, sim::Status1To2(*status));
}

void VESSEL::DefSetStateEx(const void *status) const {
    const VESSELSTATUS2 *vs = static_cast<const VESSELSTATUS2 *>(status);
    if (!vs || vs->version != 2 || !host_->handle) return;
    sim::ApplyStatus2(host_, *vs);
}

void VESSEL::GetRotationMatrix(MATRIX3 &R) const { R = host_->rot; }
void VESSEL::SetRotationMatrix(const MATRIX3 &R) const { host_->rot = R; }
void VESSEL::GetAngularVel(VECTOR3 &avel) const { avel = host_->vrot; }
void VESSEL::SetAngularVel(const VECTOR3 &avel) const {
    if (!host_->landed) host_->vrot = avel;
}
void VESSEL::GetGlobalPos(VECTOR3 &pos) const { pos = host_->pos; }
void VESSEL::GetGlobalVel(VECTOR3 &vel) const { vel = host_->vel; }
void VESSEL::GetRelativePos(OBJHANDLE hRef, VECTOR3 &pos) const {
    VECTOR3 ref = {0, 0, 0};
    oapiGetGlobalPos(hRef, &ref);
    pos = sim::Sub(host_->pos, ref);
}
void VESSEL::GetRelativeVel(OBJHANDLE hRef, VECTOR3 &vel) const {
    VECTOR3 ref = {0, 0, 0};
    oapiGetGlobalVel(hRef, &ref);
    vel = sim::Sub(host_->vel, ref);
}
void VESSEL::GlobalRot(const VECTOR3 &rloc, VECTOR3 &rglob) const { rglob = sim::MulM(host_->rot, rloc); }
void VESSEL::Local2Global(const VECTOR3 &local, VECTOR3 &global) const {
    global = sim::Add(sim::MulM(host_->rot, local), host_->pos);
}
void VESSEL::Global2Local(const VECTOR3 &global, VECTOR3 &local) const {
    local = sim::MulMT(host_->rot, sim::Sub(global, host_->pos));
}
void VESSEL::Local2Rel(const VECTOR3 &local, VECTOR3 &rel) const {
    // The reference body sits at the global origin.
    rel = sim::Add(sim::MulM(host_->rot, local), host_->pos);
}
OBJHANDLE VESSEL::GetSurfaceRef() const { return sim::BodyHandle(); }

DOCKHANDLE VESSEL::CreateDock(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) const {
    sim::DockRecord d = {sim::NextObjectId(), pos, dir, rot, 0, -1, false, 0};
    host_->docks.push_back(d);
    return HandleFromId<DOCKHANDLE>(d.id);
}
unsigned int VESSEL::DockCount() const { return (unsigned int)host_->docks.size(); }
DOCKHANDLE VESSEL::GetDockHandle(unsigned int n) const {
    if (n >= host_->docks.size()) return nullptr;
    return HandleFromId<DOCKHANDLE>(host_->docks[n].id);
}
OBJHANDLE VESSEL::GetDockStatus(DOCKHANDLE hDock) const {
    sim::DockRecord *d = FindById(host_->docks, IdOf(hDock));
    return d ? U32ToHandle(d->mate) : nullptr;
}
int VESSEL::Dock(OBJHANDLE target, unsigned int n, unsigned int tgtn, unsigned int) const {
    HostVesselData *t = RecordOf(target);
    if (!t || !host_->handle) return 3;
    return sim::DockPorts(host_, n, t, tgtn);
}
bool VESSEL::Undock(unsigned int n, OBJHANDLE exclude) const {
    if (!host_->handle) return false;
    if (n < host_->docks.size()) return sim::UndockPort(host_, n, true);
    if (n != (unsigned int)-1) return false;
    bool any = false;  // every port but the one docked to exclude
    for (size_t i = 0; i < host_->docks.size(); ++i) {
        uint32_t mate = host_->docks[i].mate;
        if (mate && mate != HandleToU32(exclude)) any = sim::UndockPort(host_, (unsigned)i, true) || any;
    }
    return any;
}

ATTACHMENTHANDLE VESSEL::CreateAttachment(bool toparent, const VECTOR3 &pos, const VECTOR3 &dir,
                                          const VECTOR3 &rot, const char *id, bool loose) const {
    sim::AttachmentRecord a = {sim::NextObjectId(), toparent, pos, dir, rot, id ? id : "", loose};
    host_->attachments.push_back(a);
    return HandleFromId<ATTACHMENTHANDLE>(a.id);
}
bool VESSEL::DelAttachment(ATTACHMENTHANDLE attachment) const {
    std::vector<sim::AttachmentRecord> &list = host_->attachments;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == IdOf(attachment)) {
            list.erase(list.begin() + (long)i);
            return true;
        }
    }
    return false;
}
void VESSEL::SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3 &pos, const VECTOR3 &dir,
                                 const VECTOR3 &rot) const {
    sim::AttachmentRecord *a = FindById(host_->attachments, IdOf(attachment));
    if (!a) return;
    a->pos = pos;
    a->dir = dir;
    a->rot = rot;
}
void VESSEL::GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3 &pos, VECTOR3 &dir,
                                 VECTOR3 &rot) const {
    sim::AttachmentRecord *a = FindById(host_->attachments, IdOf(attachment));
    if (!a) {
        pos = dir = rot = _V(0, 0, 0);
        return;
    }
    pos = a->pos;
    dir = a->dir;
    rot = a->rot;
}
const char *VESSEL::GetAttachmentId(ATTACHMENTHANDLE attachment) const {
    sim::AttachmentRecord *a = FindById(host_->attachments, IdOf(attachment));
    return a ? a->label.c_str() : nullptr;
}
unsigned long VESSEL::AttachmentCount(bool toparent) const {
    unsigned long n = 0;
    for (const sim::AttachmentRecord &a : host_->attachments)
        if (a.toParent == toparent) ++n;
    return n;
}
ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, unsigned long i) const {
    for (const sim::AttachmentRecord &a : host_->attachments) {
        if (a.toParent != toparent) continue;
        if (i == 0) return HandleFromId<ATTACHMENTHANDLE>(a.id);
        --i;
    }
    return nullptr;
}

void VESSEL::EnableIDS(DOCKHANDLE hDock, bool bEnable) const {
    if (sim::DockRecord *d = FindById(host_->docks, IdOf(hDock))) d->idsEnabled = bEnable;
}
void VESSEL::SetIDSChannel(DOCKHANDLE hDock, unsigned long ch) const {
    if (sim::DockRecord *d = FindById(host_->docks, IdOf(hDock))) d->idsChannel = ch;
}
void VESSEL::EnableTransponder(bool enable) const { host_->transponderEnabled = enable; }
void VESSEL::SetTransponderChannel(unsigned long ch) const { host_->transponderChannel = ch; }

// ---- VESSEL2: the default callbacks ----------------------------------------------

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) {}
VESSEL2::~VESSEL2() {}
void VESSEL2::clbkSetClassCaps(FILEHANDLE) {}
void VESSEL2::clbkSaveState(FILEHANDLE scn) { SaveDefaultState(scn); }
void VESSEL2::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    char *line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) ParseScenarioLineEx(line, status);
}
void VESSEL2::clbkPostCreation() {}
void VESSEL2::clbkPreStep(double, double, double) {}
void VESSEL2::clbkPostStep(double, double, double) {}
void VESSEL2::clbkDrawHUD(int, const HUDPAINTSPEC *, HDC) {}
void VESSEL2::clbkDockEvent(int, OBJHANDLE) {}
int VESSEL2::clbkConsumeBufferedKey(DWORD, bool, char *) { return 0; }
bool VESSEL2::clbkLoadGenericCockpit() { return true; }

// ---- Docking ---------------------------------------------------------------------

namespace sim {

namespace {
bool FollowsTransitively(HostVesselData *v, uint32_t target) {
    for (int depth = 0; v && v->followOf && depth < 64; ++depth) {
        if (v->followOf == target) return true;
        v = RecordOf(U32ToHandle(v->followOf));
    }
    return false;
}

int Pair(HostVesselData *a, unsigned int pa, HostVesselData *b, unsigned int pb) {
    if (a == b || pa >= a->docks.size() || pb >= b->docks.size()) return 3;
    if (a->docks[pa].mate) return 1;
    if (b->docks[pb].mate) return 2;
    a->docks[pa].mate = b->handle;
    a->docks[pa].matePort = (int)pb;
    b->docks[pb].mate = a->handle;
    b->docks[pb].matePort = (int)pa;
    // One moves with the other from now on, keeping its offset. A landed
    // vessel stays where it is: the flying one follows it.
    HostVesselData *lead = a, *follower = b;
    if (b->landed && !a->landed) {
        lead = b;
        follower = a;
    }
    if (!follower->followOf && !FollowsTransitively(lead, follower->handle)) {
        follower->followOf = lead->handle;
        sim::W().anyFollower = true;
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
    uint32_t ha = a->handle, hb = b->handle;
    if (a->iface2) {
        CallbackScope scope(a);
        a->iface2->clbkDockEvent((int)pa, U32ToHandle(hb));
    }
    HostVesselData *vb = RecordOf(U32ToHandle(hb));
    if (vb && vb->iface2) {
        CallbackScope scope(vb);
        vb->iface2->clbkDockEvent((int)pb, U32ToHandle(ha));
    }
    return 0;
}

int DockPortsQuiet(HostVesselData *a, unsigned int pa, HostVesselData *b, unsigned int pb) {
    return Pair(a, pa, b, pb);
}

bool UndockPort(HostVesselData *a, unsigned int port, bool events) {
    if (port >= a->docks.size() || !a->docks[port].mate) return false;
    DockRecord &d = a->docks[port];
    HostVesselData *b = RecordOf(U32ToHandle(d.mate));
    int matePort = d.matePort;
    d.mate = 0;
    d.matePort = -1;
    if (b && matePort >= 0 && (size_t)matePort < b->docks.size()) {
        b->docks[matePort].mate = 0;
        b->docks[matePort].matePort = -1;
    }
    if (b && a->followOf == b->handle) a->followOf = 0;
    if (b && b->followOf == a->handle) b->followOf = 0;
    Transcript("undock", TranscriptName(a->name));
    if (!events) return true;
    uint32_t hb = b ? b->handle : 0;
    if (a->iface2) {
        CallbackScope scope(a);
        a->iface2->clbkDockEvent((int)port, nullptr);
    }
    HostVesselData *vb = RecordOf(U32ToHandle(hb));
    if (vb && vb->iface2) {
        CallbackScope scope(vb);
        vb->iface2->clbkDockEvent(matePort, nullptr);
    }
    return true;
}

}  // namespace sim
