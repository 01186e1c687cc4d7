#include "crew/tests/CrewTestWorld.h"

#include <cstring>

const char *const TEST_CLASS = "CrewTest";

void CrewTestVessel::clbkSetClassCaps(FILEHANDLE) {
    SetEmptyMass(TEST_EMPTY_MASS);
    SetSize(2.0);
    CreateDock(_V(0, 0, 3), _V(0, 0, 1), _V(0, 1, 0));
}

void CrewTestVessel::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    crew.SaveCrew(scn);
}

bool refuseZemoVessels = false;

bool ReadRecordFile(const char *winPath, TransferRecord *out) {
    FILE *f = HostOpenFile(winPath, "rb");
    if (!f) return false;
    bool ok = fread(out, sizeof(*out), 1, f) == 1;
    fclose(f);
    return ok;
}

void ZemoTestVessel::clbkSetClassCaps(FILEHANDLE) {
    sawEvaFile = ReadRecordFile(ZEMO_EVA_FILE, &evaFile);
    SetEmptyMass(80.0);
    SetSize(1.0);
    CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "ZEmoBody", false);
}

namespace {

VESSEL *InitTest(OBJHANDLE h, int fm) { return new CrewTestVessel(h, fm); }
VESSEL *InitZemo(OBJHANDLE h, int fm) { return refuseZemoVessels ? nullptr : new ZemoTestVessel(h, fm); }
void ExitAny(VESSEL *v) { delete v; }

}  // namespace

bool StartCrewWorld(AddonState addon, double dt) {
    if (!sim::ResetTestWorld(dt)) return false;
    sim::RegisterModule("CrewTestModule", InitTest, ExitAny);
    sim::RegisterClass(TEST_CLASS, "CrewTestModule");
    sim::RegisterModule("ZemoTestModule", InitZemo, ExitAny);
    sim::RegisterClass("ZEmo", "ZemoTestModule");
    bool ok = sim::WriteRootFile("Config/ZEMOIdConfig/readme.txt", "");
    if (addon != ADDON_MISSING) ok = ok && sim::WriteRootFile("Modules/ZEmo.dll", "stand-in");
    if (addon == ADDON_OUTDATED) ok = ok && sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "1.5\n");
    if (addon == ADDON_CURRENT) ok = ok && sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n");
    return ok;
}

HostVesselData *Host(OBJHANDLE h) { return sim::Record(h); }

CrewTestVessel *TestVessel(OBJHANDLE h) { return sim::As<CrewTestVessel>(h); }

VECTOR3 Anchor() { return _V(sim::BodyRadius() + 100000.0, 0, 0); }

VECTOR3 AtAnchor(VECTOR3 offset) {
    VECTOR3 a = Anchor();
    return _V(a.x + offset.x, a.y + offset.y, a.z + offset.z);
}

OBJHANDLE MakeVessel(const std::string &name, VECTOR3 globalPos) {
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 100000;
    OBJHANDLE h = sim::CreateVessel(name, TEST_CLASS, o);
    if (h) {
        HostVesselData *r = Host(h);
        r->pos = AtAnchor(globalPos);
        r->vel = _V(0, 0, 0);
        r->rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        r->landed = false;
    }
    return h;
}

OBJHANDLE MakeReadyVessel(const std::string &name, int door, int seats, VECTOR3 globalPos) {
    OBJHANDLE h = MakeVessel(name, globalPos);
    if (!h) return 0;
    CrewManager &c = TestVessel(h)->crew;
    if (c.Init(h) != 1) return 0;
    if (c.DeclareAirlock(door, -1.0f, 1.0f, -1.0f, 3.0f, 1.0f, 2.5f) != 1) return 0;
    if (c.SetMaxSeats(seats) != 1) return 0;
    return h;
}

const sim::AttachmentRecord *FindPoint(OBJHANDLE h, const char *id, bool toParent) {
    HostVesselData *r = Host(h);
    if (!r) return nullptr;
    for (const sim::AttachmentRecord &a : r->attachments)
        if (a.toParent == toParent && a.label == id) return &a;
    return nullptr;
}

int CountPoints(OBJHANDLE h, const char *id, bool toParent) {
    HostVesselData *r = Host(h);
    int n = 0;
    if (!r) return 0;
    for (const sim::AttachmentRecord &a : r->attachments)
        if (a.toParent == toParent && a.label == id) n++;
    return n;
}

OBJHANDLE MakeZemo(const std::string &name, VECTOR3 globalPos, bool walkerPoint, int age, int pulse,
                   int weight) {
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 100000;
    OBJHANDLE h = sim::CreateVessel(name, "ZEmo", o);
    if (!h) return 0;
    HostVesselData *r = Host(h);
    r->pos = AtAnchor(globalPos);
    r->vel = _V(0, 0, 0);
    r->rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    r->landed = false;
    if (walkerPoint)
        sim::Interface(h)->CreateAttachment(true, _V(age, pulse, weight), _V(0, 0, 0), _V(0, 0, 0), "Z-Em",
                                            false);
    return h;
}
