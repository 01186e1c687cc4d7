// The shelter's construction.
#include <string.h>

#include "vessel/ShuttlePB.h"

ShuttlePB::ShuttlePB(OBJHANDLE hVessel, int flightmodel)
    : VESSEL2(hVessel, flightmodel),
      deployLightsDone(0),
      verticalSpeed(0.0),
      destroyed(0),
      reentryTemp(0.0),
      selectedSlot(0),
      messageTimer(0.0),
      inflateAnim(0),
      inflateLevel(-0.2),
      cargoReleased(0),
      crewAboard(0),
      crewAlive(0),
      lastStepDt(0.0),
      o2Endurance(O2_ENDURANCE),
      o2Level(100.0),
      o2StepUse(0.0),
      o2Rate(O2_RATE_AWAKE / O2_ENDURANCE),
      cryoActive(0),
      soundId(-1),
      crewStartResult(0) {
    // clbkSetClassCaps gives every member its real start value; these only
    // keep a vessel that is asked something before it from reading garbage.
    memset(message, 0, sizeof message);
    memset(&addCrewInput, 0, sizeof addCrewInput);
}
