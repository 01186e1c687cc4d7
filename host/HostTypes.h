// Types of the simulator's vessel interface as this module uses them.
// Declarations only: the simulator (or the stand-in in sim/) implements them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/WinSubset.h"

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

// Opaque handles. The host hands out values that fit in 32 bits (the host is
// a 32-bit process, and the crew add-on's shared block keeps handles in 32-bit
// fields); the module never dereferences them.
typedef struct HostObject_ *OBJHANDLE;
typedef struct HostAttachment_ *ATTACHMENTHANDLE;
typedef struct HostDock_ *DOCKHANDLE;
typedef struct HostPropellant_ *PROPELLANT_HANDLE;
typedef struct HostThruster_ *THRUSTER_HANDLE;
typedef struct HostThrusterGroup_ *THGROUP_HANDLE;
typedef struct HostMesh_ *MESHHANDLE;
typedef struct HostAnimComponent_ *ANIMATIONCOMPONENT_HANDLE;
typedef struct HostScenarioFile_ *FILEHANDLE;

// Handle <-> 32-bit value, for the fields of shared blocks.
inline uint32_t HandleToU32(OBJHANDLE h) { return (uint32_t)(uintptr_t)h; }
inline OBJHANDLE U32ToHandle(uint32_t v) { return (OBJHANDLE)(uintptr_t)v; }

struct VECTOR3 {
    double x, y, z;
};

// Row-major 3 x 3 matrix: m11 m12 m13 is the first row.
struct MATRIX3 {
    double m11, m12, m13;
    double m21, m22, m23;
    double m31, m32, m33;
};

inline VECTOR3 _V(double x, double y, double z) {
    VECTOR3 v = {x, y, z};
    return v;
}

// Vessel state record, version 1.
struct VESSELSTATUS {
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
};

// Vessel state record, version 2: the caller sets `version` to 2 and clears
// the rest before handing it to GetStatusEx.
struct VESSELSTATUS2 {
    unsigned long version;
    unsigned long flag;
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
    double fuel;      // propellant level, 0 to 1
};

// A beacon light. The host keeps the pointer given to AddBeacon and reads the
// record, and the position and colour it points to, in every frame.
const unsigned long BEACONSHAPE_COMPACT = 0;
const unsigned long BEACONSHAPE_DIFFUSE = 1;
const unsigned long BEACONSHAPE_STAR = 2;

struct BEACONLIGHTSPEC {
    unsigned long shape;
    VECTOR3 *pos;
    VECTOR3 *col;
    double size;
    double falloff;
    double period;    // s; 0 for a steady light
    double duration;  // s
    double tofs;      // s
    bool active;
};

struct HUDPAINTSPEC {
    int W, H;         // HUD size, pixels
    int CX, CY;       // centre, pixels
    double Scale;
    int Markersize;
};

// Thruster group types, in the host's numbering.
enum THGROUP_TYPE {
    THGROUP_MAIN = 0,
    THGROUP_RETRO = 1,
    THGROUP_HOVER = 2,
    THGROUP_ATT_PITCHUP = 3,
    THGROUP_ATT_PITCHDOWN = 4,
    THGROUP_ATT_YAWLEFT = 5,
    THGROUP_ATT_YAWRIGHT = 6,
    THGROUP_ATT_BANKLEFT = 7,
    THGROUP_ATT_BANKRIGHT = 8,
    THGROUP_ATT_RIGHT = 9,
    THGROUP_ATT_LEFT = 10,
    THGROUP_ATT_UP = 11,
    THGROUP_ATT_DOWN = 12,
    THGROUP_ATT_FORWARD = 13,
    THGROUP_ATT_BACK = 14,
    THGROUP_USER = 0x40
};

// Rotational attitude modes.
const int RCS_NONE = 0;
const int RCS_ROT = 1;
const int RCS_LIN = 2;

// Mesh visibility modes.
const unsigned short MESHVIS_NEVER = 0;
const unsigned short MESHVIS_EXTERNAL = 1;
const unsigned short MESHVIS_COCKPIT = 2;
const unsigned short MESHVIS_ALWAYS = 3;

// Animation components: each moves some groups of one mesh. The host keeps the
// pointer given to AddAnimationComponent for the life of the animation.
class MGROUP_TRANSFORM {
public:
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };
    MGROUP_TRANSFORM() : mesh(0), grp(0), ngrp(0) {}
    MGROUP_TRANSFORM(unsigned int mesh_, unsigned int *grp_, unsigned int ngrp_)
        : mesh(mesh_), grp(grp_), ngrp(ngrp_) {}
    virtual ~MGROUP_TRANSFORM() {}
    virtual TYPE Type() const { return NULLTRANSFORM; }

    unsigned int mesh;
    unsigned int *grp;
    unsigned int ngrp;
};

class MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
public:
    MGROUP_TRANSLATE(unsigned int mesh_, unsigned int *grp_, unsigned int ngrp_, const VECTOR3 &shift_)
        : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), shift(shift_) {}
    TYPE Type() const override { return TRANSLATE; }

    VECTOR3 shift;
};

class MGROUP_SCALE : public MGROUP_TRANSFORM {
public:
    MGROUP_SCALE(unsigned int mesh_, unsigned int *grp_, unsigned int ngrp_, const VECTOR3 &ref_,
                 const VECTOR3 &scale_)
        : MGROUP_TRANSFORM(mesh_, grp_, ngrp_), ref(ref_), scale(scale_) {}
    TYPE Type() const override { return SCALE; }

    VECTOR3 ref;
    VECTOR3 scale;
};

// Lift coefficient as a function of the angle of attack (rad).
typedef double (*LiftCoeffFunc)(double aoa);

// Callback of an input box: the entered text and the user data; returns
// whether the text is accepted (the box then closes).
typedef bool (*InputBoxClbk)(void *id, char *str, void *usrdata);
