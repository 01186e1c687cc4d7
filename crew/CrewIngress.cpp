// Crew coming aboard: walkers that step into the airlock box, and carriers
// that a docked vessel sends with a transfer file.
#include <stdio.h>
#include <string.h>

#include "crew/CarrierTable.h"
#include "crew/CrewInternal.h"
#include "crew/CrewText.h"
#include "crew/CrewVesselList.h"
#include "crew/FunctionTable.h"

namespace {

const int OBJECT_NAME_SIZE = 95;

// text begins with the characters of the literal prefix (its terminator not
// counted). Character by character, so a shorter text stops at its
// terminator; written out, as the scan asks it of every crew vessel.
template <size_t N>
bool StartsWith(const char *text, const char (&prefix)[N]) {
    static_assert(N == 6, "written out for five characters");
    return text[0] == prefix[0] && text[1] == prefix[1] && text[2] == prefix[2] && text[3] == prefix[3] &&
           text[4] == prefix[4];
}

// The id is exactly the literal want: compared up to and with want's
// terminator, so that a longer or shorter id differs at the latest there.
template <size_t N>
bool IdIs(const char *id, const char (&want)[N]) {
    static_assert(N == 5, "written out for four characters");
    return id && id[0] == want[0] && id[1] == want[1] && id[2] == want[2] && id[3] == want[3] && id[4] == '\0';
}

// What the transfer file holds: none (no file), a short one, or a whole
// record (into rec).
enum FileState { NO_FILE, SHORT_FILE, WHOLE_FILE };
FileState ReadTransferFile(TransferRecord *rec) {
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "rb");
    if (!f) return NO_FILE;
    bool ok = fread(rec, sizeof(*rec), 1, f) == 1;
    fclose(f);
    return ok ? WHOLE_FILE : SHORT_FILE;
}

void WriteTransferFile(const TransferRecord &rec) {
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "wb");
    if (!f) return;
    fwrite(&rec, sizeof(rec), 1, f);
    fclose(f);
}

// Body values of a person the crew add-on knows nothing about.
const int UNKNOWN_AGE = 41;
const int UNKNOWN_PULSE = 60;
const int UNKNOWN_WEIGHT = 80;  // kg

// Age, pulse and weight from a crew vessel's "Z-Em" point.
void ReadBody(VESSEL *v, ATTACHMENTHANDLE point, CrewAirlock *rec) {
    VECTOR3 pos, dir, rot;
    v->GetAttachmentParams(point, pos, dir, rot);
    const WalkerPointNumbers body = WalkerPointFromPosition(pos);
    rec->incomingAge = TruncToInt(body.age);
    rec->incomingPulse = TruncToInt(body.pulse);
    rec->incomingWeight = TruncToInt(body.weight);
}

// An accepted arrival: deleted at once when the record is set to, else kept
// in incomingVessel for the CrewManager to remove.
void TakeArrival(CrewAirlock &rec, OBJHANDLE arrival) {
    if (rec.deleteOnIngress == 1) {
        oapiSetFocusObject(rec.vesselHandle);
        oapiDeleteVessel(arrival, 0);
    } else {
        rec.incomingVessel = arrival;
    }
}

}  // namespace

