// The HUD frame of the last step, the telemetry of a vessel, the displays the
// module chose, and the step hook.
#include "sim/WorldState.h"

#include "sim/Platform.h"

namespace sim {

HUDPAINTSPEC HudPaintSpec() {
    const WorldOptions &o = W().options;
    HUDPAINTSPEC hps;
    hps.W = o.hudWidth;
    hps.H = o.hudHeight;
    hps.CX = hps.W / 2;
    hps.CY = hps.H / 2;
    hps.Scale = hps.H;
    hps.Markersize = hps.H / 50;
    return hps;
}

// Straight from the canvas, which keeps the frame until the next step clears it.
const std::vector<HudText> &HudFrame() { return platform::CanvasTexts(W().canvas); }
OBJHANDLE HudFrameVessel() { return U32ToHandle(W().hudVessel); }
bool HudFramePixels(std::vector<uint32_t> *pixels, int *width, int *height) {
    WorldState &w = W();
    return w.canvas && platform::CanvasPixels(w.canvas, pixels, width, height);
}

Telemetry GetTelemetry(OBJHANDLE vessel) {
    Telemetry t = {0, 0, 0, 0, false, false};
    HostVesselData *v = RecordOf(vessel);
    if (!v) return t;
    t.altitude = v->altitude;
    t.airspeed = v->atmOverride ? v->atmAirspeed : v->airspeed;
    t.pressure = v->atmOverride ? v->atmPressure : v->pressure;
    t.mass = TotalMass(v);
    t.landed = v->landed;
    t.groundContact = v->groundContactOverride >= 0 ? v->groundContactOverride == 1 : v->groundContact;
    return t;
}

int DefNavDisplay() { return W().defNavDisplay; }
int DefRcsDisplay() { return W().defRcsDisplay; }

void SetStepHook(std::function<void()> hook) { W().stepHook = std::move(hook); }

}  // namespace sim
