/*
 * Builds the simulated world the crew tests run in. StartCrewWorld comes first: it starts the
 * shared world and registers the vessel class that MakeVessel later creates by name.
 * MakeReadyVessel goes through MakeVessel and then sets up the crew system. The placing helpers
 * write straight into the host's vessel record, and the point helpers read attachments back from
 * that same record.
 */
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

namespace {

VESSEL *InitTest(OBJHANDLE h, int fm) { return new CrewTestVessel(h, fm); }
// Deleting through the derived type runs CrewTestVessel's destructor, and so that of its crew
// member, without relying on a virtual destructor in VESSEL.
void ExitTest(VESSEL *v) { delete static_cast<CrewTestVessel *>(v); }

}  // namespace

bool StartCrewWorld(AddonState addon, double dt) {
    testworld::WorldSetup s;
    s.dt = dt;
    s.crewVesselClass = true;
    std::string why;
    if (!testworld::StartShelterWorld(s, &why)) return false;
    sim::RegisterModule("CrewTestModule", InitTest, ExitTest);
    sim::RegisterClass(TEST_CLASS, "CrewTestModule");
    bool ok = sim::WriteRootFile("Config/ZEMOIdConfig/readme.txt", "");
    // ADDON_MISSING matches neither test, so only the readme is written. A failed write skips the
    // install and is what the caller gets back.
    if (addon == ADDON_OUTDATED) ok = ok && testworld::InstallCrewAddon("1.5");
    if (addon == ADDON_CURRENT) ok = ok && testworld::InstallCrewAddon("2.0");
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
        // Overwrites the placement from creation, so distances between vessels are exact: offsets
        // (0, 0, 0) and (0, 0, 6) lie 6 m apart along global z.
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
    // Each step reports success as 1. A failure returns 0, but the vessel already created stays in
    // the world.
    if (c.Init(h) != 1) return 0;
    if (c.DeclareAirlock(door, -1.0f, 1.0f, -1.0f, 3.0f, 1.0f, 2.5f) != 1) return 0;
    if (c.SetMaxSeats(seats) != 1) return 0;
    return h;
}

const sim::AttachmentRecord *FindPoint(OBJHANDLE h, const char *id, bool toParent) {
    HostVesselData *r = Host(h);
    if (!r) return nullptr;
    // The first match in list order wins, and the result points into the vessel's own list, not to
    // a copy.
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
    // The point's position carries the person's numbers, not a place: the defaults give (30, 70,
    // 80).
    if (walkerPoint)
        sim::Interface(h)->CreateAttachment(true, WalkerPointPosition(age, pulse, weight), _V(0, 0, 0), _V(0, 0, 0),
                                            ZEMO_WALKER_ID, false);
    return h;
}
