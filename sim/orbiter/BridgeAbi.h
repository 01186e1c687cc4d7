// The C interface between the two halves of the orbiter.exe bridge: the
// executable, compiled in the simulator's (Microsoft) C++ ABI, and the
// stand-in, compiled with MinGW in the GNU C++ ABI. Nothing C++ crosses: only
// tables of plain cdecl function pointers whose arguments are scalars and
// pointers (a reference is passed as a pointer by both compilers), and the
// host's plain records, which both lay out alike.
//
// Each list below names one group of host/ declarations once; both halves
// expand it. An entry is X(RET, NAME, [CV,] PARAMS, ARGS), where PARAMS and
// ARGS are written with a leading comma, "(, double size)" and "(, size)",
// or "()" when there are none.
#pragma once

#include "host/Host.h"

// Takes the parentheses off a PARAMS or ARGS group. Written in front of the group, as in KOBA_ALL
// P, it becomes a macro call once P is replaced, and the content of the group remains. The leading
// comma stays, so the result can follow a first argument directly: void *vessel KOBA_ALL (, double
// size) gives void *vessel, double size, and with () nothing is added, not even a stray comma. The
// group needs its parentheses in the lists, since its commas would otherwise split the entry into
// too many arguments of X.
#define KOBA_ALL(...) __VA_ARGS__
// Does the same for a function with no object in front, where the leading comma has to go. That
// comma makes the first argument empty; it is dropped and the rest kept, so (, OBJHANDLE hObj,
// char *name, int n) gives OBJHANDLE hObj, char *name, int n. An entry written without the leading
// comma would lose its first parameter. With () nothing is left, which in C++ is a function
// without parameters. Commas inside inner parentheses, as in the Clbk parameter of
// oapiOpenInputBox, do not separate arguments.
#define KOBA_REST(first, ...) __VA_ARGS__

