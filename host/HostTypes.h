// Types of the simulator's vessel interface as this module uses them, in the
// simulator's own names, shapes and layouts: a module built against these
// declarations is built against the simulator's interface. Declarations only:
// the simulator (or the stand-in in sim/) implements them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/WinSubset.h"
#include "host/HostExtras.h"

// Export and import decoration of the simulator's functions. The stand-in
// defines KOBA_BUILDING_HOST while it is compiled.
#if defined(_WIN32)
#if defined(KOBA_BUILDING_HOST)
#define OAPIFUNC __declspec(dllexport)
#else
#define OAPIFUNC __declspec(dllimport)
#endif
#define DLLCLBK extern "C" __declspec(dllexport)
#else
#define OAPIFUNC __attribute__((visibility("default")))
#define DLLCLBK extern "C" __attribute__((visibility("default")))
#endif


// Handles: untyped pointers the module never dereferences. The host hands out
// values that fit in 32 bits (the host is a 32-bit process, and the crew
// add-on's shared block keeps handles in 32-bit fields).
typedef void *OBJHANDLE;
typedef void *MESHHANDLE;
typedef void *FILEHANDLE;
typedef void *THRUSTER_HANDLE;
typedef void *THGROUP_HANDLE;
typedef void *PROPELLANT_HANDLE;
typedef void *DOCKHANDLE;
typedef void *ATTACHMENTHANDLE;
typedef void *ANIMATIONCOMPONENT_HANDLE;
typedef void *VISHANDLE;
typedef void *SURFHANDLE;


// Vectors and matrices: the components by name or as an array.
typedef union {
    double data[3];
    struct {
        double x, y, z;
    };
} VECTOR3;

// Row-major 3 x 3 matrix: m11 m12 m13 is the first row.
typedef union {
    double data[9];
    struct {
        double m11, m12, m13, m21, m22, m23, m31, m32, m33;
    };
} MATRIX3;

inline VECTOR3 _V(double x, double y, double z) {
    VECTOR3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Vessel state record, version 1.
typedef struct {
    VECTOR3 rpos;     // position relative to the reference body, m
    VECTOR3 rvel;     // velocity relative to the reference body, m/s
    VECTOR3 vrot;     // angular velocity, rad/s, vessel frame
    VECTOR3 arot;     // orientation as Euler angles, rad
    double fuel;      // propellant level, 0 to 1
    double eng_main;  // main engine level, -1 to 1
    double eng_hovr;  // hover engine level, 0 to 1
    OBJHANDLE rbody;  // reference body
    OBJHANDLE base;   // surface base, when landed
    int port;         // port of the base
    int status;       // 0 free flight, 1 landed
    VECTOR3 vdata[10];
    double fdata[10];
    DWORD flag[10];
} VESSELSTATUS;

// Vessel state record, version 2: the caller sets `version` to 2 and clears
// the rest before handing it to GetStatusEx. The three lists are read when
// setting a state with their flag, and handed out (the caller deletes them)
// when asked for by their flag.
typedef struct {
    DWORD version;
    DWORD flag;       // VS_* bits
    OBJHANDLE rbody;
    OBJHANDLE base;
    int port;
    int status;       // 0 free flight, 1 landed
    VECTOR3 rpos;
    VECTOR3 rvel;
    VECTOR3 vrot;
    VECTOR3 arot;
    double surf_lng;  // landed: longitude, rad
    double surf_lat;  // landed: latitude, rad
    double surf_hdg;  // landed: heading, rad
    DWORD nfuel;
    struct FUELSPEC {
        DWORD idx;    // tank, in creation order
        double level; // 0 to 1
    } *fuel;
    DWORD nthruster;
    struct THRUSTSPEC {
        DWORD idx;
        double level;
    } *thruster;
    DWORD ndockinfo;
    struct DOCKINFOSPEC {
        DWORD idx;    // own port
        DWORD ridx;   // the mate's port
        OBJHANDLE rvessel;
    } *dockinfo;
    DWORD xpdr;       // transponder channel
} VESSELSTATUS2;

#define VS_FUELRESET 0x00000001  // set: every tank empty first
#define VS_FUELLIST 0x00000002   // set: the tanks of the fuel list at their levels

// A beacon light. The host keeps the pointer given to AddBeacon and reads the
// record, and the position and colour it points to, in every frame.
typedef struct {
    DWORD shape;      // BEACONSHAPE_*
    VECTOR3 *pos;
    VECTOR3 *col;
    double size;
    double falloff;
    double period;    // s; 0 for a steady light
    double duration;  // s
    double tofs;      // s
    bool active;
} BEACONLIGHTSPEC;

#define BEACONSHAPE_COMPACT 0
#define BEACONSHAPE_DIFFUSE 1
#define BEACONSHAPE_STAR 2

typedef struct {
    int W, H;         // HUD size, pixels
    int CX, CY;       // centre, pixels
    double Scale;
    int Markersize;
} HUDPAINTSPEC;

// Thruster group types, in the host's numbering.
enum THGROUP_TYPE {
    THGROUP_MAIN,
    THGROUP_RETRO,
    THGROUP_HOVER,
    THGROUP_ATT_PITCHUP,
    THGROUP_ATT_PITCHDOWN,
    THGROUP_ATT_YAWLEFT,
    THGROUP_ATT_YAWRIGHT,
    THGROUP_ATT_BANKLEFT,
    THGROUP_ATT_BANKRIGHT,
    THGROUP_ATT_RIGHT,
    THGROUP_ATT_LEFT,
    THGROUP_ATT_UP,
    THGROUP_ATT_DOWN,
    THGROUP_ATT_FORWARD,
    THGROUP_ATT_BACK,
    THGROUP_USER = 0x40
};

// Attitude thruster modes.
#define RCS_NONE 0
#define RCS_ROT 1
#define RCS_LIN 2

// Mesh visibility modes.
#define MESHVIS_NEVER 0x00
#define MESHVIS_EXTERNAL 0x01
#define MESHVIS_COCKPIT 0x02
#define MESHVIS_ALWAYS (MESHVIS_EXTERNAL | MESHVIS_COCKPIT)

// Animation components: each moves some groups of one mesh. The host keeps the
// pointer given to AddAnimationComponent for the life of the animation. The
// classes have no virtual destructor: the owner destroys them by their own type.
class MGROUP_TRANSFORM {
public:
    MGROUP_TRANSFORM() : mesh(0), grp(0), ngrp(0) {}
    MGROUP_TRANSFORM(UINT mesh_, UINT *grp_, UINT ngrp_) : mesh(mesh_), grp(grp_), ngrp(ngrp_) {}
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };
    virtual TYPE Type() const { return NULLTRANSFORM; }

    UINT mesh;
    UINT *grp;
    UINT ngrp;
};

class MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
public:
    MGROUP_TRANSLATE(UINT mesh_, UINT *grp_, UINT ngrp_, const VECTOR3 &shift_)
        : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), shift(shift_) {}
    TYPE Type() const { return TRANSLATE; }

    VECTOR3 shift;
};

class MGROUP_SCALE : public MGROUP_TRANSFORM {
public:
    MGROUP_SCALE(UINT mesh_, UINT *grp_, UINT ngrp_, const VECTOR3 &ref_, const VECTOR3 &scale_)
        : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), ref(ref_), scale(scale_) {}
    TYPE Type() const { return SCALE; }

    VECTOR3 ref;
    VECTOR3 scale;
};

// Lift coefficient as a function of the angle of attack (rad).
typedef double (*LiftCoeffFunc)(double aoa);

// This module's name for the callback of an input box (the host's functions
// take this type unnamed): the box, the entered text and the user data;
// returns whether the text is accepted (the box then closes).
typedef bool (*InputBoxClbk)(void *id, char *str, void *usrdata);

// The layouts the simulator (a 32-bit Windows program) shares with a module,
// byte for byte.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(VECTOR3) == 24 && sizeof(MATRIX3) == 72, "VECTOR3, MATRIX3");
static_assert(sizeof(VESSELSTATUS) == 496 && offsetof(VESSELSTATUS, rbody) == 120 &&
                  offsetof(VESSELSTATUS, vdata) == 136 && offsetof(VESSELSTATUS, fdata) == 376 &&
                  offsetof(VESSELSTATUS, flag) == 456,
              "VESSELSTATUS layout");
static_assert(offsetof(VESSELSTATUS2, rbody) == 8 && offsetof(VESSELSTATUS2, status) == 20 &&
                  offsetof(VESSELSTATUS2, rpos) == 24 && offsetof(VESSELSTATUS2, arot) == 96 &&
                  offsetof(VESSELSTATUS2, surf_lng) == 120 && offsetof(VESSELSTATUS2, nfuel) == 144 &&
                  offsetof(VESSELSTATUS2, fuel) == 148 && offsetof(VESSELSTATUS2, dockinfo) == 164 &&
                  offsetof(VESSELSTATUS2, xpdr) == 168 && sizeof(VESSELSTATUS2) == 176,
              "VESSELSTATUS2 layout");
static_assert(sizeof(VESSELSTATUS2::FUELSPEC) == 16 && sizeof(VESSELSTATUS2::DOCKINFOSPEC) == 12,
              "VESSELSTATUS2 lists");
static_assert(offsetof(BEACONLIGHTSPEC, pos) == 4 && offsetof(BEACONLIGHTSPEC, size) == 16 &&
                  offsetof(BEACONLIGHTSPEC, tofs) == 48 && offsetof(BEACONLIGHTSPEC, active) == 56 &&
                  sizeof(BEACONLIGHTSPEC) == 64,
              "BEACONLIGHTSPEC layout");
static_assert(offsetof(HUDPAINTSPEC, Scale) == 16 && offsetof(HUDPAINTSPEC, Markersize) == 24 &&
                  sizeof(HUDPAINTSPEC) == 32,
              "HUDPAINTSPEC layout");
static_assert(sizeof(MGROUP_TRANSFORM) == 16 && sizeof(MGROUP_TRANSLATE) == 40 && sizeof(MGROUP_SCALE) == 64,
              "animation components: a table pointer, mesh, groups, group count, then the vectors");
#endif