namespace {

// One scan of a record: what it has found so far, its box, and its own
// position, looked up at the first walker.
struct Scan {
    CrewAirlock &rec;
    VESSEL *lastWalker;               // the last walker seen, inside the box or not
    ATTACHMENTHANDLE lastWalkerPoint;
    bool selfKnown;
    VECTOR3 lSelf;                    // the record's vessel in its own frame
    AirlockPointNumbers box;          // the record's box (only the box's six numbers)
};

// The record holds the last walker seen, inside the box or not: its name (every
// "_" a blank) and the body its point carries.
void HoldWalker(Scan &scan) {
    if (!scan.lastWalker) return;
    CrewAirlock &rec = scan.rec;
    memset(rec.incomingName, 0, sizeof(rec.incomingName));
    CopyText(rec.incomingName, sizeof(rec.incomingName), scan.lastWalker->GetName(), 39);
    for (char *c = rec.incomingName; *c; c++)
        if (*c == '_') *c = ' ';
    ReadBody(scan.lastWalker, scan.lastWalkerPoint, &rec);
}


// A crew vessel with childPoints (2 or more) child-side points: a carrier, a
// walker, or neither.
int LookAtPoints(Scan &scan, OBJHANDLE h, VESSEL *v, unsigned long childPoints) {
    CrewAirlock &rec = scan.rec;
    ATTACHMENTHANDLE last = v->GetAttachmentHandle(true, childPoints - 1);
    bool bodyPoint = last && IdIs(v->GetAttachmentId(last), ZEMO_WALKER_ID);

    const char *name = v->GetName();
    if (name && StartsWith(name, "ZEmoT")) return rec.LookAtCarrier(h, v, bodyPoint ? last : 0, false);

    if (!bodyPoint) return INCOMING_NONE;
    scan.lastWalker = v;
    scan.lastWalkerPoint = last;

    if (!scan.selfKnown) {
        VECTOR3 gSelf;
        oapiGetGlobalPos(rec.vesselHandle, &gSelf);
        rec.vesselInterface->Global2Local(gSelf, scan.lSelf);
        scan.selfKnown = true;
    }
    // Through the walker's own interface: the host need not look its handle up.
    VECTOR3 gWalker, lWalker;
    v->GetGlobalPos(gWalker);
    rec.vesselInterface->Global2Local(gWalker, lWalker);
    const VECTOR3 &lSelf = scan.lSelf;
    VECTOR3 d = _V(lWalker.x - lSelf.x, lWalker.y - lSelf.y, lWalker.z - lSelf.z);
    // Strictly inside: a walker on a face of the box is still outside.
    bool inside = InsideAirlockBox(scan.box, d);
    if (!inside) return INCOMING_NONE;
    HoldWalker(scan);
    TakeArrival(rec, h);
    return INCOMING_WALKER;
}

// One crew vessel h (interface v) of the simulation; INCOMING_NONE to go on
// with the next one. Inline in the scan's loops: most crew vessels are
// standing ones, with a single child-side point.
inline int LookAt(Scan &scan, OBJHANDLE h, VESSEL *v) {
    if (h == scan.rec.vesselHandle) return INCOMING_NONE;
    unsigned long childPoints = v->AttachmentCount(true);
    if (childPoints >= 2) return LookAtPoints(scan, h, v, childPoints);
    // A carrier that lost its "Z-Em" point (reloaded where the crew add-on
    // does not restore it) is no walker, but may still hold its person.
    const char *name = childPoints == 1 ? v->GetName() : 0;
    if (name && StartsWith(name, "ZEmoT")) return scan.rec.LookAtCarrier(h, v, 0, true);
    return INCOMING_NONE;
}

}  // namespace

namespace {

// Where a carrier's person is found.
enum CarrierSource {
    CARRIER_EMPTY,       // a carrier without its "Z-Em" point and no file of its own: nobody
    CARRIER_FROM_TABLE,  // this module sent it: the carrier table
    CARRIER_FROM_FILE,   // the transfer file
    CARRIER_FROM_NAME,   // neither: named after the carrier, the body of its point
};

// What a carrier holds, and where it was found.
struct CarrierPerson {
    CarrierSource source;
    CarrierRecord *known;  // CARRIER_FROM_TABLE
    TransferRecord file;   // what the file held (CARRIER_FROM_FILE, or a table carrier's own copy)
    bool fileIsTheirs;     // the transfer file is this carrier's (removed once it is taken)
    bool shortFile;        // a file too short for a record (removed as well)
};

// The person of carrier h named objName, into the record's incoming fields;
// nothing is removed yet. onePoint: the carrier shows no point but the
// class's own.
CarrierPerson ReadCarrier(CrewAirlock &rec, OBJHANDLE h, VESSEL *v, const char *objName,
                          ATTACHMENTHANDLE bodyPoint, bool onePoint) {
    CarrierPerson p;
    memset(&p, 0, sizeof(p));
    const FileState file = ReadTransferFile(&p.file);
    p.shortFile = file == SHORT_FILE;
    memset(rec.incomingName, 0, sizeof(rec.incomingName));
    p.known = FindCarrier(h, v, objName, bodyPoint);
    const TransferRecord *person = 0;
    if (p.known) {
        p.source = CARRIER_FROM_TABLE;
        person = &p.known->person;
        p.fileIsTheirs = file == WHOLE_FILE && memcmp(&p.file, person, sizeof(p.file)) == 0;
    } else if (file == WHOLE_FILE && !IsTableRecord(p.file) && (!onePoint || !TransferFileInUse())) {
        // The file of no carrier this module keeps. A carrier without its
        // point takes it only while no carrier that is read through the file
        // is on its way: it is then the one the file was written for.
        p.source = CARRIER_FROM_FILE;
        person = &p.file;
        p.fileIsTheirs = true;
    } else if (onePoint) {
        p.source = CARRIER_EMPTY;
        return p;
    } else {
        // No file of its own: the person still comes aboard, named after
        // the carrier, with the body its "Z-Em" point carries, rather than
        // wait in it for ever or arrive as whoever left before.
        p.source = CARRIER_FROM_NAME;
        CopyText(rec.incomingName, sizeof(rec.incomingName), objName, 39);
        rec.incomingAge = UNKNOWN_AGE;
        rec.incomingPulse = UNKNOWN_PULSE;
        rec.incomingWeight = UNKNOWN_WEIGHT;
        if (bodyPoint) ReadBody(v, bodyPoint, &rec);
        return p;
    }
    // The record comes from a file: its text need not be terminated.
    CopyText(rec.incomingName, sizeof(rec.incomingName), person->crewName, 39);
    rec.incomingAge = person->age;
    rec.incomingPulse = person->pulse;
    rec.incomingWeight = person->weight;
    return p;
}

// The carrier's person is taken: its record and its file go.
void ConsumeCarrier(CarrierPerson &p) {
    if (p.source == CARRIER_FROM_FILE) transferRecord = p.file;
    if (p.fileIsTheirs || p.shortFile) HostRemoveFile(ZEMO_TRANSFER_FILE);
    if (p.known) ForgetCarrier(p.known);
    p.known = 0;
}

}  // namespace