// VESSEL's calls, forwarded as they are. AddAnimationComponent is not here:
// its component is a C++ object of the module, read on the way.
#define KOBA_VESSEL_CALLS(X)                                                                               \
    X(const OBJHANDLE, GetHandle, const, (), ())                                                                 \
    X(char *, GetName, const, (), ())                                                                \
    X(char *, GetClassName, const, (), ())                                                           \
    X(int, GetFlightModel, const, (), ())                                                                  \
    X(void, SetSize, const, (, double size), (, size))                                                     \
    X(double, GetSize, const, (), ())                                                                      \
    X(void, SetEmptyMass, const, (, double m), (, m))                                                      \
    X(double, GetEmptyMass, const, (), ())                                                                 \
    X(double, GetMass, const, (), ())                                                                      \
    X(void, SetCW, const, (, double a, double b, double c, double d), (, a, b, c, d))                      \
    X(void, SetWingAspect, const, (, double aspect), (, aspect))                                           \
    X(void, SetWingEffectiveness, const, (, double eff), (, eff))                                          \
    X(void, SetCrossSections, const, (, const VECTOR3 &cs), (, cs))                                        \
    X(void, SetRotDrag, const, (, const VECTOR3 &rd), (, rd))                                              \
    X(void, SetPitchMomentScale, const, (, double scale), (, scale))                                       \
    X(void, SetBankMomentScale, const, (, double scale), (, scale))                                        \
    X(void, SetPMI, const, (, const VECTOR3 &pmi), (, pmi))                                                \
    X(void, SetCameraOffset, const, (, const VECTOR3 &co), (, co))                                         \
    X(void, SetCameraRotationRange, const, (, double l, double r, double u, double d), (, l, r, u, d))     \
    X(void, SetCameraDefaultDirection, const, (, const VECTOR3 &cd), (, cd))                               \
    X(void, SetLiftCoeffFunc, const, (, LiftCoeffFunc lcf), (, lcf))                                       \
    X(void, SetDockParams, const, (, const VECTOR3 &p, const VECTOR3 &d, const VECTOR3 &r), (, p, d, r))   \
    X(void, SetTouchdownPoints, const, (, const VECTOR3 &a, const VECTOR3 &b, const VECTOR3 &c),           \
      (, a, b, c))                                                                                         \
    X(PROPELLANT_HANDLE, CreatePropellantResource, const, (, double maxmass, double mass, double eff),     \
      (, maxmass, mass, eff))                                                                              \
    X(void, ClearPropellantResources, const, (), ())                                                       \
    X(double, GetPropellantMass, const, (, PROPELLANT_HANDLE ph), (, ph))                                  \
    X(THRUSTER_HANDLE, CreateThruster, const,                                                              \
      (, const VECTOR3 &pos, const VECTOR3 &dir, double maxth0, PROPELLANT_HANDLE hp, double isp0,         \
       double isp_ref, double p_ref),                                                                      \
      (, pos, dir, maxth0, hp, isp0, isp_ref, p_ref))                                                      \
    X(THGROUP_HANDLE, CreateThrusterGroup, const, (, THRUSTER_HANDLE *th, int nth, THGROUP_TYPE type),     \
      (, th, nth, type))                                                                                   \
    X(bool, SetAttitudeMode, const, (, int mode), (, mode))                                                \
    X(int, GetAttitudeMode, const, (), ())                                                                 \
    X(void, AddForce, const, (, const VECTOR3 &F, const VECTOR3 &r), (, F, r))                             \
    X(UINT, InsertMesh, const, (, MESHHANDLE hMesh, UINT idx, const VECTOR3 *ofs),                 \
      (, hMesh, idx, ofs))                                                                                 \
    X(void, SetMeshVisibilityMode, const, (, UINT idx, WORD mode), (, idx, mode))        \
    X(UINT, CreateAnimation, const, (, double initial_state), (, initial_state))                   \
    X(bool, SetAnimation, const, (, UINT anim, double state), (, anim, state))                     \
    X(void, AddBeacon, , (, BEACONLIGHTSPEC *bs), (, bs))                                                  \
    X(double, GetAtmPressure, const, (), ())                                                               \
    X(double, GetAirspeed, const, (), ())                                                                  \
    X(bool, GetHorizonAirspeedVector, const, (, VECTOR3 &v), (, v))                                        \
    X(double, GetAltitude, const, (), ())                                                                  \
    X(bool, GroundContact, const, (), ())                                                                  \
    X(bool, GetWeightVector, const, (, VECTOR3 &G), (, G))                                                 \
    X(void, GetStatus, const, (, VESSELSTATUS &status), (, status))                                        \
    X(void, GetStatusEx, const, (, void *status), (, status))                                              \
    X(void, DefSetState, const, (, const VESSELSTATUS *status), (, status))                                \
    X(void, DefSetStateEx, const, (, const void *status), (, status))                                      \
    X(void, GetRotationMatrix, const, (, MATRIX3 &R), (, R))                                               \
    X(void, SetRotationMatrix, const, (, const MATRIX3 &R), (, R))                                         \
    X(void, GetAngularVel, const, (, VECTOR3 &avel), (, avel))                                             \
    X(void, SetAngularVel, const, (, const VECTOR3 &avel), (, avel))                                       \
    X(void, GetGlobalPos, const, (, VECTOR3 &pos), (, pos))                                                \
    X(void, GetGlobalVel, const, (, VECTOR3 &vel), (, vel))                                                \
    X(void, GetRelativePos, const, (, OBJHANDLE hRef, VECTOR3 &pos), (, hRef, pos))                        \
    X(void, GetRelativeVel, const, (, OBJHANDLE hRef, VECTOR3 &vel), (, hRef, vel))                        \
    X(void, GlobalRot, const, (, const VECTOR3 &rloc, VECTOR3 &rglob), (, rloc, rglob))                    \
    X(void, Local2Global, const, (, const VECTOR3 &local, VECTOR3 &global), (, local, global))             \
    X(void, Global2Local, const, (, const VECTOR3 &global, VECTOR3 &local), (, global, local))             \
    X(void, Local2Rel, const, (, const VECTOR3 &local, VECTOR3 &rel), (, local, rel))                      \
    X(const OBJHANDLE, GetSurfaceRef, const, (), ())                                                             \
    X(void, SaveDefaultState, const, (, FILEHANDLE scn), (, scn))                                          \
    X(void, ParseScenarioLineEx, const, (, char *line, void *status), (, line, status))                    \
    X(DOCKHANDLE, CreateDock, const, (, const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot),       \
      (, pos, dir, rot))                                                                                   \
    X(UINT, DockCount, const, (), ())                                                              \
    X(DOCKHANDLE, GetDockHandle, const, (, UINT n), (, n))                                         \
    X(OBJHANDLE, GetDockStatus, const, (, DOCKHANDLE hDock), (, hDock))                                    \
    X(int, Dock, const, (, OBJHANDLE target, UINT n, UINT tgtn, UINT mode),                            \
      (, target, n, tgtn, mode))                                                                           \
    X(bool, Undock, const, (, UINT n, const OBJHANDLE exclude), (, n, exclude))                          \
    X(ATTACHMENTHANDLE, CreateAttachment, const,                                                           \
      (, bool toparent, const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot, const char *id,        \
       bool loose),                                                                                        \
      (, toparent, pos, dir, rot, id, loose))                                                              \
    X(bool, DelAttachment, const, (, ATTACHMENTHANDLE a), (, a))                                           \
    X(void, SetAttachmentParams, const,                                                                    \
      (, ATTACHMENTHANDLE a, const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot),                  \
      (, a, pos, dir, rot))                                                                                \
    X(void, GetAttachmentParams, const, (, ATTACHMENTHANDLE a, VECTOR3 &pos, VECTOR3 &dir, VECTOR3 &rot),  \
      (, a, pos, dir, rot))                                                                                \
    X(const char *, GetAttachmentId, const, (, ATTACHMENTHANDLE a), (, a))                                 \
    X(DWORD, AttachmentCount, const, (, bool toparent), (, toparent))                              \
    X(ATTACHMENTHANDLE, GetAttachmentHandle, const, (, bool toparent, DWORD i), (, toparent, i))   \
    X(void, EnableIDS, const, (, DOCKHANDLE hDock, bool bEnable), (, hDock, bEnable))                      \
    X(bool, SetIDSChannel, const, (, DOCKHANDLE hDock, DWORD ch), (, hDock, ch))                   \
    X(void, EnableTransponder, const, (, bool enable), (, enable))                                         \
    X(bool, SetTransponderChannel, const, (, DWORD ch), (, ch))

