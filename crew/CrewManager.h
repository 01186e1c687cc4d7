// The vessel's crew system: its roster, its airlock and the crew's ways in
// and out. Each vessel owns one CrewManager by value; the airlock record it
// uses lives in the module-wide airlock table (CrewAirlock.h).
#pragma once

#include "crew/CrewText.h"
#include "host/CrewAddon.h"
#include "host/Host.h"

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

    // Leaving and arriving.
    int EvaCrewMember(const char *name);
    int ProcessIncomingCrew();

    // Fields, in this order.
    CrewMember members[CREW_ROSTER_SLOTS];
    int stateFlags;       // bit 0: Init done, bit 1: airlock declared; ready at 3
    int crewCount;
    int maxSeats;
    double crewMass;      // kg carried in the vessel's empty mass
    int crewLinesLoaded;  // -1 until the first line of the scenario block
    int addCrewMass;
    int doorState;
    int evaRecordValue;
    VECTOR3 evaPosition;
    VECTOR3 evaRotation;
    char emptyText[2];
    char lastDepartedName[50];
    char lastArrivedName[50];
    OBJHANDLE vessel;
    int airlockIndex;
    ActionAreaBlock *actionTable;
    int actionAreaCount;
    double versionNoticeUntil;
};

