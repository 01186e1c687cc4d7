// Crew leaving the vessel: on foot (EVA) or into the vessel docked at the
// airlock (transfer). Both create a vessel of the add-on's crew class and hand
// the member's data over in a transfer file.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "crew/CarrierTable.h"
#include "crew/CrewEva.h"
#include "crew/CrewInternal.h"
#include "crew/CrewText.h"
#include "crew/FunctionTable.h"

TransferRecord transferRecord;

namespace {

const int VESSEL_NAME_CHARS = 38;
const int MAX_NAME_SUFFIX = 399;

bool WriteTransferFile(const char *path) {
    FILE *f = HostOpenFile(path, "wb");
    if (!f) return false;
    bool ok = fwrite(&transferRecord, sizeof(transferRecord), 1, f) == 1;
    if (fclose(f) != 0) ok = false;
    return ok;
}

void FillTransferRecord(const char *crewName, int age, int pulse, int recordValue, int weight) {
    memset(transferRecord.crewName, 0, sizeof(transferRecord.crewName));
    CopyText(transferRecord.crewName, sizeof(transferRecord.crewName), crewName, VESSEL_NAME_CHARS);
    transferRecord.age = age;
    transferRecord.pulse = pulse;
    transferRecord.recordValue = recordValue;
    transferRecord.weight = weight;
    transferRecord.reserved1 = 0;
    transferRecord.reserved2 = 0;
}

}  // namespace

void MakeCrewVesselName(const char *base, char *out, int outSize) {
    char name[VESSEL_NAME_CHARS + 1];
    CopyText(name, sizeof(name), base, VESSEL_NAME_CHARS);
    BlanksToUnderscores(name);
    snprintf(out, (size_t)outSize, "%s", name);
    if (!oapiGetObjectByName(out)) return;
    for (int i = 1; i <= MAX_NAME_SUFFIX; i++) {
        snprintf(out, (size_t)outSize, "%s%i", name, i);
        if (!oapiGetObjectByName(out)) return;
    }
    // Every suffix taken: the last one is used, and the host decides.
}

void CrewAirlock::RotateVessel(VECTOR3 angles, OBJHANDLE vessel) {
    VESSEL *v = vessel ? oapiGetVesselInterface(vessel) : 0;
    if (!v) return;
    double ca = cos(angles.x), sa = sin(angles.x);
    double cb = cos(angles.y), sb = sin(angles.y);
    double cc = cos(angles.z), sc = sin(angles.z);
    MATRIX3 X = {1, 0, 0, 0, ca, sa, 0, -sa, ca};
    MATRIX3 Y = {cb, 0, sb, 0, 1, 0, -sb, 0, cb};
    MATRIX3 Z = {cc, sc, 0, -sc, cc, 0, 0, 0, 1};
    MATRIX3 R, RX, RXY, RXYZ;
    v->GetRotationMatrix(R);
    MatrixMultiply(&RX, &R, &X);
    MatrixMultiply(&RXY, &RX, &Y);
    MatrixMultiply(&RXYZ, &RXY, &Z);
    v->SetRotationMatrix(RXYZ);
}

