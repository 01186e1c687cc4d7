// What a vessel reads of its surroundings, replaced by a test or a timeline.
#include "sim/WorldState.h"

namespace sim {

// Stores replacement readings in the vessel's record beside the computed ones, which stay
// untouched. Clearing drops just the flag, so readers fall back to the computed values at once.
void SetAtmosphereOverride(OBJHANDLE vessel, double pressure, double airspeed) {
    if (HostVesselData *v = RecordOf(vessel)) {
        v->atmOverride = true;
        v->atmPressure = pressure;
        v->atmAirspeed = airspeed;
    }
}
void ClearAtmosphereOverride(OBJHANDLE vessel) {
    if (HostVesselData *v = RecordOf(vessel)) v->atmOverride = false;
}
void SetGroundContactOverride(OBJHANDLE vessel, int contact) {
    // Three states: negative values become -1, which means no override, 0 stays 0, and a positive
    // value such as 5 becomes 1.
    if (HostVesselData *v = RecordOf(vessel)) v->groundContactOverride = contact < 0 ? -1 : (contact ? 1 : 0);
}
void SetHorizonAirspeedOverride(OBJHANDLE vessel, const VECTOR3 &value) {
    if (HostVesselData *v = RecordOf(vessel)) {
        v->horizonOverride = true;
        v->horizonOverrideValue = value;
    }
}
void ClearHorizonAirspeedOverride(OBJHANDLE vessel) {
    if (HostVesselData *v = RecordOf(vessel)) v->horizonOverride = false;
}

}  // namespace sim
