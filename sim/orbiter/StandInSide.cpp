// kobasim-orbiter.dll: the stand-in's half of the orbiter.exe bridge, built
// with MinGW beside kobasim.dll. It runs koba-sim's main in the executable's
// process, so that the module's imports from orbiter.exe resolve against the
// executable; each vessel of a module that imports from orbiter.exe is a
// PublishedAbiVessel here, whose callbacks go to the module object through
// the executable, and every call of that object comes back through the
// tables of BridgeAbi.h.
#include <map>
#include <string>
#include <vector>

#include "sim/World.h"
#include "sim/orbiter/BridgeAbi.h"

#include <shellapi.h>  // after <windows.h>, which host/ includes

// tools/KobaSim.cpp's main, compiled under this name into this library.
int KobaSimMain(int argc, char **argv);

namespace {

const KobaModuleCalls *module = nullptr;

// The stand-in's vessel of a module object: its callbacks are the module's.
class PublishedAbiVessel : public VESSEL2 {
public:
    PublishedAbiVessel(OBJHANDLE h, int fmodel, VesselExitFunc moduleExit)
        : VESSEL2(h, fmodel), handle(HandleToU32(h)), exitFn(moduleExit) {}

    const uint32_t handle;
    const VesselExitFunc exitFn;  // the module's own ovcExit
    void *bound = nullptr;        // the module's object, as its VESSEL

#define KOBA_OVERRIDE(RET, NAME, P, A) \
    RET NAME(KOBA_REST P) override { return module->NAME(bound KOBA_ALL A); }
    KOBA_VESSEL2_CALLBACKS(KOBA_OVERRIDE)
#undef KOBA_OVERRIDE
};

// The vessel whose ovcInit is running, and every vessel of such a module.
PublishedAbiVessel *pending = nullptr;
std::map<uint32_t, PublishedAbiVessel *> moduleVessels;
// The executable's own objects for the other vessels, by handle.
std::map<uint32_t, void *> boundOthers;

// ---- module entry points ------------------------------------------------------

struct ModuleSlot {
    void *library = nullptr;
    VesselInitFunc init = nullptr;
    VesselExitFunc exit = nullptr;
};
const int MAX_MODULES = 8;
ModuleSlot slots[MAX_MODULES];

VESSEL *InitVia(const ModuleSlot &slot, OBJHANDLE h, int fmodel) {
    PublishedAbiVessel *v = new PublishedAbiVessel(h, fmodel, slot.exit);
    PublishedAbiVessel *outer = pending;
    pending = v;
    void *bound = reinterpret_cast<void *>(slot.init(h, fmodel));
    pending = outer;
    if (!bound) {
        delete v;
        return nullptr;
    }
    v->bound = bound;
    moduleVessels[v->handle] = v;
    return v;
}

template <int N>
VESSEL *InitSlot(OBJHANDLE h, int fmodel) {
    return InitVia(slots[N], h, fmodel);
}
const VesselInitFunc slotInits[MAX_MODULES] = {InitSlot<0>, InitSlot<1>, InitSlot<2>, InitSlot<3>,
                                               InitSlot<4>, InitSlot<5>, InitSlot<6>, InitSlot<7>};

void ExitVia(VESSEL *iface) {
    PublishedAbiVessel *v = static_cast<PublishedAbiVessel *>(iface);
    moduleVessels.erase(v->handle);
    if (v->bound && v->exitFn) v->exitFn(reinterpret_cast<VESSEL *>(v->bound));
    delete v;
}

// Whether a loaded library imports from orbiter.exe: a module of the
// simulator's own ABI.
bool ImportsOrbiterExe(HMODULE m) {
    const unsigned char *base = reinterpret_cast<const unsigned char *>(m);
    const IMAGE_DOS_HEADER *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const IMAGE_NT_HEADERS *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return false;
    for (const IMAGE_IMPORT_DESCRIPTOR *d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress);
         d->Name; ++d)
        if (_stricmp(reinterpret_cast<const char *>(base + d->Name), "orbiter.exe") == 0) return true;
    return false;
}

void AdaptEntryPoints(void *library, VesselInitFunc *init, VesselExitFunc *exit) {
    if (!ImportsOrbiterExe(static_cast<HMODULE>(library))) return;
    for (int i = 0; i < MAX_MODULES; ++i) {
        if (slots[i].library == library || !slots[i].library) {
            slots[i].library = library;
            slots[i].init = *init;
            slots[i].exit = *exit;
            *init = slotInits[i];
            *exit = ExitVia;
            return;
        }
    }
    fprintf(stderr, "kobasim-orbiter: more than %d modules of the simulator's ABI\n", MAX_MODULES);
    *init = nullptr;
}

// ---- what the executable calls --------------------------------------------------