namespace {

const int PREPARED = 0;  // the crew vessel's start is ready: create it

// The first "ZEmo" point of the docked vessel with its door open.
int FindOpenPoint(VESSEL *other, PublishedAirlock *point) {
    unsigned long n = other->AttachmentCount(false);
    if (n == 0) return CREW_VESSEL_NO_POINT;
    bool closedSeen = false;
    for (unsigned long i = 0; i < n; i++) {
        PublishedAirlock p;
        if (!ReadPublishedAirlock(other, i, &p)) continue;
        if (p.doorOpen) {
            *point = p;
            return PREPARED;
        }
        closedSeen = true;
    }
    return closedSeen ? CREW_VESSEL_DOOR_CLOSED : CREW_VESSEL_NO_POINT;
}

// How a transfer's person reaches its receiver.
struct TransferWay {
    bool inTable;    // kept in the carrier table (a shelter of this module receives)
    bool wroteFile;  // the transfer file written for it
};

// A carrier for the docked vessel: at the centre of its open airlock box,
// named "ZEmoT" + its name, its person kept in the carrier table or the
// transfer file written.
int PrepareTransfer(OBJHANDLE mate, const char *crewName, int age, int pulse, int recordValue, int weight,
                    VESSELSTATUS *status, char *vesselName, int vesselNameSize, TransferWay *way) {
    VESSEL *other = oapiGetVesselInterface(mate);
    if (!other) return CREW_VESSEL_HOST_FAILED;
    PublishedAirlock point;
    int found = FindOpenPoint(other, &point);
    if (found != PREPARED) return found;

    char mateName[VESSEL_NAME_CHARS + 1];
    CopyText(mateName, sizeof(mateName), other->GetName(), VESSEL_NAME_CHARS);
    other->GetStatus(*status);
    status->fuel = 1.0;
    status->eng_main = 0.0;
    status->eng_hovr = 0.0;
    status->status = 0;
    other->Local2Rel(point.centre, status->rpos);
    char buf[64];
    snprintf(buf, sizeof(buf), "ZEmoT%s", mateName);
    char baseName[VESSEL_NAME_CHARS + 1];
    CopyText(baseName, sizeof(baseName), buf, VESSEL_NAME_CHARS);
    // The docked vessel takes in only a carrier named "ZEmoT" + its exact
    // name. One whose name had to change (a blank, a name too long, a
    // name already in use) would wait unclaimed with the member in it:
    // the member stays aboard instead.
    MakeCrewVesselName(baseName, vesselName, vesselNameSize);
    const char *mateFull = other->GetName();
    if (!mateFull || strcmp(vesselName + 5, mateFull) != 0) return CREW_VESSEL_HOST_FAILED;

    // A shelter of this module finds the person in the carrier table; any
    // other receiver reads the one transfer file, which stays the file of a
    // carrier read through it until that one is taken in: the member then
    // waits aboard.
    way->inTable = IsModuleVessel(mate) && FreeCarrierRecord();
    const bool fileTaken = TransferFileInUse();
    if (fileTaken && !way->inTable) return CREW_VESSEL_HOST_FAILED;
    FillTransferRecord(crewName, age, pulse, recordValue, weight);
    // The file also goes out for a shelter while nobody else needs it (it
    // outlasts this process). Without it another receiver could not know who
    // arrives: the member stays aboard.
    way->wroteFile = !fileTaken && WriteTransferFile(ZEMO_TRANSFER_FILE);
    if (!way->inTable && !way->wroteFile) return CREW_VESSEL_HOST_FAILED;
    return PREPARED;
}

// A walker beside the vessel: at offset, thrown out along +z when the
// vessel tumbles, the EVA file written.
int PrepareEva(VESSEL *self, const char *crewName, int age, int pulse, int recordValue, int weight,
               const char *meshName, const VECTOR3 *offset, const VECTOR3 *extraVelocity, VESSELSTATUS *status,
               char *vesselName, int vesselNameSize) {
    VECTOR3 w;
    self->GetAngularVel(w);
    // A tumbling vessel throws the member out along its +z axis.
    double kick = 5.0 * (fabs(w.x) + fabs(w.y));
    self->GetStatus(*status);
    status->fuel = 1.0;
    status->eng_main = 0.0;
    status->eng_hovr = 0.0;
    VECTOR3 e = _V(0, 0, kick);
    if (extraVelocity) {
        e.x += extraVelocity->x;
        e.y += extraVelocity->y;
        e.z += extraVelocity->z;
    }
    VECTOR3 eg;
    self->GlobalRot(e, eg);
    status->rvel.x += eg.x;
    status->rvel.y += eg.y;
    status->rvel.z += eg.z;
    self->Local2Rel(offset ? *offset : _V(0, 0, 0), status->rpos);
    char baseName[VESSEL_NAME_CHARS + 1];
    CopyText(baseName, sizeof(baseName), crewName, VESSEL_NAME_CHARS);
    MakeCrewVesselName(baseName, vesselName, vesselNameSize);
    status->status = 0;

    FillTransferRecord(crewName, age, pulse, recordValue, weight);
    memset(transferRecord.meshName, 0, sizeof(transferRecord.meshName));
    CopyText(transferRecord.meshName, sizeof(transferRecord.meshName), meshName, VESSEL_NAME_CHARS);
    // The new walker takes its name and body from this file: without it
    // it would come out as whoever left before.
    if (!WriteTransferFile(ZEMO_EVA_FILE)) return CREW_VESSEL_HOST_FAILED;
    return PREPARED;
}

}  // namespace

