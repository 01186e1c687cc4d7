// Results of CrewManager::EvaCrewMember, and the naming of crew vessels.
#pragma once

const int EVA_LEFT = 1;                 // walker requested and created
const int EVA_TRANSFERRED = 2;          // handed to the docked vessel
const int EVA_NOBODY_ABOARD = 0;
const int EVA_DOOR_CLOSED = -1;         // this vessel's airlock
const int EVA_DOCKED_DOOR_CLOSED = -2;
const int EVA_DOCKED_FULL = -3;
const int EVA_NO_SUCH_MEMBER = -4;      // no name, a name of 40 or more characters, or not aboard
const int EVA_DOCKED_NO_POINT = -5;
const int EVA_NOT_READY = -6;           // or the host could not make the crew vessel

// The vessel name for base: cut to 38 characters, blanks as '_', and the
// first of the suffixes 1 to 399 that makes it unused (399 when all are).
void MakeCrewVesselName(const char *base, char *out, int outSize);