// The host's free functions, forwarded as they are; oapiGetVesselInterface
// is not here: the interface it returns is an object of one ABI or the other.
#define KOBA_HOST_FUNCTIONS(X)                                                                             \
    X(int, Date2Int, (, char *date), (, date))                                                       \
    X(const MESHHANDLE, oapiLoadMeshGlobal, (, const char *fname), (, fname))                                    \
    X(OBJHANDLE, oapiCreateVessel, (, const char *name, const char *classname, const VESSELSTATUS &status),\
      (, name, classname, status))                                                                         \
    X(OBJHANDLE, oapiCreateVesselEx, (, const char *name, const char *classname, const void *status),      \
      (, name, classname, status))                                                                         \
    X(bool, oapiDeleteVessel, (, OBJHANDLE hVessel, OBJHANDLE hAlt), (, hVessel, hAlt))                    \
    X(OBJHANDLE, oapiGetObjectByName, (, char *name), (, name))                                      \
    X(void, oapiGetObjectName, (, OBJHANDLE hObj, char *name, int n), (, hObj, name, n))                   \
    X(DWORD, oapiGetVesselCount, (), ())                                                           \
    X(OBJHANDLE, oapiGetVesselByIndex, (, int index), (, index))                                           \
    X(OBJHANDLE, oapiGetFocusObject, (), ())                                                               \
    X(OBJHANDLE, oapiSetFocusObject, (, OBJHANDLE hVessel), (, hVessel))                                   \
    X(double, oapiGetEmptyMass, (, OBJHANDLE hVessel), (, hVessel))                                        \
    X(void, oapiSetEmptyMass, (, OBJHANDLE hVessel, double mass), (, hVessel, mass))                       \
    X(void, oapiGetGlobalPos, (, OBJHANDLE hObj, VECTOR3 *pos), (, hObj, pos))                             \
    X(void, oapiGetGlobalVel, (, OBJHANDLE hObj, VECTOR3 *vel), (, hObj, vel))                             \
    X(void, oapiWriteScenario_string, (, FILEHANDLE scn, char *item, char *string),                        \
      (, scn, item, string))                                                                               \
    X(bool, oapiReadScenario_nextline, (, FILEHANDLE scn, char *&line), (, scn, line))                     \
    X(double, oapiGetSimTime, (), ())                                                                      \
    X(double, oapiGetSimStep, (), ())                                                                      \
    X(double, oapiGetSysTime, (), ())                                                                      \
    X(double, oapiGetTimeAcceleration, (), ())                                                             \
    X(void, oapiSetTimeAcceleration, (, double warp), (, warp))                                            \
    X(double, oapiRand, (), ())                                                                            \
    X(char *, oapiDebugString, (), ())                                                                     \
    X(void, oapiOpenInputBox, (, char *title, bool (*Clbk)(void *, char *, void *), char *buf, int vislen,   \
                               void *usrdata),                                                             \
      (, title, Clbk, buf, vislen, usrdata))                                                               \
    X(void, oapiSetDefNavDisplay, (, int mode), (, mode))                                                  \
    X(void, oapiSetDefRCSDisplay, (, int mode), (, mode))