int CrewAirlock::CreateCrewVessel(const char *fullName, int age, int recordValue, int pulse, int weight,
                                  const char *meshName, const VECTOR3 *offset, const VECTOR3 *rotation,
                                  const VECTOR3 *extraVelocity) {
    if (age < 0 || age > 120) age = 41;
    if (recordValue < 0 || recordValue > 4000) recordValue = 100;
    if (pulse < 0 || pulse > 140) pulse = 60;
    if (!vesselInterface) return CREW_VESSEL_HOST_FAILED;

    char crewName[VESSEL_NAME_CHARS + 1];
    {
        char buf[128];
        snprintf(buf, sizeof(buf), "ZEmo_%s", fullName ? fullName : "");
        CopyText(crewName, sizeof(crewName), buf, VESSEL_NAME_CHARS);
    }

    OBJHANDLE mate = 0;
    if (vesselInterface->DockCount() > 0) {
        DOCKHANDLE dock = vesselInterface->GetDockHandle((unsigned int)dockIndex);
        if (dock) mate = vesselInterface->GetDockStatus(dock);
    }

    VESSELSTATUS status;
    memset(&status, 0, sizeof(status));
    char vesselName[64];  // blanks as '_' and made unique
    const bool transfer = mate != 0;
    TransferWay way = {false, false};
    const int prepared =
        transfer ? PrepareTransfer(mate, crewName, age, pulse, recordValue, weight, &status, vesselName,
                                   (int)sizeof(vesselName), &way)
                 : PrepareEva(vesselInterface, crewName, age, pulse, recordValue, weight, meshName, offset,
                              extraVelocity, &status, vesselName, (int)sizeof(vesselName));
    if (prepared != PREPARED) return prepared;

    OBJHANDLE created = oapiCreateVessel(vesselName, ZEMO_CLASS_NAME, status);
    if (!created) {
        // Nobody left: the member stays aboard, and no carrier file waits
        // for a carrier that does not exist.
        if (way.wroteFile) HostRemoveFile(ZEMO_TRANSFER_FILE);
        return CREW_VESSEL_HOST_FAILED;
    }
    if (rotation) RotateVessel(*rotation, created);
    if (!transfer) return CREW_VESSEL_EVA;

    VESSEL *carrier = oapiGetVesselInterface(created);
    if (!carrier) {
        // A carrier without its "Z-Em" point is never taken in; it is removed
        // with its file so the member, who stays aboard, exists only once.
        oapiDeleteVessel(created, 0);
        if (way.wroteFile) HostRemoveFile(ZEMO_TRANSFER_FILE);
        return CREW_VESSEL_NO_INTERFACE;
    }
    if (way.inTable) RememberCarrier(created, vesselName, transferRecord);
    carrier->CreateAttachment(true, WalkerPointPosition(age, pulse, weight), _V(0, 0, 0), _V(0, 0, 0), ZEMO_WALKER_ID,
                              false);
    return CREW_VESSEL_TRANSFER;
}

int CrewManager::EvaCrewMember(const char *name) {
    if (stateFlags != 3) return EVA_NOT_READY;
    if (!name || BoundedLength(name, 40) >= 40) return EVA_NO_SUCH_MEMBER;
    if (crewCount < 1) return EVA_NOBODY_ABOARD;
    memset(lastDepartedName, 0, sizeof(lastDepartedName));
    if (doorState == 0) return EVA_DOOR_CLOSED;
    CrewAirlock *rec = AirlockOf(*this);
    if (!rec) return EVA_NOT_READY;

    VESSEL *self = oapiGetVesselInterface(vessel);
    if (self && self->DockCount() > 0) {
        DOCKHANDLE dock = self->GetDockHandle((unsigned int)rec->dockIndex);
        if (dock && self->GetDockStatus(dock)) {
            int seats = rec->GetDockedFreeSeats(rec->dockIndex);
            if (seats == 0) return EVA_DOCKED_FULL;
            if (seats < 0) return EVA_DOCKED_NO_POINT;
        }
    }

    int slot = FindMember(*this, name);
    if (slot < 0) return EVA_NO_SUCH_MEMBER;
    const CrewMember &m = members[slot];

    // Readers split the full name at its first '-': a '-' inside the code
    // would cut the name ("Ca-p-Bob" arrives as "p Bob"), so it goes out as '_'.
    char code[8];
    CopyText(code, sizeof(code), m.functionCode, 7);
    for (char *c = code; *c; c++)
        if (*c == '-') *c = '_';
    char fullName[80];
    if (code[0])
        snprintf(fullName, sizeof(fullName), "%s-%.39s", code, m.name);
    else
        snprintf(fullName, sizeof(fullName), "%.39s", m.name);
    ChooseEvaMesh(m.functionCode);

    int r = rec->CreateCrewVessel(fullName, m.age, evaRecordValue, m.pulse, (int)m.weight, evaMeshName,
                                  &evaPosition, &evaRotation, 0);
    if (r == CREW_VESSEL_EVA || r == CREW_VESSEL_TRANSFER) {
        char leaving[40];
        CopyText(leaving, sizeof(leaving), m.name, 39);
        CopyText(lastDepartedName, sizeof(lastDepartedName), leaving, 39);
        RemoveMember(leaving);
        return r == CREW_VESSEL_EVA ? EVA_LEFT : EVA_TRANSFERRED;
    }
    if (r == CREW_VESSEL_DOOR_CLOSED) return EVA_DOCKED_DOOR_CLOSED;
    if (r == CREW_VESSEL_NO_POINT) return EVA_DOCKED_NO_POINT;
    return EVA_NOT_READY;
}
