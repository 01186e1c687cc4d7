/*
 * Keeps the persons of sent carriers in a fixed table and tells from it whether the single
 * transfer file is taken. PrepareTransfer asks FreeCarrierRecord for room and TransferFileInUse
 * about the file before the carrier exists; RememberCarrier then stores the person, FindCarrier
 * returns the record by handle and name, and ForgetCarrier empties it. A non-null carrier marks a
 * record as taken. Vessels come and go without notice to the table, so its records are checked
 * against the host by name.
 */
#include "crew/CarrierTable.h"

#include <string.h>

#include "crew/CrewText.h"

CarrierRecord carrierTable[CARRIER_RECORDS];
OBJHANDLE carrierBeingReplaced = 0;

namespace {

// The carrier of r is still the vessel of its name.
bool StillThere(const CarrierRecord &r) { return r.carrier && oapiGetObjectByName(const_cast<char *>(r.carrierName)) == r.carrier; }

// Age, pulse and weight must all agree: a body of 41, 60, 70 does not match a record of 41, 60,
// 72.
bool BodyIs(VESSEL *v, ATTACHMENTHANDLE point, const TransferRecord &rec) {
    if (!v || !point) return true;  // nothing to tell them apart by
    VECTOR3 pos, dir, rot;
    v->GetAttachmentParams(point, pos, dir, rot);
    const WalkerPointNumbers body = WalkerPointFromPosition(pos);
    return TruncToInt(body.age) == rec.age && TruncToInt(body.pulse) == rec.pulse &&
           TruncToInt(body.weight) == rec.weight;
}

}  // namespace

CarrierRecord *FreeCarrierRecord() {
    CarrierRecord *slot = 0;
    for (int i = 0; i < CARRIER_RECORDS; i++) {
        CarrierRecord &r = carrierTable[i];
        // A carrier taken in elsewhere, or removed, leaves its record free
        // (one of its name still there may yet take it over).
        if (r.carrier && !StillThere(r) && !oapiGetObjectByName(const_cast<char *>(r.carrierName))) r.carrier = 0;
        // No early exit at the first free slot, so one call releases every stale record.
        if (!r.carrier && !slot) slot = &r;
    }
    return slot;
}

bool RememberCarrier(OBJHANDLE carrier, const char *name, const TransferRecord &person) {
    if (!carrier || !name) return false;
    CarrierRecord *slot = FreeCarrierRecord();
    if (!slot) return false;
    // A released record had only its handle nulled; the old name and person are wiped here.
    memset(slot, 0, sizeof(*slot));
    slot->carrier = carrier;
    CopyText(slot->carrierName, sizeof(slot->carrierName), name, 39);
    slot->person = person;
    return true;
}

CarrierRecord *FindCarrier(OBJHANDLE h, VESSEL *v, const char *name, ATTACHMENTHANDLE bodyPoint) {
    if (!h || !name) return 0;
    CarrierRecord *adopted = 0;
    for (int i = 0; i < CARRIER_RECORDS; i++) {
        CarrierRecord &r = carrierTable[i];
        if (!r.carrier || strncmp(r.carrierName, name, sizeof(r.carrierName)) != 0) continue;
        if (r.carrier == h) return &r;
        if (!adopted && oapiGetObjectByName(const_cast<char *>(r.carrierName)) == h && BodyIs(v, bodyPoint, r.person)) adopted = &r;
    }
    // Adoption waits for the end of the loop so that an exact handle match further on wins. If
    // record 2 could be adopted but record 5 holds h, record 5 is returned and record 2 stays
    // unchanged.
    if (adopted) adopted->carrier = h;
    return adopted;
}

void ForgetCarrier(CarrierRecord *r) {
    if (r) memset(r, 0, sizeof(*r));
}

bool IsTableRecord(const TransferRecord &rec) {
    for (int i = 0; i < CARRIER_RECORDS; i++) {
        const CarrierRecord &r = carrierTable[i];
        // A record whose carrier has gone counts while a carrier of its name
        // is there to take it over.
        const bool live = StillThere(r) || (r.carrier && oapiGetObjectByName(const_cast<char *>(r.carrierName)));
        // Every byte counts; CreateCrewVessel stores a copy of the same buffer the file is written
        // from.
        if (live && memcmp(&r.person, &rec, sizeof(rec)) == 0) return true;
    }
    return false;
}

bool IsModuleVessel(OBJHANDLE h) {
    if (!h) return false;
    // InitAirlock sets the handle before it can fail, so the loop also asks for an interface.
    const int n = crewManagerCount < AIRLOCK_RECORDS ? crewManagerCount : AIRLOCK_RECORDS;
    for (int i = 0; i < n; i++)
        if (airlockTable[i].vesselHandle == h && airlockTable[i].vesselInterface) return true;
    return false;
}

bool TransferFileInUse() {
    // When null it excludes nothing, as null handles are skipped anyway.
    const OBJHANDLE except = carrierBeingReplaced;
    unsigned long n = oapiGetVesselCount();
    for (unsigned long i = 0; i < n; i++) {
        OBJHANDLE h = oapiGetVesselByIndex((int)i);
        if (!h || h == except) continue;
        VESSEL *v = oapiGetVesselInterface(h);
        const char *cls = v ? v->GetClassName() : 0;
        if (!cls || strncmp(cls, ZEMO_CLASS_NAME, 4) != 0) continue;
        char name[96];
        memset(name, 0, sizeof(name));
        oapiGetObjectName(h, name, (int)sizeof(name) - 1);
        if (strncmp(name, "ZEmoT", 5) != 0 || v->AttachmentCount(true) < 2) continue;
        // The receiver's name follows the five-character prefix: "ZEmoTBase" is addressed to
        // "Base".
        OBJHANDLE to = oapiGetObjectByName(name + 5);
        VESSEL *receiver = to ? oapiGetVesselInterface(to) : 0;
        if (!receiver) continue;
        bool airlock = false;
        unsigned long points = receiver->AttachmentCount(false);
        for (unsigned long p = 0; p < points && !airlock; p++) {
            PublishedAirlock lock;
            airlock = ReadPublishedAirlock(receiver, p, &lock) != 0;
        }
        if (!airlock) continue;
        if (IsModuleVessel(to)) {
            // Its person is in the table: its receiver does not read the file.
            bool known = false;
            for (int k = 0; k < CARRIER_RECORDS && !known; k++)
                known = carrierTable[k].carrier == h && StillThere(carrierTable[k]);
            if (known) continue;
        }
        return true;
    }
    return false;
}
