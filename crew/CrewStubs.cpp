// Placeholder definitions so the module links while the crew system is built:
// every operation refuses as a crew system that is not ready would.
#include "crew/CrewManager.h"

// 0 differs from CREW_INIT_DONE, so a caller that checks the result does not take the crew system
// as started.
int CrewManager::Init(OBJHANDLE) { return 0; }
int CrewManager::DeclareAirlock(int, float, float, float, float, float, float) { return 0; }
int CrewManager::SetEvaPlacement(VECTOR3, VECTOR3) { return 0; }
void CrewManager::ChooseEvaMesh(const char *) {}
void CrewManager::UpdateVersionNotice(const char *) {}
int CrewManager::GetCrewCount() { return 0; }
// A string literal lasts for the whole run, so callers may keep and read the pointer.
const char *CrewManager::GetCrewName(int) { return ""; }
int CrewManager::GetCrewAge(int) { return -1; }
// -1 rather than 0, because 0 lies inside the range a stored pulse can have.
int CrewManager::GetCrewPulse(int) { return -1; }
int CrewManager::SetCrewPulse(int, int) { return -1; }
const char *CrewManager::GetCrewFunction(int) { return ""; }
int CrewManager::GetAgeByName(const char *) { return -1; }
// Null, as the roster's own version answers before the system is ready; GetCrewFunction gives an
// empty text in that state.
const char *CrewManager::GetFunctionByName(const char *) { return 0; }
const char *CrewManager::GetLastArrivedName() { return ""; }
const char *CrewManager::GetLastDepartedName() { return ""; }
int CrewManager::AddMember(const char *, int, int, int, const char *) { return 0; }
int CrewManager::RemoveMember(const char *) { return 0; }
int CrewManager::SetMaxSeats(int) { return 0; }
int CrewManager::SetDoorState(int) { return -1; }
int CrewManager::SaveCrew(FILEHANDLE) { return 0; }
int CrewManager::LoadCrewLine(char *) { return 0; }
int CrewManager::DeclareActionArea(int, VECTOR3, double, int, const char *, const char *) { return 0; }
int CrewManager::SetActionAreaActive(int, int) { return 0; }
int CrewManager::GetTriggeredActionArea() { return 0; }
int CrewManager::EvaCrewMember(const char *) { return 0; }
int CrewManager::ProcessIncomingCrew() { return 0; }

// Leaves the text exactly as it was passed.
void SanitiseName(char *) {}
// The same answer as for a version file that cannot be opened.
float ReadCrewAddonVersion() { return -1.0f; }
void BuildFunctionTable() {}
