// The rescue ship of the stand-in. It keeps its crew in a fixed roster and
// moves people by the crew protocol only: its airlock is its "ZEmo" point,
// arrivals are walkers with a "Z-Em" point inside its box or carriers named
// "ZEmoT" + its name with their data in config\ZEmotmpT.cfg, and it sends a
// member to the vessel docked at its port 0 the same way. Nobody is removed
// from one place before they are safely in the other: a carrier or walker
// that cannot be taken in stays where it is, and a member whose file or
// carrier could not be made stays aboard.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "addons/common/AirlockPoint.h"
#include "addons/rescue/RescueShip.h"

namespace {

const DWORD KEY_E = 0x12;
const double BASE_MASS = 20000.0;  // kg

// A number read from another vessel's point, as an int of sane size.
int BoundedInt(double v) {
    if (!(v > -1e6 && v < 1e6)) return 0;
    return (int)v;
}

int BoundedValue(int v) { return v < 0 ? 0 : (v > RESCUE_MAX_VALUE ? RESCUE_MAX_VALUE : v); }

bool Printable(const char *s) {
    for (; *s; ++s)
        if ((unsigned char)*s < 0x20 || *s == 0x7f) return false;
    return true;
}

}  // namespace

RescueShip::RescueShip(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel) { std::memset(crew, 0, sizeof crew); }

void RescueShip::clbkSetClassCaps(FILEHANDLE) {
    SetSize(10.0);
    SetEmptyMass(BASE_MASS);
    SetPMI(_V(8, 8, 4));
    SetDockParams(_V(0, 0, 6.0), _V(0, 0, 1), _V(0, 1, 0));
    SetTouchdownPoints(_V(0, -2.0, 4.0), _V(-3.0, -2.0, -4.0), _V(3.0, -2.0, -4.0));
    airlock = CreateAttachment(false, _V(0, 0, 0), _V(0, 0, 0), _V(0, 0, 0), ZEMO_AIRLOCK_ID, false);
    Publish();
}

void RescueShip::Publish() {
    double mass = BASE_MASS;
    for (int i = 0; i < crewCount; ++i) mass += crew[i].weight;
    SetEmptyMass(mass);
    if (!airlock) return;
    const double *b = RESCUE_BOX;
    // The door of the ship's airlock is always open.
    SetAttachmentParams(airlock, _V(b[0], b[1], b[2]), _V(b[3], b[4], b[5]),
                        _V(1, auxCount, RESCUE_SEATS - crewCount));
}

bool RescueShip::AddMember(const char *name, int age, int pulse, int weight) {
    if (!name || !name[0] || crewCount >= RESCUE_SEATS) return false;
    RescueMember &m = crew[crewCount];
    std::snprintf(m.name, sizeof m.name, "%s", name);
    // Body values come from files and other vessels. They are kept within
    // 0..RESCUE_MAX_VALUE, so that every member saved is read back (the
    // scenario line holds at most that many digits a number).
    m.age = BoundedValue(age);
    m.pulse = BoundedValue(pulse);
    m.weight = BoundedValue(weight);
    ++crewCount;
    auxCount = 0;
    Publish();
    return true;
}

void RescueShip::RemoveFirst() {
    if (crewCount < 1) return;
    for (int i = 1; i < crewCount; ++i) crew[i - 1] = crew[i];
    --crewCount;
    std::memset(&crew[crewCount], 0, sizeof crew[crewCount]);
    auxCount = 0;
    Publish();
}

bool RescueShip::TakeInCarrier(OBJHANDLE carrier, VESSEL *c) {
    if (crewCount >= RESCUE_SEATS) return false;  // the person waits in the carrier
    TransferRecord r;
    size_t got = 0;
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "rb");
    if (f) {
        got = std::fread(&r, 1, sizeof r, f);
        std::fclose(f);
    }
    bool added;
    if (got == sizeof r) {
        r.crewName[sizeof r.crewName - 1] = 0;  // written by another module: bound it
        const char *name = r.crewName;
        if (!std::strncmp(name, "ZEmo_", 5)) name += 5;
        if (!name[0] || !Printable(name)) return false;
        added = AddMember(name, r.age, r.pulse, r.weight);
    } else {
        // No whole file: rather than leave the person in the carrier for
        // ever, take them in under the carrier's name, with the body its
        // "Z-Em" point carries.
        unsigned long n = c->AttachmentCount(true);
        ATTACHMENTHANDLE last = c->GetAttachmentHandle(true, n - 1);
        VECTOR3 pos = WalkerPointPosition(41, 60, 80), dir, rot;
        if (AirlockIdIs(c, last, ZEMO_WALKER_ID)) c->GetAttachmentParams(last, pos, dir, rot);
        const WalkerPointNumbers body = WalkerPointFromPosition(pos);
        added = AddMember(GetName(), BoundedInt(body.age), BoundedInt(body.pulse), BoundedInt(body.weight));
    }
    if (!added) return false;
    HostRemoveFile(ZEMO_TRANSFER_FILE);
    oapiDeleteVessel(carrier, GetHandle());
    return true;
}

