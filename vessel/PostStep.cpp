// The shelter's simulation step: covers, inflation, life support, hazards,
// arriving crew and the crew system's periodic work.
#include <stdio.h>

#include "state/BoundedText.h"
#include "vessel/ShuttlePB.h"

namespace {

const double INFLATE_RATE = 0.06;      // per second
const double O2_WARNING_LEVEL = 10.0;  // percent
const double HEAT_PRESSURE_MIN = 0.01; // Pa
const double HEAT_SHOWN_ABOVE = 10.0;
const double HEAT_DESTROY_ABOVE = 856.0;
const double CRASH_SPEED = -4.0;       // m/s, vertical

}  // namespace

void ShuttlePB::clbkPostStep(double simt, double simdt, double mjd) {
    (void)simt;
    (void)mjd;
    const double dt = simdt;

    if (destroyed == 1) {
        // The wreck's wake-up area is off; an event for it that came all the
        // same is taken off the add-on's one event slot, where it would keep
        // every other vessel's area from being reported.
        crewManager.GetTriggeredActionArea();
        // Whoever was on the way to it by carrier goes on elsewhere.
        const int sent = crewManager.TurnAwayCarriers();
        if (sent > 0)
            snprintf(MessageLine(), sizeof message,
                     sent == 1 ? "\"%s\" could not enter the destroyed KOBA and left on EVA"
                               : "\"%s\" could not enter the destroyed KOBA and was transfered to the docked ship",
                     OrEmpty(crewManager.GetLastDepartedName()));
        return;
    }

    // A state saved while still folded comes back beside the covers it threw
    // before it was saved, if it had taken its first step then.
    if (loadedFolded == 1) {
        loadedFolded = 0;
        if (CoversNearby()) cargoReleased = 1;
    }
    // Grown and lit, as in most steps: no covers, growth or lights to see to.
    const bool deployed = inflateLevel >= 2 && deployLightsDone >= 1;
    // A new shelter starts at -0.2, so the covers leave on its first step.
    if (!deployed && inflateLevel < COVER_RELEASE_LEVEL) ReleaseCargoCovers();

    beacons.Update();

    if (!deployed) {
        // Grows until it has passed 2; the last addition may overshoot a little.
        if (inflateLevel < 2) inflateLevel += dt * INFLATE_RATE;

        if (inflateLevel > 0 && inflateLevel < 1) {
            SetAnimation(inflateAnim, inflateLevel);
        } else if (inflateLevel > 1 && deployLightsDone < 1) {
            ShowDeployed();
        }
    }

    lastStepDt = dt;

    if (o2Endurance > 0) {
        double oldLevel = o2Level;
        double use = (dt * o2Rate) * crewAlive;
        o2Level = oldLevel - use;
        if (oldLevel >= O2_WARNING_LEVEL && o2Level < O2_WARNING_LEVEL) {
            // Back to real time, so that a user running time fast notices.
            oapiSetTimeAcceleration(1);
            snprintf(MessageLine(), sizeof message, "WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%%");
        }
        if (o2Level < 0) {
            if (crewAlive > 0) {
                int count = crewManager.GetCrewCount();
                for (int slot = 0; slot < count; ++slot) crewManager.SetCrewPulse(slot, 0);
                RecountCrew();
                use = (dt * o2Rate) * crewAlive;  // of those still alive
                snprintf(MessageLine(), sizeof message, "Oooh no ! No more oxygen - All crew aboard died");
            }
            o2Level = 0;
        } else if (o2Level > 100) {
            o2Level = 100;
        }
        o2StepUse = use;
    }

    reentryTemp = 0;
    double pressure = GetAtmPressure();
    if (pressure > HEAT_PRESSURE_MIN) {
        double v = GetAirspeed();
        double t = (v * (v * v)) * 1.5 * (pressure * 0.5) / 2950000128.0;
        if (t > HEAT_SHOWN_ABOVE) {
            reentryTemp = t;
            if (t > HEAT_DESTROY_ABOVE) {
                DestroyVessel("Destroyed by temperature");
                return;
            }
        }
    }

    int arrived = crewManager.ProcessIncomingCrew(simdt);
    if (arrived > 0) AnnounceArrival(arrived);

    // A crew member outside used the uncryogenize area: wake up, as on docking.
    if (crewManager.ActionAreaEventWaiting() && crewManager.GetTriggeredActionArea() == KOBA_UNCRYO_AREA) {
        SetCryogenic(0);
        crewManager.SetDoorState(1);
        SetAttitudeMode(RCS_ROT);
    }

    // The vertical speed of the previous step: the one the shelter hit with.
    // The host is asked about contact only when that speed could crash it.
    if (verticalSpeed < CRASH_SPEED && GroundContact()) DestroyVessel("Oooh no ! Crash - All crew aboard killed");

    VECTOR3 air = {0, 0, 0};
    GetHorizonAirspeedVector(air);
    verticalSpeed = air.y;

    // A crew system that is not working always has its notice due. The notice
    // is the add-on's text alone; the people kept in the scenario lines show
    // in the crew count (none aboard).
    if (crewManager.VersionNoticeDue()) crewManager.UpdateVersionNotice("KOBA");
    // Not in the step of a crash either: nobody is put aboard a wreck. An
    // idle dialog has nothing to do.
    if (destroyed == 0 && addCrewInput.addCrewStep != 0) AddCrewDialog(0);
}

// One or two people came aboard in this step (ProcessIncomingCrew's 1 walked
// in, 2 transferred): the crew counted again and the arrival named.
void ShuttlePB::AnnounceArrival(int arrived) {
    RecountCrew();
    const char *name = OrEmpty(crewManager.GetLastArrivedName());
    if (arrived == 1) {
        snprintf(MessageLine(), sizeof message, "%s \"%s\" aged %i entered into KOBA",
                 OrEmpty(crewManager.GetFunctionByName(name)), name, crewManager.GetAgeByName(name));
    } else if (arrived == 2) {
        snprintf(MessageLine(), sizeof message, "%s \"%s\" aged %i was transfered to KOBA",
                 OrEmpty(crewManager.GetFunctionByName(name)), name, crewManager.GetAgeByName(name));
    }
}