// VESSEL2's callbacks, in the order of its virtual table.
#define KOBA_VESSEL2_CALLBACKS(X)                                                                          \
    X(void, clbkSetClassCaps, (, FILEHANDLE cfg), (, cfg))                                                 \
    X(void, clbkSaveState, (, FILEHANDLE scn), (, scn))                                                    \
    X(void, clbkLoadStateEx, (, FILEHANDLE scn, void *status), (, scn, status))                            \
    X(void, clbkSetStateEx, (, const void *status), (, status))                                            \
    X(void, clbkPostCreation, (), ())                                                                      \
    X(void, clbkFocusChanged, (, bool getfocus, OBJHANDLE hNew, OBJHANDLE hOld), (, getfocus, hNew, hOld)) \
    X(void, clbkPreStep, (, double simt, double simdt, double mjd), (, simt, simdt, mjd))                  \
    X(void, clbkPostStep, (, double simt, double simdt, double mjd), (, simt, simdt, mjd))                 \
    X(bool, clbkPlaybackEvent, (, double simt, double event_t, const char *event_type, const char *event), \
      (, simt, event_t, event_type, event))                                                                \
    X(void, clbkVisualCreated, (, VISHANDLE vis, int refcount), (, vis, refcount))                         \
    X(void, clbkVisualDestroyed, (, VISHANDLE vis, int refcount), (, vis, refcount))                       \
    X(void, clbkDrawHUD, (, int mode, const HUDPAINTSPEC *hps, HDC hDC), (, mode, hps, hDC))               \
    X(void, clbkRCSMode, (, int mode), (, mode))                                                           \
    X(void, clbkADCtrlMode, (, DWORD mode), (, mode))                                                      \
    X(void, clbkHUDMode, (, int mode), (, mode))                                                           \
    X(void, clbkMFDMode, (, int mfd, int mode), (, mfd, mode))                                             \
    X(void, clbkNavMode, (, int mode, bool active), (, mode, active))                                      \
    X(void, clbkDockEvent, (, int dock, OBJHANDLE mate), (, dock, mate))                                   \
    X(void, clbkAnimate, (, double simt), (, simt))                                                        \
    X(int, clbkConsumeDirectKey, (, char *kstate), (, kstate))                                             \
    X(int, clbkConsumeBufferedKey, (, DWORD key, bool down, char *kstate), (, key, down, kstate))          \
    X(bool, clbkLoadGenericCockpit, (), ())                                                                \
    X(bool, clbkLoadPanel, (, int id), (, id))                                                             \
    X(bool, clbkPanelMouseEvent, (, int id, int event, int mx, int my), (, id, event, mx, my))             \
    X(bool, clbkPanelRedrawEvent, (, int id, int event, SURFHANDLE surf), (, id, event, surf))             \
    X(bool, clbkLoadVC, (, int id), (, id))                                                                \
    X(bool, clbkVCMouseEvent, (, int id, int event, VECTOR3 &p), (, id, event, p))                         \
    X(bool, clbkVCRedrawEvent, (, int id, int event, SURFHANDLE surf), (, id, event, surf))

