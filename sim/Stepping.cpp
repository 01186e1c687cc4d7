// Time and stepping: the clock, a step's callbacks and HUD frame, time
// acceleration, random numbers and the debug line.
#include "sim/WorldState.h"

#include <cstring>

#include "sim/Platform.h"

namespace sim {

namespace {

uint64_t SplitMix(uint64_t &state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

double MjdNow() {
    WorldState &w = W();
    double mjd0 = 51544.5;
    for (auto &kv : w.environment) {
        if (kv.first.size() != 3 || memcmp(kv.first.data(), "MJD", 3) != 0) continue;
        // Each step asks for the date: a text is read once (one world a process).
        static std::string text;
        static bool read = false, valid = false;
        static double value = 0;
        if (!read || text.size() != kv.second.size() || memcmp(text.data(), kv.second.data(), text.size()) != 0) {
            char *end = nullptr;
            value = strtod(kv.second.c_str(), &end);
            valid = end != kv.second.c_str();
            text = kv.second;
            read = true;
        }
        if (valid) mjd0 = value;
    }
    return mjd0 + w.simt / 86400.0;
}

void BeginStep() {
    WorldState &w = W();
    if (w.inStep) return;
    w.inStep = true;
    w.simdt = w.options.dt * w.warp;
    w.simt += w.simdt;
    w.syst += w.options.dt;
    w.stampTime = w.simt;
}

void EndStep() {
    WorldState &w = W();
    if (!w.inStep) BeginStep();
    double mjd = MjdNow();
    // The handles of the step's vessels; the vector's room is kept for the
    // next step (a step begun inside this one gets a vector of its own).
    static std::vector<uint32_t> spareOrder;
    std::vector<uint32_t> order;
    order.swap(spareOrder);
    order.clear();
    order.reserve(w.vessels.size());
    for (HostVesselData *v : w.vessels) {
        order.push_back(v->handle);
        v->forcesApplied.swap(v->forces);
        v->forces.clear();
    }
    for (uint32_t h : order) {
        HostVesselData *v = RecordOf(U32ToHandle(h));
        // A passive vessel's callbacks do nothing: not called, so that a step
        // among many of them costs little.
        if (!v || !v->iface2 || v->passive) continue;
        CallbackScope scope(v);
        v->iface2->clbkPreStep(w.simt, w.simdt, mjd);
    }
    MoveWorld(w.simdt);
    for (uint32_t h : order) {
        HostVesselData *v = RecordOf(U32ToHandle(h));
        if (!v || !v->iface2 || v->passive) continue;
        CallbackScope scope(v);
        v->iface2->clbkPostStep(w.simt, w.simdt, mjd);
    }
    w.hudVessel = 0;
    HostVesselData *f = RecordOf(U32ToHandle(w.focus));
    // Every step has a frame, empty when the focus vessel draws none, so that
    // the frame's pixels are always this step's.
    if (w.canvas) w.canvas = platform::ClearCanvas(w.canvas);
    if (f && f->iface2 && w.canvas) {
        HUDPAINTSPEC hps = HudPaintSpec();
        const uint32_t handle = f->handle;
        {
            CallbackScope scope(f);
            f->iface2->clbkDrawHUD(1, &hps, w.canvas);
        }
        w.hudVessel = RecordOf(U32ToHandle(handle)) ? handle : 0;
    }
    // The frame is finished here (a recorded one is read back at once).
    if (w.canvas) platform::CanvasTexts(w.canvas);
    CheckDebugLine();
    order.swap(spareOrder);
    w.inStep = false;
    if (w.stepHook) w.stepHook();
}

void Step(int n) {
    for (int i = 0; i < n; ++i) {
        BeginStep();
        EndStep();
    }
}

double SimTime() { return W().simt; }

double NextStepTime() {
    WorldState &w = W();
    return w.inStep ? w.simt : w.simt + w.options.dt * w.warp;
}

void SetTimeAcceleration(double warp) {
    WorldState &w = W();
    if (!(warp == warp)) return;  // NaN
    if (warp < 1) warp = 1;
    if (warp > 100000) warp = 100000;
    if (warp == w.warp) return;
    w.warp = warp;
    char text[64];
    snprintf(text, sizeof text, "%g", warp);
    Transcript("timeaccel", text);
}

double NextRand() {
    WorldState &w = W();
    if (w.randNext < w.randQueue.size()) return w.randQueue[w.randNext++];
    return (double)(SplitMix(w.rngState) >> 11) * (1.0 / 9007199254740992.0);
}

void PushRandValues(const std::vector<double> &values) {
    WorldState &w = W();
    w.randQueue.erase(w.randQueue.begin(), w.randQueue.begin() + w.randNext);
    w.randNext = 0;
    w.randQueue.insert(w.randQueue.end(), values.begin(), values.end());
}

void CheckDebugLine() {
    WorldState &w = W();
    size_t n = 0;
    while (n < sizeof w.debug - 1 && w.debug[n]) ++n;
    if (n != w.debugShown.size() || memcmp(w.debug, w.debugShown.data(), n) != 0) {
        const std::string now(w.debug, n);
        w.debugShown = now;
        Transcript("debug", QuoteText(now));
    }
}

}  // namespace sim