KOBA_CONST_RETURNS_BEGIN
namespace vessel_call {
#define KOBA_CALL(RET, NAME, CV, P, A) \
    RET NAME(void *vessel KOBA_ALL P) { return static_cast<CV VESSEL *>(vessel)->NAME(KOBA_REST A); }
KOBA_VESSEL_CALLS(KOBA_CALL)
#undef KOBA_CALL
}  // namespace vessel_call

namespace host_call {
#define KOBA_CALL(RET, NAME, P, A) \
    RET NAME(KOBA_REST P) { return ::NAME(KOBA_REST A); }
KOBA_HOST_FUNCTIONS(KOBA_CALL)
#undef KOBA_CALL
}  // namespace host_call
KOBA_CONST_RETURNS_END

namespace default_call {
#define KOBA_CALL(RET, NAME, P, A)                                                          \
    RET NAME(void *vessel KOBA_ALL P) {                                                     \
        return static_cast<VESSEL2 *>(static_cast<VESSEL *>(vessel))->VESSEL2::NAME(KOBA_REST A); \
    }
KOBA_VESSEL2_CALLBACKS(KOBA_CALL)
#undef KOBA_CALL
}  // namespace default_call

// One stand-in component for each of the module's: the host keeps the
// pointer for the life of the animation, and the module's never change.
ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(void *vessel, unsigned int anim, double state0, double state1,
                                                const void *key, const KobaAnimComponent *c,
                                                ANIMATIONCOMPONENT_HANDLE parent) {
    static std::map<const void *, MGROUP_TRANSFORM *> components;
    MGROUP_TRANSFORM *t = nullptr;
    if (c) {
        MGROUP_TRANSFORM *&mine = components[key];
        if (!mine) {
            if (c->type == MGROUP_TRANSFORM::TRANSLATE)
                mine = new MGROUP_TRANSLATE(c->mesh, c->grp, c->ngrp, c->first);
            else if (c->type == MGROUP_TRANSFORM::SCALE)
                mine = new MGROUP_SCALE(c->mesh, c->grp, c->ngrp, c->first, c->second);
            else
                mine = new MGROUP_TRANSFORM(c->mesh, c->grp, c->ngrp);
        }
        t = mine;
    }
    return static_cast<const VESSEL *>(vessel)->AddAnimationComponent(anim, state0, state1, t, parent);
}

void *Bind(OBJHANDLE h, void *bound) {
    if (pending && pending->handle == HandleToU32(h)) {
        pending->bound = bound;
        return static_cast<VESSEL *>(pending);
    }
    VESSEL *own = oapiGetVesselInterface(h);
    if (!own) {
        static VESSEL *detached = new VESSEL(nullptr, 1);
        return detached;
    }
    boundOthers.emplace(HandleToU32(h), bound);
    return own;
}

void *VesselOf(OBJHANDLE h) { return static_cast<VESSEL *>(oapiGetVesselInterface(h)); }

void *BoundOf(OBJHANDLE h) {
    auto m = moduleVessels.find(HandleToU32(h));
    if (m != moduleVessels.end()) return m->second->bound;
    auto o = boundOthers.find(HandleToU32(h));
    return o != boundOthers.end() ? o->second : nullptr;
}

const KobaStandInCalls standInCalls = {
#define KOBA_ENTRY(RET, NAME, CV, P, A) vessel_call::NAME,
    KOBA_VESSEL_CALLS(KOBA_ENTRY)
#undef KOBA_ENTRY
#define KOBA_ENTRY(RET, NAME, P, A) host_call::NAME,
    KOBA_HOST_FUNCTIONS(KOBA_ENTRY)
#undef KOBA_ENTRY
#define KOBA_ENTRY(RET, NAME, P, A) default_call::NAME,
    KOBA_VESSEL2_CALLBACKS(KOBA_ENTRY)
#undef KOBA_ENTRY
    AddAnimationComponent,
    Bind,
    VesselOf,
    BoundOf,
};

}  // namespace

extern "C" __declspec(dllexport) const KobaStandInCalls *KobaStandIn(void) { return &standInCalls; }

extern "C" __declspec(dllexport) int KobaOrbiterRun(const KobaModuleCalls *calls) {
    module = calls;
    sim::SetModuleEntryAdapter(AdaptEntryPoints);
    // koba-sim reads its arguments from the wide command line itself; argv
    // is what it falls back on.
    int n = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 0; wide && i < n; ++i) {
        int len = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string a(len > 0 ? (size_t)len : 1, '\0');
        if (len > 0) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &a[0], len, nullptr, nullptr);
        a.resize(a.size() - 1);
        args.push_back(a);
    }
    if (wide) LocalFree(wide);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int rc = KobaSimMain((int)args.size(), argv.data());
    fflush(nullptr);
    return rc;
}