// An animation component as plain data: what the module's MGROUP_* object
// holds, read through its own ABI.
struct KobaAnimComponent {
    // Decides how first and second are to be read, so it has to be set together with them. It is
    // an int and not an enumeration: a compiler may choose the size of an enum without a fixed
    // type, while an int has four bytes in both halves. Only the number crosses, so both must give
    // it the same meaning.
    int type;  // MGROUP_TRANSFORM::TYPE
    // Together with type this fills the first eight bytes, so grp starts at offset 8 with no
    // padding before it. The order of the fields is part of the interface: when it changes, both
    // halves have to be rebuilt.
    unsigned int mesh;
    // The address of the list and not a copy of it, so the elements must stay readable for as long
    // as the record is in use. Memory allocated by one half must not be freed by the other, whose
    // C runtime may keep a different heap.
    unsigned int *grp;
    // The number of elements at grp, and the only bound the record gives for reading them. With
    // ngrp 3 the valid elements are grp[0] to grp[2]; with 0 nothing at grp may be read. Change
    // the two together.
    unsigned int ngrp;
    // With four-byte pointers the four fields before this one take 16 bytes, a multiple of eight,
    // so the doubles of VECTOR3 start there without padding. A field put in ahead of it could
    // bring in padding, and the two compilers would have to agree on that as well. For a SCALE
    // this is the point that stays in place.
    VECTOR3 first;   // TRANSLATE: shift; SCALE: ref
    // Look at type before using this, as it has a meaning for SCALE but none for TRANSLATE.
    // Scaling about the reference point takes a coordinate p to ref + (p - ref) * scale: with ref
    // 1 and scale 2, a point at 3 goes to 5 and one at 1 stays. A factor of 1 leaves its axis
    // unchanged.
    VECTOR3 second;  // SCALE: scale
};

