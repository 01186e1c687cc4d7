// Crew coming aboard: walkers that step into the airlock box, and carriers
// that a docked vessel sends with a transfer file.
#include <cstdio>
#include <cstring>

#include "crew/CrewInternal.h"
#include "crew/CrewText.h"

namespace {

const double SCAN_INTERVAL = 0.25;  // s of simulated time
const int OBJECT_NAME_SIZE = 95;

// The first n characters of text are those of prefix (which has at least n).
// Character by character, so a shorter text stops at its terminator: the scan
// runs this for every vessel of the world.
bool StartsWith(const char *text, const char *prefix, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] != prefix[i]) return false;
    return true;
}

bool IdIs(const char *id, const char *want) {
    int n = (int)strlen(want);
    return id && BoundedLength(id, n + 1) == n && strncmp(id, want, (size_t)n) == 0;
}

// Reads the one record of the transfer file; false when it cannot be opened
// or holds less than a whole record (transferRecord is then unchanged).
bool ReadTransferFile() {
    FILE *f = HostOpenFile(ZEMO_TRANSFER_FILE, "rb");
    if (!f) return false;
    TransferRecord rec;
    bool ok = fread(&rec, sizeof(rec), 1, f) == 1;
    fclose(f);
    if (ok) transferRecord = rec;
    return ok;
}

// Body values of a person the crew add-on knows nothing about.
const int UNKNOWN_AGE = 41;
const int UNKNOWN_PULSE = 60;
const int UNKNOWN_WEIGHT = 80;  // kg

// Age, pulse and weight from a crew vessel's "Z-Em" point.
void ReadBody(VESSEL *v, ATTACHMENTHANDLE point, CrewAirlock *rec) {
    VECTOR3 pos, dir, rot;
    v->GetAttachmentParams(point, pos, dir, rot);
    rec->incomingAge = TruncToInt(pos.x);
    rec->incomingPulse = TruncToInt(pos.y);
    rec->incomingWeight = TruncToInt(pos.z);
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

int CrewAirlock::ScanForIncomingCrew() {
    scanTimer += oapiGetSimStep();
    if (scanTimer <= SCAN_INTERVAL) return INCOMING_NONE;
    scanTimer = 0.0;
    if (doorState != 1) return INCOMING_NONE;
    if (!vesselInterface || !vesselHandle) return INCOMING_NO_VESSEL;

    incomingVessel = 0;
    unsigned long count = oapiGetVesselCount();
    for (unsigned long i = 0; i < count; i++) {
        OBJHANDLE h = oapiGetVesselByIndex((int)i);
        if (!h || h == vesselHandle) continue;
        VESSEL *v = oapiGetVesselInterface(h);
        if (!v) continue;
        const char *cls = v->GetClassName();
        if (!cls || !StartsWith(cls, ZEMO_CLASS_NAME, 4)) continue;
        unsigned long childPoints = v->AttachmentCount(true);
        if (childPoints < 2) continue;

        char objName[OBJECT_NAME_SIZE];
        memset(objName, 0, sizeof(objName));
        oapiGetObjectName(h, objName, OBJECT_NAME_SIZE);
        objName[OBJECT_NAME_SIZE - 1] = '\0';

        ATTACHMENTHANDLE last = v->GetAttachmentHandle(true, childPoints - 1);
        bool bodyPoint = last && IdIs(v->GetAttachmentId(last), ZEMO_WALKER_ID);

        if (StartsWith(objName, "ZEmoT", 5)) {
            // Another vessel's carrier: not ours, and no reason to stop
            // looking at the crew vessels behind it.
            const char *own = vesselInterface->GetName();
            if (!own || strcmp(objName + 5, own) != 0) continue;
            memset(incomingName, 0, sizeof(incomingName));
            if (ReadTransferFile()) {
                CopyText(incomingName, sizeof(incomingName), transferRecord.crewName, 39);
                incomingAge = transferRecord.age;
                incomingPulse = transferRecord.pulse;
                incomingWeight = transferRecord.weight;
            } else {
                // No whole file: the person still comes aboard, named after
                // the carrier, with the body its "Z-Em" point carries, rather
                // than wait in it for ever or arrive as whoever left before.
                CopyText(incomingName, sizeof(incomingName), objName, 39);
                incomingAge = UNKNOWN_AGE;
                incomingPulse = UNKNOWN_PULSE;
                incomingWeight = UNKNOWN_WEIGHT;
                if (bodyPoint) ReadBody(v, last, this);
            }
            HostRemoveFile(ZEMO_TRANSFER_FILE);
            TakeArrival(*this, h);
            return INCOMING_TRANSFER;
        }

        if (!bodyPoint) continue;
        // The record holds the last walker seen, inside the box or not; only
        // one inside is taken.
        memset(incomingName, 0, sizeof(incomingName));
        CopyText(incomingName, sizeof(incomingName), v->GetName(), 39);
        for (char *c = incomingName; *c; c++)
            if (*c == '_') *c = ' ';
        ReadBody(v, last, this);

        VECTOR3 gWalker, gSelf, lWalker, lSelf;
        oapiGetGlobalPos(h, &gWalker);
        oapiGetGlobalPos(vesselHandle, &gSelf);
        vesselInterface->Global2Local(gWalker, lWalker);
        vesselInterface->Global2Local(gSelf, lSelf);
        VECTOR3 d = _V(lWalker.x - lSelf.x, lWalker.y - lSelf.y, lWalker.z - lSelf.z);
        // Strictly inside: a walker on a face of the box is still outside.
        bool inside = xMin < d.x && d.x < xMax && yMin < d.y && d.y < yMax && zMin < d.z && d.z < zMax;
        if (!inside) continue;
        TakeArrival(*this, h);
        return INCOMING_WALKER;
    }
    return INCOMING_NONE;
}

int CrewManager::ProcessIncomingCrew() {
    if (stateFlags != 3) return -1;
    if (doorState == 0) return 0;
    CrewAirlock *rec = AirlockOf(*this);
    if (!rec) return 0;
    // A full roster takes nobody: the arrivals stay outside, and a carrier's
    // file stays on disk until there is a seat.
    if (!RosterHasRoom(*this)) return 0;
    int a = rec->ScanForIncomingCrew();
    if (a <= 0) return 0;

    char text[40];
    memset(text, 0, sizeof(text));
    rec->GetIncomingName(text, 39);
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

    OBJHANDLE arrival = rec->GetIncomingVessel();
    if (!arrival) return 0;
    if (!RosterHasRoom(*this)) return 0;
    if (a == INCOMING_WALKER) oapiSetFocusObject(vessel);
    oapiDeleteVessel(arrival, 0);
    rec->incomingVessel = 0;
    // The name as the roster stores it: the arrival message looks the member
    // up by it, and an arriving "O'Neil" is aboard as "O Neil".
    CopyText(lastArrivedName, sizeof(lastArrivedName), name, 25);
    SanitiseName(lastArrivedName);
    AddMember(name, rec->GetIncomingAge(), rec->GetIncomingPulse(), rec->GetIncomingWeight(), code);
    return a == INCOMING_TRANSFER ? 2 : 1;
}
