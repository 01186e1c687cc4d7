// The vessel's crew system: its roster, its airlock and the crew's ways in
// and out. Each vessel owns one CrewManager by value; the airlock record it
// uses lives in the module-wide airlock table (CrewAirlock.h).
#pragma once

#include "crew/CrewText.h"
#include "host/CrewAddon.h"
#include "host/Host.h"

struct CrewAirlock;

// One person aboard.
struct CrewMember {
    char name[40];        // at most 25 characters; letters, digits and spaces only
    int age;              // years
    int pulse;            // beats per minute; 5 or less counts as dead
    double weight;        // kg
    char functionCode[8]; // at most 4 characters, such as "Capt"; empty for a passenger
};

// Results of CrewManager::Init.
const int CREW_INIT_DONE = 1;
const int CREW_INIT_FAILED = -1;      // no vessel, every airlock record in use, or no vessel interface
const int CREW_INIT_NO_ADDON = -999;  // the crew add-on is not installed

const int CREW_ROSTER_SLOTS = 102;
const int CREW_MAX_MEMBERS = 100;

class CrewManager {
public:
    // A new manager is not ready: every operation refuses until Init and
    // DeclareAirlock succeeded.
    // Every field starts cleared, so the texts handed out before Init are
    // empty and no index names another vessel's record.
    CrewManager()
        : members(), stateFlags(0), crewCount(0), maxSeats(0), crewMass(0), crewLinesLoaded(-1),
          addCrewMass(1), doorState(0), evaRecordValue(100), evaPosition(), evaRotation(),
          emptyText(), lastDepartedName(), lastArrivedName(), vessel(0), airlockIndex(-1),
          actionTable(0), actionAreaCount(0), versionNoticeUntil(0) {}

    // Start-up. Init binds the manager to its vessel and its airlock record;
    // DeclareAirlock completes readiness (stateFlags 3).
    int Init(OBJHANDLE vessel);
    int DeclareAirlock(int doorState, float xMin, float xMax, float yMin, float yMax, float zMin,
                       float zMax);
    int SetEvaPlacement(VECTOR3 position, VECTOR3 rotation);
    void ChooseEvaMesh(const char *functionCode);
    void UpdateVersionNotice(const char *label);
    // Whether UpdateVersionNotice has anything to do: a crew system that is
    // not working, or a notice running. Most steps it has not.
    bool VersionNoticeDue() const { return stateFlags != 3 || versionNoticeUntil > 0.0; }

    // Roster.
    int GetCrewCount();
    const char *GetCrewName(int slot);
    int GetCrewAge(int slot);
    int GetCrewPulse(int slot);
    int SetCrewPulse(int slot, int pulse);
    const char *GetCrewFunction(int slot);
    int GetAgeByName(const char *name);
    const char *GetFunctionByName(const char *name);
    const char *GetLastArrivedName();
    const char *GetLastDepartedName();
    int AddMember(const char *name, int age, int pulse, int weight, const char *functionCode);
    int RemoveMember(const char *name);
    int SetMaxSeats(int n);
    int SetDoorState(int open);

    // Scenario lines.
    int SaveCrew(FILEHANDLE scn);
    int LoadCrewLine(char *line);

    // Action areas.
    int DeclareActionArea(int areaId, VECTOR3 position, double radius, int active,
                          const char *soundFile, const char *text);
    int SetActionAreaActive(int areaId, int active);
    int GetTriggeredActionArea();
    // Whether the add-on's event slot holds an event for this vessel, the only
    // case in which GetTriggeredActionArea takes one.
    bool ActionAreaEventWaiting() const {
        return actionTable && actionTable->eventVessel == HandleToU32(vessel) && vessel;
    }

    // Leaving and arriving.
    int EvaCrewMember(const char *name);
    int ProcessIncomingCrew();
    // The same in a step of simdt seconds (the host's step, as
    // oapiGetSimStep gives it), inline: a step between two scans costs a
    // few tests and no call. Defined below.
    inline int ProcessIncomingCrew(double simdt);
    // The second half of ProcessIncomingCrew, once the scan of record found
    // arrival a (INCOMING_WALKER or INCOMING_TRANSFER): the person put aboard.
    // Apart, so that the steps without an arrival stay cheap.
    int TakeIn(CrewAirlock &rec, int a);
    // A wreck takes nobody in: a carrier sent to it hands its person on
    // through the airlock, to the docked vessel (2) or outside on foot (1),
    // the person's name then in lastDepartedName; 0 when nobody moved. Runs at
    // the airlock's scan interval.
    int TurnAwayCarriers();

    // Fields, in this order.
    CrewMember members[CREW_ROSTER_SLOTS];  // the roster, crewCount of them in use, in boarding order
    int stateFlags;       // bit 0: Init done, bit 1: airlock declared; ready at 3
    int crewCount;        // people aboard
    int maxSeats;         // seats of the vessel (SetMaxSeats), at most CREW_MAX_MEMBERS
    double crewMass;      // kg carried in the vessel's empty mass
    int crewLinesLoaded;  // -1 until the first line of the scenario block
    int addCrewMass;      // 1: the crew's weight is added to the vessel's empty mass
    int doorState;        // 1 open, 0 closed
    int evaRecordValue;   // the record value written into the transfer record of a departure
    VECTOR3 evaPosition;  // m, vessel frame: where a walker is placed on leaving
    VECTOR3 evaRotation;  // the walker's orientation angles on leaving, rad
    char emptyText[2];    // the empty text handed out for a slot or name that is not there
    char lastDepartedName[50];  // who left last (EVA or transfer)
    char lastArrivedName[50];   // who came aboard last
    OBJHANDLE vessel;     // the vessel this manager belongs to
    int airlockIndex;     // its record in the module-wide airlock table, -1 none
    ActionAreaBlock *actionTable;  // the crew add-on's action-area block, null until loaded
    int actionAreaCount;  // action areas this vessel declared
    double versionNoticeUntil;  // s of system time: the outdated add-on's notice shows until then
};

#include "crew/CrewAirlock.h"

inline int CrewManager::ProcessIncomingCrew(double simdt) {
    if (stateFlags != 3) return -1;
    // A full roster takes nobody: the arrivals stay outside, and a carrier's
    // file stays on disk until there is a seat.
    if (crewCount >= maxSeats || crewCount >= CREW_MAX_MEMBERS || doorState == 0) return 0;
    if (airlockIndex < 0 || airlockIndex >= AIRLOCK_RECORDS) return 0;
    CrewAirlock &rec = airlockTable[airlockIndex];
    rec.scanTimer += simdt;
    if (rec.scanTimer <= CREW_SCAN_INTERVAL) return 0;
    rec.scanTimer = 0.0;
    const int a = rec.ScanNow();
    return a > 0 ? TakeIn(rec, a) : 0;
}
