// A tiny vessel module for the world's tests: it logs every callback and
// runs whatever a test hands it in its callbacks.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"

namespace probe {

std::vector<std::string> &Log();

class Probe final : public VESSEL2 {
public:
    Probe(OBJHANDLE h, int fm) : VESSEL2(h, fm) {}
    ~Probe();
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkLoadStateEx(FILEHANDLE scn, void *status) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    void clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, HDC hDC) override;
    void clbkDockEvent(int dock, OBJHANDLE mate) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) override;

    std::vector<std::string> loaded;  // the lines clbkLoadStateEx received
    std::vector<std::string> ownLines;  // written after the standard lines
    std::function<void(Probe *)> onPostStep, onPostCreation, onDrawHudThen;
    std::function<void(Probe *, HDC)> onDrawHud;
    int keyResult = 1;
    DWORD lastKey = 0;
    std::vector<unsigned char> lastKstate;
    bool withDock = true;
};

// What every new Probe does in clbkSetClassCaps (after its own definition).
extern std::function<void(Probe *)> g_onClassCaps;
// What a new Probe does in its step, until a test gives it its own.
extern std::function<void(Probe *)> g_onPostStep;

VESSEL *Init(OBJHANDLE h, int fm);
void Exit(VESSEL *v);

// A fresh world (Moon unless told) with the Probe module and class "Probe".
void FreshWorld(const std::string &body = "Moon", double dt = 0.05, uint64_t seed = 1);

// Scenario text to a file under the root; returns its path.
std::string WriteScenario(const std::string &name, const std::string &text);

// The host's calls that take a char * they only read, for literal texts.
inline OBJHANDLE ByName(const char *name) { return oapiGetObjectByName(const_cast<char *>(name)); }
inline void OpenBox(const char *title, bool (*clbk)(void *, char *, void *), const char *buf, void *usrdata) {
    oapiOpenInputBox(const_cast<char *>(title), clbk, const_cast<char *>(buf), 20, usrdata);
}
// A vessel created by a module with a default state: landed at 0 0.
inline OBJHANDLE CreateLanded(const char *name, const char *className) {
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    vs.status = 1;
    return oapiCreateVesselEx(name, className, &vs);
}

}  // namespace probe
