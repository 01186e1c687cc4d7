// orbiter.exe: the simulator's executable as a vessel module of the published
// ABI meets it. It exports host/'s VESSEL, VESSEL2 and free functions, each
// forwarded to the stand-in (kobasim-orbiter.dll, GNU ABI) through the C
// tables of BridgeAbi.h, and it calls the module's callbacks through the
// module's own VESSEL2 virtual table. Compiled with clang-cl, without a C++
// library and without the C runtime's start-up code.
#include "host/CxxRuntime.h"
#include "sim/orbiter/BridgeAbi.h"

namespace {

const KobaStandInCalls *standIn = nullptr;

// The stand-in's object behind a VESSEL of this ABI is kept in VESSEL's own
// data member, which nothing else of the executable reads.
#define KOBA_STAND_IN_OF(v) (reinterpret_cast<void *>((v)->vessel))

}  // namespace

// ---- VESSEL and VESSEL2 ------------------------------------------------------

VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel)
    : vessel(reinterpret_cast<Vessel *>(standIn->Bind(hVessel, this))), flightmodel((short)fmodel), version(0) {}

KOBA_CONST_RETURNS_BEGIN
#define KOBA_METHOD(RET, NAME, CV, P, A) \
    RET VESSEL::NAME(KOBA_REST P) CV { return standIn->NAME(KOBA_STAND_IN_OF(this) KOBA_ALL A); }
KOBA_VESSEL_CALLS(KOBA_METHOD)
#undef KOBA_METHOD
KOBA_CONST_RETURNS_END

ANIMATIONCOMPONENT_HANDLE VESSEL::AddAnimationComponent(unsigned int anim, double state0, double state1,
                                                        MGROUP_TRANSFORM *trans,
                                                        ANIMATIONCOMPONENT_HANDLE parent) const {
    KobaAnimComponent c = {};
    if (trans) {
        c.type = trans->Type();
        c.mesh = trans->mesh;
        c.grp = trans->grp;
        c.ngrp = trans->ngrp;
        if (c.type == MGROUP_TRANSFORM::TRANSLATE) {
            c.first = static_cast<MGROUP_TRANSLATE *>(trans)->shift;
        } else if (c.type == MGROUP_TRANSFORM::SCALE) {
            c.first = static_cast<MGROUP_SCALE *>(trans)->ref;
            c.second = static_cast<MGROUP_SCALE *>(trans)->scale;
        }
    }
    return standIn->AddAnimationComponent(KOBA_STAND_IN_OF(this), anim, state0, state1, trans,
                                          trans ? &c : nullptr, parent);
}

VESSEL2::VESSEL2(OBJHANDLE hVessel, int fmodel) : VESSEL(hVessel, fmodel) { version = 1; }

// A callback the module does not override does what the stand-in's VESSEL2 does.
#define KOBA_DEFAULT(RET, NAME, P, A) \
    RET VESSEL2::NAME(KOBA_REST P) { return standIn->NAME(KOBA_STAND_IN_OF(this) KOBA_ALL A); }
KOBA_VESSEL2_CALLBACKS(KOBA_DEFAULT)
#undef KOBA_DEFAULT

// ---- the free functions ------------------------------------------------------

KOBA_CONST_RETURNS_BEGIN
#define KOBA_FUNCTION(RET, NAME, P, A) \
    RET NAME(KOBA_REST P) { return standIn->NAME(KOBA_REST A); }
KOBA_HOST_FUNCTIONS(KOBA_FUNCTION)
#undef KOBA_FUNCTION
KOBA_CONST_RETURNS_END

// A module's own vessel is its object; any other vessel gets an object of
// this ABI made once, on first asking (handles are never reused).
VESSEL *oapiGetVesselInterface(OBJHANDLE hVessel) {
    if (!standIn->VesselOf(hVessel)) return nullptr;
    if (void *bound = standIn->BoundOf(hVessel)) return static_cast<VESSEL *>(bound);
    return new (std::nothrow) VESSEL(hVessel, 1);
}

// ---- the module's callbacks, for the stand-in ----------------------------------

namespace {

#define KOBA_CALLBACK(RET, NAME, P, A) \
    RET NAME(void *moduleVessel KOBA_ALL P) {                                                \
        return static_cast<VESSEL2 *>(static_cast<VESSEL *>(moduleVessel))->NAME(KOBA_REST A); \
    }
namespace callback {
KOBA_VESSEL2_CALLBACKS(KOBA_CALLBACK)
}
#undef KOBA_CALLBACK

const KobaModuleCalls moduleCalls = {
#define KOBA_ENTRY(RET, NAME, P, A) callback::NAME,
    KOBA_VESSEL2_CALLBACKS(KOBA_ENTRY)
#undef KOBA_ENTRY
};

void Fail(const char *what) {
    DWORD written = 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(err, "orbiter.exe: ", 13, &written, nullptr);
    DWORD n = 0;
    while (what[n]) ++n;
    WriteFile(err, what, n, &written, nullptr);
    WriteFile(err, "\n", 1, &written, nullptr);
    ExitProcess(3);
}

}  // namespace

// The process's entry point: there is no C runtime start-up to run. The
// stand-in library is found beside the executable or on the search path.
extern "C" void __cdecl OrbiterEntry(void) {
    HMODULE lib = LoadLibraryA("kobasim-orbiter.dll");
    if (!lib) Fail("cannot load kobasim-orbiter.dll");
    KobaStandInFunc calls = reinterpret_cast<KobaStandInFunc>(GetProcAddress(lib, "KobaStandIn"));
    KobaOrbiterRunFunc run = reinterpret_cast<KobaOrbiterRunFunc>(GetProcAddress(lib, "KobaOrbiterRun"));
    if (!calls || !run) Fail("kobasim-orbiter.dll lacks KobaStandIn or KobaOrbiterRun");
    standIn = calls();
    ExitProcess((UINT)run(&moduleCalls));
}
