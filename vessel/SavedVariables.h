// The shelter's state a scenario keeps besides the crew: the named line
// O2_TANK and the SAVEVAR items 0 to 2. The vessel registers its members;
// koba-sim's telemetry registers copies of them to read a saved shelter.
#pragma once

#include "state/SaveVarRegistry.h"

inline void RegisterShelterVariables(SaveVarRegistry &vars, double *o2Level, double *inflateLevel,
                                     int *cryoActive, int *destroyed) {
    vars.RegisterNamed("O2_TANK", o2Level);
    vars.RegisterDouble(0, inflateLevel);
    vars.RegisterInt(1, cryoActive);
    vars.RegisterInt(2, destroyed);
}
