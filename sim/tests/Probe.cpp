/*
 * Implements a vessel whose callbacks append a line such as "prestep Lead" to one shared log and
 * then run the hook a test has set, if any. FreshWorld comes first in a test: it empties the log,
 * drops the global hooks, resets the world and registers Init and Exit, through which Probes are
 * made and deleted.
 */
#include "sim/tests/Probe.h"

#include <cstring>

namespace probe {

std::vector<std::string> &Log() {
    static std::vector<std::string> log;
    return log;
}

std::function<void(Probe *)> g_onClassCaps;
std::function<void(Probe *)> g_onPostStep;

Probe::~Probe() { Log().push_back(std::string("exit ") + GetName()); }

void Probe::clbkSetClassCaps(FILEHANDLE) {
    Log().push_back(std::string("caps ") + GetName());
    SetSize(2);
    SetEmptyMass(1000);
    SetTouchdownPoints(_V(0, -1, 1), _V(-1, -1, -1), _V(1, -1, -1));
    if (withDock) SetDockParams(_V(0, 0, 2), _V(0, 0, 1), _V(0, 1, 0));
    onPostStep = g_onPostStep;
    // Runs last so a test can override or extend the values above, onPostStep included. withDock
    // has already been read by then, so clearing it in the hook does not remove the dock.
    if (g_onClassCaps) g_onClassCaps(this);
}

void Probe::clbkLoadStateEx(FILEHANDLE scn, void *status) {
    Log().push_back(std::string("load ") + GetName());
    char *line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        // Copies the raw text before the line is handed on for parsing.
        loaded.push_back(line);
        ParseScenarioLineEx(line, status);
    }
}

void Probe::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    for (const std::string &l : ownLines) {
        // Splits at the first space: "A b c" gives item "A" and value "b c"; without a space the
        // value is empty.
        size_t sp = l.find(' ');
        std::string item = l.substr(0, sp), value = sp == std::string::npos ? "" : l.substr(sp + 1);
        oapiWriteScenario_string(scn, &item[0], &value[0]);
    }
}

void Probe::clbkPostCreation() {
    Log().push_back(std::string("postcreation ") + GetName());
    if (onPostCreation) onPostCreation(this);
}

void Probe::clbkPreStep(double, double, double) { Log().push_back(std::string("prestep ") + GetName()); }

void Probe::clbkPostStep(double, double, double) {
    Log().push_back(std::string("poststep ") + GetName());
    if (onPostStep) onPostStep(this);
}

void Probe::clbkDrawHUD(int, const HUDPAINTSPEC *hps, HDC hDC) {
    Log().push_back(std::string("hud ") + GetName() + " " + std::to_string(hps->W) + "x" + std::to_string(hps->H));
    if (onDrawHud) onDrawHud(this, hDC);
}

void Probe::clbkDockEvent(int dock, OBJHANDLE mate) {
    // Stays "null" when there is no mate, so that event is logged too.
    char name[64] = "null";
    if (mate) oapiGetObjectName(mate, name, sizeof name);
    Log().push_back(std::string("dockevent ") + GetName() + " " + std::to_string(dock) + " " + name);
}

int Probe::clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) {
    Log().push_back(std::string("key ") + GetName() + (down ? " down" : " up"));
    lastKey = key;
    // Copies the state, so kstate must hold 256 bytes.
    lastKstate.assign(kstate, kstate + 256);
    return keyResult;
}

VESSEL *Init(OBJHANDLE h, int fm) {
    Log().push_back("init");
    return new Probe(h, fm);
}

// The cast is unchecked, so v must be a Probe, as made by Init.
void Exit(VESSEL *v) { delete static_cast<Probe *>(v); }

void FreshWorld(const std::string &body, double dt, uint64_t seed) {
    Log().clear();
    // Otherwise a hook from an earlier test would run on the new Probes, perhaps using locals that
    // are gone.
    g_onClassCaps = nullptr;
    g_onPostStep = nullptr;
    sim::ResetTestWorld(dt, seed, body);
    sim::RegisterModule("ProbeModule", Init, Exit);
    sim::RegisterClass("Probe", "ProbeModule");
}

std::string WriteScenario(const std::string &name, const std::string &text) {
    sim::WriteRootFile(name, text);
    return name;
}

}  // namespace probe
