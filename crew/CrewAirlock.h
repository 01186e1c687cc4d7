// The airlock engine: one record per crew-carrying vessel, kept in a
// module-wide table. It publishes the vessel's airlock (box, door, free seats)
// through the vessel's "ZEmo" attachment point, finds crew arriving in the
// box, and creates the vessels of crew members who leave.
#pragma once

#include "host/CrewAddon.h"
#include "host/Host.h"

const int AIRLOCK_RECORDS = 100;
const double CREW_SCAN_INTERVAL = 0.25;  // s of simulated time between two ingress scans

// Results of CreateCrewVessel.
const int CREW_VESSEL_EVA = 1;             // walker created
const int CREW_VESSEL_TRANSFER = 2;        // carrier created and given its "Z-Em" point
const int CREW_VESSEL_NO_POINT = -1;       // the docked vessel has no "ZEmo" point
const int CREW_VESSEL_DOOR_CLOSED = -2;    // the docked vessel's airlock is closed
const int CREW_VESSEL_HOST_FAILED = -3;    // no interface, no file, or no vessel from the host
const int CREW_VESSEL_NO_INTERFACE = 3;    // the carrier came without interface (and was removed)

// Results of ScanForIncomingCrew.
const int INCOMING_NONE = 0;
const int INCOMING_WALKER = 1;
const int INCOMING_TRANSFER = 2;
const int INCOMING_NO_VESSEL = -3;

struct CrewAirlock {
    // Fields, in this order.
    int dockIndex;               // docking port that leads to the airlock
    OBJHANDLE incomingVessel;    // accepted arrival still to be removed; null when none
    int deleteOnIngress;         // 1: the scan deletes the arrival itself
    VESSEL *vesselInterface;
    double scanTimer;            // s since the last scan
    OBJHANDLE vesselHandle;
    ATTACHMENTHANDLE attachment; // the "ZEmo" point; null until declared
    int declared;
    int doorState;               // 0 closed, 1 open
    float xMin, xMax, yMin, yMax, zMin, zMax;  // m, vessel frame
    char incomingName[40];       // vessel name of the last arrival
    int incomingAge;
    int incomingPulse;
    int incomingWeight;
    int auxCount;
    int freeSeats;

    // CREW_INIT_DONE when "modules\ZEmo.dll" can be opened, else CREW_INIT_NO_ADDON (CrewManager.h).
    static int CheckAddonInstalled();

    int InitAirlock(OBJHANDLE vessel);
    int DeclareAirlock(int door, float xMin_, float xMax_, float yMin_, float yMax_, float zMin_,
                       float zMax_);
    int SetDoorState(int state);
    int SetAuxCount(int n);
    int SetFreeSeats(int n);
    int GetDoorState();
    int GetDockedFreeSeats(int port);
    int SetDeleteOnIngress(int value);

    // Copies the arrival's name without its five-character prefix ("ZEmo_"):
    // at most 32 characters and always terminated within len bytes; the rest
    // of the len bytes is cleared.
    void GetIncomingName(char *dest, int len);
    int GetIncomingAge() { return incomingAge; }
    int GetIncomingPulse() { return incomingPulse; }
    int GetIncomingWeight() { return incomingWeight; }
    OBJHANDLE GetIncomingVessel() { return incomingVessel; }

    int CreateCrewVessel(const char *fullName, int age, int recordValue, int pulse, int weight,
                         const char *meshName, const VECTOR3 *offset, const VECTOR3 *rotation,
                         const VECTOR3 *extraVelocity);
    void RotateVessel(VECTOR3 angles, OBJHANDLE vessel);
    // Counts the scan timer on by the step; looks for arrivals (ScanNow) once
    // it has passed the interval. Apart from the call, so that the steps
    // between two scans stay cheap.
    int ScanForIncomingCrew();
    int ScanNow();
    // A carrier ("ZEmoT" and the name of the vessel it is sent to) met by the
    // scan: ours is taken in, with its person from the carrier table or the
    // transfer file. bodyPoint is its
    // "Z-Em" point, null when it shows none. Apart from the scan's look at
    // each crew vessel, which walkers and standing crew vessels keep cheap.
    // onePoint: it shows only the class's own point (its "Z-Em" one was lost).
    int LookAtCarrier(OBJHANDLE carrier, VESSEL *v, ATTACHMENTHANDLE bodyPoint, bool onePoint);

    // Writes the nine published numbers into the "ZEmo" point.
    void Publish();
};

// Module-wide: the records and the number of them handed out so far.
extern CrewAirlock airlockTable[AIRLOCK_RECORDS];
extern int crewManagerCount;

// The record the next CrewManager::Init claims: the next one never handed
// out, else one whose vessel the host no longer lists; -1 when every record
// belongs to a living vessel.
int FindAirlockRecord();

// The buffer every transfer file is written from and read into.
extern TransferRecord transferRecord;

// out = a x b, row-major; out must not be one of the inputs.
void MatrixMultiply(MATRIX3 *out, const MATRIX3 *a, const MATRIX3 *b);

// The airlock point a reader finds on a vessel, decoded.
struct PublishedAirlock {
    VECTOR3 pos, dir, rot;
    int doorOpen;
    VECTOR3 centre;     // m, that vessel's frame
    int freeSeats;
};

// Reads parent-side point i of the vessel if its id is exactly "ZEmo"; 1 when
// it is, 0 otherwise.
int ReadPublishedAirlock(VESSEL *v, unsigned long i, PublishedAirlock *out);
