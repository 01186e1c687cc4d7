// The airlock engine's records and the "ZEmo" point they publish.
#include "crew/CrewAirlock.h"

#include <string.h>

#include "crew/CrewManager.h"
#include "crew/CrewText.h"

CrewAirlock airlockTable[AIRLOCK_RECORDS];
int crewManagerCount = 0;

namespace {

// Whether the host still lists a vessel with this handle.
bool VesselAlive(OBJHANDLE h) {
    if (!h) return false;
    unsigned long n = oapiGetVesselCount();
    for (unsigned long i = 0; i < n; i++)
        if (oapiGetVesselByIndex((int)i) == h) return true;
    return false;
}

}  // namespace

// Once all records have been handed out, a new vessel takes over the record
// of a vessel that no longer exists; while every record belongs to a living
// vessel a new one gets none, so that no two vessels ever share a record.
int FindAirlockRecord() {
    if (crewManagerCount < AIRLOCK_RECORDS) return crewManagerCount;
    for (int i = 0; i < AIRLOCK_RECORDS; i++)
        if (!VesselAlive(airlockTable[i].vesselHandle)) return i;
    return -1;
}

void MatrixMultiply(MATRIX3 *out, const MATRIX3 *a, const MATRIX3 *b) {
    const double *A = &a->m11;
    const double *B = &b->m11;
    double *O = &out->m11;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double s = 0.0;
            for (int k = 0; k < 3; k++) s += A[i * 3 + k] * B[k * 3 + j];
            O[i * 3 + j] = s;
        }
}

int CrewAirlock::CheckAddonInstalled() {
    FILE *f = HostOpenFile(ZEMO_MODULE_FILE, "rb");
    if (!f) return CREW_INIT_NO_ADDON;
    fclose(f);
    return CREW_INIT_DONE;
}

int CrewAirlock::InitAirlock(OBJHANDLE vessel) {
    dockIndex = 0;
    incomingVessel = 0;
    deleteOnIngress = 1;
    vesselInterface = 0;
    scanTimer = oapiRand();
    vesselHandle = vessel;
    attachment = 0;
    declared = 0;
    doorState = 0;
    xMin = xMax = yMin = yMax = zMin = zMax = 0.0f;
    memset(incomingName, 0, sizeof(incomingName));
    incomingAge = 0;
    incomingPulse = 0;
    incomingWeight = 60;
    auxCount = 1000;
    freeSeats = 1000;

    if (CheckAddonInstalled() < 1) return CREW_INIT_NO_ADDON;
    if (!vessel) return CREW_INIT_FAILED;
    vesselInterface = oapiGetVesselInterface(vessel);
    return vesselInterface ? CREW_INIT_DONE : CREW_INIT_FAILED;
}

void CrewAirlock::Publish() {
    // The point carries numbers, not a position: readers decode them as
    // box, door and seats, so they go out exactly as they are.
    AirlockPointNumbers n = {xMin, xMax, yMin, yMax, zMin, zMax, (double)doorState, (double)auxCount,
                             (double)freeSeats};
    VECTOR3 pos, dir, rot;
    AirlockPointVectors(n, pos, dir, rot);
    if (!attachment)
        attachment = vesselInterface->CreateAttachment(false, pos, dir, rot, ZEMO_AIRLOCK_ID, false);
    else
        vesselInterface->SetAttachmentParams(attachment, pos, dir, rot);
}

int CrewAirlock::DeclareAirlock(int door, float xMin_, float xMax_, float yMin_, float yMax_,
                                float zMin_, float zMax_) {
    // Written as "upper below lower" so that a NaN bound passes, as it always has.
    if (xMax_ < xMin_ || yMax_ < yMin_ || zMax_ < zMin_) return -1;
    if (door != 0 && door != 1) return -1;
    if (!vesselInterface) return -1;
    doorState = door;
    xMin = xMin_;
    xMax = xMax_;
    yMin = yMin_;
    yMax = yMax_;
    zMin = zMin_;
    zMax = zMax_;
    declared = 1;
    Publish();
    return 1;
}

int CrewAirlock::SetDoorState(int state) {
    if (state == doorState) return 1;
    if (state != 0 && state != 1) return -1;
    if (!attachment || !vesselInterface) return -1;
    doorState = state;
    Publish();
    return 1;
}

int CrewAirlock::SetAuxCount(int n) {
    if (!attachment || !vesselInterface) return -1;
    auxCount = n;
    Publish();
    return 1;
}

int CrewAirlock::SetFreeSeats(int n) {
    if (!attachment || !vesselInterface) return -1;
    freeSeats = n;
    Publish();
    return 1;
}

int CrewAirlock::GetDoorState() {
    if (!attachment || !vesselInterface) return -1;
    return doorState;
}

int ReadPublishedAirlock(VESSEL *v, unsigned long i, PublishedAirlock *out) {
    ATTACHMENTHANDLE h = v->GetAttachmentHandle(false, i);
    if (!h) return 0;
    const char *id = v->GetAttachmentId(h);
    // Ids are short; a longer or unterminated one is not ours.
    if (!id || BoundedLength(id, 8) != 4 || strncmp(id, ZEMO_AIRLOCK_ID, 4) != 0) return 0;
    v->GetAttachmentParams(h, out->pos, out->dir, out->rot);
    const AirlockPointNumbers n = AirlockPointFromVectors(out->pos, out->dir, out->rot);
    out->doorOpen = n.door != 0.0;
    out->centre = _V((n.xMin + n.xMax) / 2.0, (n.yMin + n.yMax) / 2.0, (n.zMin + n.zMax) / 2.0);
    out->freeSeats = TruncToInt(n.freeSeats);
    return 1;
}

int CrewAirlock::GetDockedFreeSeats(int port) {
    if (!attachment || !vesselInterface) return -1;
    if (port < 0) return -1;
    DOCKHANDLE dock = vesselInterface->GetDockHandle((unsigned int)port);
    if (!dock) return -1;
    OBJHANDLE mate = vesselInterface->GetDockStatus(dock);
    if (!mate) return -1;
    VESSEL *other = oapiGetVesselInterface(mate);
    if (!other) return -1;
    unsigned long n = other->AttachmentCount(false);
    for (unsigned long i = 0; i < n; i++) {
        PublishedAirlock p;
        if (ReadPublishedAirlock(other, i, &p)) return p.freeSeats;
    }
    return -1;
}

int CrewAirlock::SetDeleteOnIngress(int value) {
    if (!declared) return -1;
    deleteOnIngress = value;
    return 1;
}

void CrewAirlock::GetIncomingName(char *dest, int len) {
    if (!dest || len < 1) return;
    memset(dest, 0, (size_t)len);
    int nameLen = BoundedLength(incomingName, (int)sizeof(incomingName) - 1);
    // A name of five characters or fewer is all prefix: nothing is left.
    if (nameLen <= 5) return;
    int n = nameLen - 5;
    if (n > 32) n = 32;
    if (n > len - 1) n = len - 1;
    memcpy(dest, incomingName + 5, (size_t)n);
}