bool RescueShip::TakeInWalker(OBJHANDLE walker, VESSEL *w) {
    unsigned long n = w->AttachmentCount(true);
    ATTACHMENTHANDLE last = w->GetAttachmentHandle(true, n - 1);
    if (!AirlockIdIs(w, last, ZEMO_WALKER_ID)) return false;
    VECTOR3 g;
    oapiGetGlobalPos(walker, &g);
    AirlockPoint box = {RESCUE_BOX[0], RESCUE_BOX[1], RESCUE_BOX[2], RESCUE_BOX[3],
                        RESCUE_BOX[4], RESCUE_BOX[5], true, 0};
    if (!box.Contains(AirlockLocalOf(this, g))) return false;
    const char *vn = w->GetName();
    if (!vn || std::strlen(vn) <= 5) return false;
    char name[40];
    std::snprintf(name, sizeof name, "%s", vn + 5);
    for (char *p = name; *p; ++p)
        if (*p == '_') *p = ' ';
    if (!Printable(name)) return false;
    VECTOR3 pos, dir, rot;
    w->GetAttachmentParams(last, pos, dir, rot);
    if (!AddMember(name, BoundedInt(pos.x), BoundedInt(pos.y), BoundedInt(pos.z))) return false;
    oapiDeleteVessel(walker, GetHandle());
    return true;
}

namespace {

// The vessels of the crew add-on's classes, in list order, shared by every
// ship: each ship looks at them in every step, and a list of thousands of
// other vessels is walked only when it changed. The stand-in appends new
// vessels and never reuses a handle, so the list is unchanged while its
// length and its last vessel are.
const std::vector<OBJHANDLE> &CrewClassVessels() {
    static std::vector<OBJHANDLE> found;
    static unsigned long count = 0;
    static OBJHANDLE last = nullptr;
    static bool known = false;
    unsigned long n = oapiGetVesselCount();
    OBJHANDLE end = n ? oapiGetVesselByIndex((int)(n - 1)) : nullptr;
    if (known && n == count && end == last) return found;
    found.clear();
    for (unsigned long i = 0; i < n; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex((int)i);
        VESSEL *v = h ? oapiGetVesselInterface(h) : nullptr;
        const char *cls = v ? v->GetClassName() : nullptr;
        if (cls && std::strncmp(cls, ZEMO_CLASS_NAME, 4) == 0) found.push_back(h);
    }
    known = true;
    count = n;
    last = end;
    return found;
}

}  // namespace

int RescueShip::TakeInArrivals() {
    const char *self = GetName();
    if (!self) return 0;
    const std::vector<OBJHANDLE> &crewVessels = CrewClassVessels();
    for (size_t i = 0; i < crewVessels.size(); ++i) {
        OBJHANDLE h = crewVessels[i];
        if (!h || h == GetHandle()) continue;
        VESSEL *v = oapiGetVesselInterface(h);
        const char *cls = v ? v->GetClassName() : nullptr;
        if (!cls || std::strncmp(cls, ZEMO_CLASS_NAME, 4) != 0 || v->AttachmentCount(true) < 2) continue;
        char name[96] = {0};
        oapiGetObjectName(h, name, (int)sizeof name - 1);
        name[sizeof name - 1] = 0;
        if (!std::strncmp(name, "ZEmoT", 5)) {
            if (std::strcmp(name + 5, self) == 0 && TakeInCarrier(h, v)) return 2;
        } else if (TakeInWalker(h, v)) {
            return 1;
        }
    }
    return 0;
}

namespace {

// A carrier some vessel can still take in: two child-side points, and
// addressed to a live vessel that publishes an airlock. Nothing else holds
// the transfer file.
bool AnyCarrierWaiting() {
    unsigned long n = oapiGetVesselCount();
    for (unsigned long i = 0; i < n; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex((int)i);
        VESSEL *v = h ? oapiGetVesselInterface(h) : nullptr;
        const char *cls = v ? v->GetClassName() : nullptr;
        if (!cls || std::strncmp(cls, ZEMO_CLASS_NAME, 4) != 0) continue;
        char name[96] = {0};
        oapiGetObjectName(h, name, (int)sizeof name - 1);
        if (std::strncmp(name, "ZEmoT", 5) != 0 || v->AttachmentCount(true) < 2) continue;
        OBJHANDLE to = oapiGetObjectByName(name + 5);
        AirlockPoint lock = {};
        if (to && ReadAirlockPoint(oapiGetVesselInterface(to), lock)) return true;
    }
    return false;
}

}  // namespace

