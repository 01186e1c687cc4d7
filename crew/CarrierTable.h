// The carriers this module sent and that are still on their way, each with
// the person it holds. The simulation has one transfer file for every
// crew-aware vessel: a carrier between two shelters of this module does not
// need it, as its receiver finds its person here, so such a transfer never
// waits for another one. Only a carrier that is read through the file (one
// sent to another crew-aware vessel, one another vessel sent, one whose
// record was lost with a reload of the module) keeps the file its own.
#pragma once

#include "crew/CrewAirlock.h"

const int CARRIER_RECORDS = AIRLOCK_RECORDS;

struct CarrierRecord {
    OBJHANDLE carrier;     // null: the record is free
    char carrierName[40];  // its vessel name, "ZEmoT" and the receiver's
    TransferRecord person; // as the transfer file would carry it
};

// Module-wide.
extern CarrierRecord carrierTable[CARRIER_RECORDS];

// A free record, null when every record belongs to a carrier still there.
CarrierRecord *FreeCarrierRecord();
// Keeps the person of a carrier this module made; false when there is no
// free record.
bool RememberCarrier(OBJHANDLE carrier, const char *name, const TransferRecord &person);
// The record of the carrier h named name; null when none. A record whose
// carrier has gone while one of the same name exists (the scenario loaded
// again in this process) belongs to the new one when the body on its "Z-Em"
// point (bodyPoint, null when it shows none) is the record's.
CarrierRecord *FindCarrier(OBJHANDLE h, VESSEL *v, const char *name, ATTACHMENTHANDLE bodyPoint);
void ForgetCarrier(CarrierRecord *r);
// Whether rec is the person of a carrier in the table: the transfer file
// holding it is not a carrier's from elsewhere.
bool IsTableRecord(const TransferRecord &rec);

// Whether the vessel is a shelter of this module (it holds an airlock record).
bool IsModuleVessel(OBJHANDLE h);

// Whether a carrier that is read through the transfer file is on its way:
// two child-side points, addressed to a live vessel that publishes a "ZEmo"
// point, and not one of the table's going to a shelter of this module.
// carrierBeingReplaced (a wreck's carrier whose person is sent on) is left out.
bool TransferFileInUse();
extern OBJHANDLE carrierBeingReplaced;