int CrewAirlock::LookAtCarrier(OBJHANDLE h, VESSEL *v, ATTACHMENTHANDLE bodyPoint, bool onePoint) {
    char objName[OBJECT_NAME_SIZE];
    memset(objName, 0, sizeof(objName));
    oapiGetObjectName(h, objName, OBJECT_NAME_SIZE);
    objName[OBJECT_NAME_SIZE - 1] = '\0';
    // Another vessel's carrier: not ours, and no reason to stop
    // looking at the crew vessels behind it.
    const char *own = vesselInterface->GetName();
    if (!own || strcmp(objName + 5, own) != 0) return INCOMING_NONE;
    CarrierPerson p = ReadCarrier(*this, h, v, objName, bodyPoint, onePoint);
    if (p.source == CARRIER_EMPTY) {
        // Nobody in it: removed, so that its name is free for a transfer
        // to this vessel again.
        oapiDeleteVessel(h, 0);
        return INCOMING_NONE;
    }
    ConsumeCarrier(p);
    TakeArrival(*this, h);
    return INCOMING_TRANSFER;
}

int CrewAirlock::ScanForIncomingCrew() {
    scanTimer += oapiGetSimStep();
    if (scanTimer <= CREW_SCAN_INTERVAL) return INCOMING_NONE;
    scanTimer = 0.0;
    return ScanNow();
}

int CrewAirlock::ScanNow() {
    if (doorState != 1) return INCOMING_NONE;
    if (!vesselInterface || !vesselHandle) return INCOMING_NO_VESSEL;

    incomingVessel = 0;
    Scan scan = {*this, 0, 0, false, {0, 0, 0}, {xMin, xMax, yMin, yMax, zMin, zMax, 0, 0, 0}};
    int result = INCOMING_NONE;
    if (const CrewVesselList *list = CurrentCrewVessels()) {
        for (int k = 0; k < list->count && result == INCOMING_NONE; k++)
            result = LookAt(scan, list->vessels[k], list->interfaces[k]);
    } else {
        // More crew vessels than the shared list holds: every vessel, in the
        // host's order all the same.
        unsigned long count = oapiGetVesselCount();
        for (unsigned long i = 0; i < count && result == INCOMING_NONE; i++) {
            OBJHANDLE h = oapiGetVesselByIndex((int)i);
            VESSEL *v = h ? oapiGetVesselInterface(h) : 0;
            if (v && IsCrewVesselClass(v->GetClassName())) result = LookAt(scan, h, v);
        }
    }
    if (result == INCOMING_NONE) HoldWalker(scan);
    return result;
}

int CrewManager::ProcessIncomingCrew() { return ProcessIncomingCrew(oapiGetSimStep()); }

int CrewManager::TakeIn(CrewAirlock &rec, int a) {
    char text[40];
    memset(text, 0, sizeof(text));
    rec.GetIncomingName(text, 39);
    char code[8];
    char name[40];
    memset(code, 0, sizeof(code));
    memset(name, 0, sizeof(name));
    const char *dash = strchr(text, '-');
    if (dash) {
        int n = (int)(dash - text);
        if (n > 4) n = 4;
        memcpy(code, text, (size_t)n);
        CopyText(name, sizeof(name), dash + 1, 25);
    } else {
        CopyText(name, sizeof(name), text, 25);
    }

    OBJHANDLE arrival = rec.GetIncomingVessel();
    if (!arrival) return 0;
    if (!RosterHasRoom(*this)) return 0;
    if (a == INCOMING_WALKER) oapiSetFocusObject(vessel);
    oapiDeleteVessel(arrival, 0);
    rec.incomingVessel = 0;
    // The name as the roster stores it: the arrival message looks the member
    // up by it, and an arriving "O'Neil" is aboard as "O Neil".
    CopyText(lastArrivedName, sizeof(lastArrivedName), name, 25);
    SanitiseName(lastArrivedName);
    AddMember(name, rec.GetIncomingAge(), rec.GetIncomingPulse(), rec.GetIncomingWeight(), code);
    return a == INCOMING_TRANSFER ? 2 : 1;
}