// What the stand-in offers the executable. "vessel" is the stand-in's own
// VESSEL object of a vessel.
KOBA_CONST_RETURNS_BEGIN
struct KobaStandInCalls {
// Turns an entry into a pointer to a plain function that takes the object first, since member
// functions and virtual tables differ between the two ABIs. X(void, SetSize, const, (, double
// size), (, size)) becomes void (*SetSize)(void *vessel, double size). CV and A go unused: a plain
// function has no const form, and the arguments matter only where a call is written. No calling
// convention is spelled out, so cdecl must be the default in both builds. The macro is defined
// anew for the next list, whose entries have no CV.
#define KOBA_FIELD(RET, NAME, CV, P, A) RET (*NAME)(void *vessel KOBA_ALL P);
    // The place in the list is the place in the table. With four-byte pointers GetHandle is at
    // offset 0, GetName at 4 and GetClassName at 8. An entry added or moved here shifts the fields
    // after it, through the host functions and the callbacks down to BoundOf. A half that was not
    // rebuilt would then call the wrong function, as the table holds no size or version to
    // compare. The three lists share the scope of this struct, so a name may occur only once among
    // them and the fields written out below.
    KOBA_VESSEL_CALLS(KOBA_FIELD)
#undef KOBA_FIELD
#define KOBA_FIELD(RET, NAME, P, A) RET (*NAME)(KOBA_REST P);
    KOBA_HOST_FUNCTIONS(KOBA_FIELD)
#undef KOBA_FIELD
    // VESSEL2's own behaviour of each callback, for the callbacks a module
    // leaves to its base class.
#define KOBA_FIELD(RET, NAME, P, A) RET (*NAME)(void *vessel KOBA_ALL P);
    KOBA_VESSEL2_CALLBACKS(KOBA_FIELD)
#undef KOBA_FIELD
    ANIMATIONCOMPONENT_HANDLE (*AddAnimationComponent)(void *vessel, unsigned int anim, double state0,
                                                       double state1, const void *key,
                                                       const KobaAnimComponent *trans,
                                                       ANIMATIONCOMPONENT_HANDLE parent);
    // An object of the executable's ABI (a module's vessel, or the
    // executable's own for another vessel) is being constructed for the
    // vessel h: the stand-in's object it is to call (the one ovcInit is
    // creating, else the vessel's own; a harmless one for an unknown handle).
    // VESSEL has no destructor: a module's object goes with its ovcExit.
    void *(*Bind)(OBJHANDLE h, void *bound);
    // The stand-in's object of a vessel (null when there is no such vessel),
    // and the object of the executable's ABI bound to the vessel, if any.
    void *(*VesselOf)(OBJHANDLE h);
    // The counterpart of Bind, which is given the bound object. A vessel can thus have two
    // objects, and they are not interchangeable: the one from VesselOf is what this table's calls
    // take as vessel, while this one has the executable's layout. Both travel as void pointers, so
    // the compiler will not notice if they are mixed up. The caller must be ready for a vessel
    // with nothing bound to it. As the last field, it can be followed by new ones without moving
    // those before it.
    void *(*BoundOf)(OBJHANDLE h);
};
// Must stay paired with KOBA_CONST_RETURNS_BEGIN before the struct. Three entries return a const
// handle by value: GetHandle, GetSurfaceRef and oapiLoadMeshGlobal. That const applies to the
// returned handle itself and not to what it refers to, so the value that crosses is the same with
// or without it. The callbacks return only void, bool or int, so KobaModuleCalls stands outside
// the pair.
KOBA_CONST_RETURNS_END

// What the executable offers the stand-in: the callbacks of a module object,
// called through the module's virtual table.
struct KobaModuleCalls {
#define KOBA_FIELD(RET, NAME, P, A) RET (*NAME)(void *moduleVessel KOBA_ALL P);
    // This list is expanded in both tables, so a new callback adds a field to each, and both
    // halves must supply a function for it. Here the list starts at the top of the table:
    // clbkSetClassCaps has index 0 and clbkPreStep index 6, which is offset 24 with four-byte
    // pointers. In KobaStandInCalls the same callbacks come after two other lists, so an offset
    // from one table does not hold for the other.
    KOBA_VESSEL2_CALLBACKS(KOBA_FIELD)
#undef KOBA_FIELD
};

// The stand-in library's two exports, looked up by the executable.
//   const KobaStandInCalls *KobaStandIn(void);
//   int KobaOrbiterRun(const KobaModuleCalls *module);  // koba-sim's main, on the process's command line
typedef const KobaStandInCalls *(*KobaStandInFunc)(void);
typedef int (*KobaOrbiterRunFunc)(const KobaModuleCalls *module);