int RescueShip::SendFirstMember() {
    if (crewCount < 1) return RESCUE_NOBODY;
    DOCKHANDLE d = DockCount() > 0 ? GetDockHandle(0) : nullptr;
    OBJHANDLE mate = d ? GetDockStatus(d) : nullptr;
    VESSEL *m = mate ? oapiGetVesselInterface(mate) : nullptr;
    if (!m) return RESCUE_NOT_DOCKED;
    AirlockPoint lock = {};
    if (!ReadAirlockPoint(m, lock, true)) return RESCUE_NO_AIRLOCK;
    if (!lock.doorOpen) return RESCUE_DOOR_CLOSED;
    if (lock.freeSeats < 1) return RESCUE_NO_SEAT;

    // The receiver compares the rest of the carrier's name with its own name
    // exactly, so the name is never cut or altered.
    const char *mateName = m->GetName();
    if (!mateName || std::strlen(mateName) > 33) return RESCUE_FAILED;
    char carrierName[40];
    std::snprintf(carrierName, sizeof carrierName, "ZEmoT%s", mateName);
    // The simulation has one transfer file: a transfer before the carrier of
    // the last one (to whichever vessel) is taken in would overwrite it.
    if (AnyCarrierWaiting()) return RESCUE_BUSY;

    const RescueMember &who = crew[0];
    TransferRecord r;
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.crewName, sizeof r.crewName, "ZEmo_%.33s", who.name);
    r.age = who.age;
    r.pulse = who.pulse;
    r.recordValue = 100;
    r.weight = who.weight;
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "wb");
    if (!f) return RESCUE_FAILED;
    size_t put = std::fwrite(&r, 1, sizeof r, f);
    bool written = std::fclose(f) == 0 && put == sizeof r;
    if (!written) {
        HostRemoveFile(ZEMO_TRANSFER_FILE);
        return RESCUE_FAILED;
    }

    VESSELSTATUS vs;
    m->GetStatus(vs);
    vs.fuel = 1.0;
    vs.eng_main = 0;
    vs.eng_hovr = 0;
    vs.status = 0;
    m->Local2Rel(lock.Centre(), vs.rpos);
    OBJHANDLE c = oapiCreateVessel(carrierName, ZEMO_CLASS_NAME, vs);
    VESSEL *cv = c ? oapiGetVesselInterface(c) : nullptr;
    if (!cv) {
        if (c) oapiDeleteVessel(c, GetHandle());
        HostRemoveFile(ZEMO_TRANSFER_FILE);
        return RESCUE_FAILED;
    }
    cv->CreateAttachment(true, WalkerPointPosition(who.age, who.pulse, who.weight), _V(0, 0, 0), _V(0, 0, 0), ZEMO_WALKER_ID,
                         false);
    RemoveFirst();
    return RESCUE_SENT;
}

void RescueShip::clbkPostStep(double, double, double) { TakeInArrivals(); }

int RescueShip::clbkConsumeBufferedKey(DWORD key, bool down, char *) {
    if (!down || key != KEY_E) return 0;
    SendFirstMember();
    return 1;
}

void RescueShip::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    for (int i = 0; i < crewCount; ++i) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s-%d-%d-%d", crew[i].name, crew[i].age, crew[i].pulse, crew[i].weight);
        oapiWriteScenario_string(scn, const_cast<char *>("CREW"), buf);
    }
}

// "CREW Capt-John Doe-35-70-80": the name may itself hold "-", so the three
// numbers (never negative, see AddMember) are taken from the right.
static bool ParseCrewLine(const char *value, char *name, size_t nameSize, int *num) {
    size_t end = std::strlen(value);
    for (int k = 2; k >= 0; --k) {
        size_t start = end;
        while (start > 0 && value[start - 1] >= '0' && value[start - 1] <= '9') --start;
        if (start == end || end - start > 6 || start < 2 || value[start - 1] != '-') return false;
        num[k] = std::atoi(std::string(value + start, end - start).c_str());
        end = start - 1;  // the separator
    }
    if (end == 0 || end >= nameSize) return false;
    std::memcpy(name, value, end);
    name[end] = 0;
    return true;
}

void RescueShip::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    char *line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (!line) break;
        if (!KOBA_STRNICMP(line, "CREW ", 5)) {
            char name[40];
            int num[3];
            if (ParseCrewLine(line + 5, name, sizeof name, num) && Printable(name))
                AddMember(name, num[0], num[1], num[2]);
        } else {
            ParseScenarioLineEx(line, status);
        }
    }
}

DLLCLBK VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel) { return new RescueShip(hvessel, flightmodel); }

DLLCLBK void ovcExit(VESSEL *vessel) { delete (RescueShip *)vessel; }