namespace {

// Splits "Capt-Bob Lee" into the function code (at most four characters) and
// the name (at most 25), as an arrival is split.
void SplitFullName(const char *text, char *code, int codeSize, char *name, int nameSize) {
    memset(code, 0, (size_t)codeSize);
    memset(name, 0, (size_t)nameSize);
    const char *dash = strchr(text, '-');
    if (dash) {
        int n = (int)(dash - text);
        if (n > 4) n = 4;
        if (n > codeSize - 1) n = codeSize - 1;
        memcpy(code, text, (size_t)n);
        CopyText(name, nameSize, dash + 1, 25);
    } else {
        CopyText(name, nameSize, text, 25);
    }
}

}  // namespace

int CrewManager::TurnAwayCarriers() {
    if (stateFlags != 3) return 0;
    CrewAirlock *rec = AirlockOf(*this);
    if (!rec || !rec->vesselInterface || !rec->vesselHandle) return 0;
    rec->scanTimer += oapiGetSimStep();
    if (rec->scanTimer <= CREW_SCAN_INTERVAL) return 0;
    rec->scanTimer = 0.0;
    const char *own = rec->vesselInterface->GetName();
    if (!own) return 0;
    unsigned long count = oapiGetVesselCount();
    for (unsigned long i = 0; i < count; i++) {
        OBJHANDLE h = oapiGetVesselByIndex((int)i);
        VESSEL *v = h && h != rec->vesselHandle ? oapiGetVesselInterface(h) : 0;
        if (!v || !IsCrewVesselClass(v->GetClassName())) continue;
        char objName[OBJECT_NAME_SIZE];
        memset(objName, 0, sizeof(objName));
        oapiGetObjectName(h, objName, OBJECT_NAME_SIZE);
        objName[OBJECT_NAME_SIZE - 1] = '\0';
        if (!StartsWith(objName, "ZEmoT") || strcmp(objName + 5, own) != 0) continue;
        unsigned long points = v->AttachmentCount(true);
        if (points < 1) continue;
        ATTACHMENTHANDLE last = v->GetAttachmentHandle(true, points - 1);
        ATTACHMENTHANDLE body = points >= 2 && last && IdIs(v->GetAttachmentId(last), ZEMO_WALKER_ID) ? last : 0;
        CarrierPerson p = ReadCarrier(*rec, h, v, objName, body, points < 2);
        if (p.source == CARRIER_EMPTY) {
            oapiDeleteVessel(h, 0);
            return 0;
        }
        char text[40], code[8], name[40];
        memset(text, 0, sizeof(text));
        rec->GetIncomingName(text, 39);
        SplitFullName(text, code, (int)sizeof(code), name, (int)sizeof(name));
        ChooseEvaMesh(code);
        // The file is written anew for the next carrier when it needs it;
        // should nothing leave, it is put back.
        const TransferRecord before = p.file;
        const bool hadFile = p.fileIsTheirs;
        if (hadFile) HostRemoveFile(ZEMO_TRANSFER_FILE);
        carrierBeingReplaced = h;
        int r = rec->CreateCrewVessel(text, rec->GetIncomingAge(), evaRecordValue, rec->GetIncomingPulse(),
                                      rec->GetIncomingWeight(), evaMeshName, &evaPosition, &evaRotation, 0);
        carrierBeingReplaced = 0;
        if (r != CREW_VESSEL_EVA && r != CREW_VESSEL_TRANSFER) {
            // Nowhere to go now: the person waits in the carrier.
            if (hadFile) WriteTransferFile(before);
            return 0;
        }
        p.fileIsTheirs = false;
        p.shortFile = false;
        if (p.source == CARRIER_FROM_FILE) p.source = CARRIER_FROM_NAME;  // the file is gone already
        ConsumeCarrier(p);
        oapiDeleteVessel(h, 0);
        CopyText(lastDepartedName, sizeof(lastDepartedName), name, 25);
        SanitiseName(lastDepartedName);
        return r == CREW_VESSEL_EVA ? 1 : 2;
    }
    return 0;
}
