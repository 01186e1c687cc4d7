// Reading another vessel's published airlock: its parent-side attachment
// point with the id "ZEmo" carries nine numbers in its three vectors (their
// layout: AirlockPointNumbers in host/CrewAddon.h), here the box, the door
// (open when not 0) and the free seats (truncated toward zero). Shared by the
// stand-in add-ons; header only.
#pragma once

#include <cmath>
#include <cstring>

#include "host/CrewAddon.h"
#include "host/Host.h"

struct AirlockPoint {
    double xMin, xMax, yMin, yMax, zMin, zMax;
    bool doorOpen;
    int freeSeats;

    VECTOR3 Centre() const { return _V((xMin + xMax) / 2, (yMin + yMax) / 2, (zMin + zMax) / 2); }
    // Strictly inside: a point on a face is outside.
    bool Contains(const VECTOR3 &p) const {
        const AirlockPointNumbers box = {xMin, xMax, yMin, yMax, zMin, zMax, 0, 0, 0};
        return InsideAirlockBox(box, p);
    }
    bool CanEnter() const { return doorOpen && freeSeats >= 1; }
};

// Seats are published as a double; anything that is not a number in the int
// range counts as no seat rather than as an undefined conversion.
inline int AirlockSeats(double v) {
    if (!(v > -1e9 && v < 1e9)) return 0;
    return (int)v;  // toward zero
}

inline bool AirlockIdIs(VESSEL *v, ATTACHMENTHANDLE a, const char *id) {
    const char *got = a ? v->GetAttachmentId(a) : nullptr;
    return got && std::strcmp(got, id) == 0;
}

// The vessel's "ZEmo" point: the first one in index order, or with
// preferOpen the first one whose door is open (else the first one). False
// when the vessel publishes none.
inline bool ReadAirlockPoint(VESSEL *v, AirlockPoint &out, bool preferOpen = false) {
    if (!v) return false;
    bool found = false;
    unsigned long n = v->AttachmentCount(false);
    for (unsigned long i = 0; i < n; ++i) {
        ATTACHMENTHANDLE a = v->GetAttachmentHandle(false, i);
        if (!AirlockIdIs(v, a, ZEMO_AIRLOCK_ID)) continue;
        VECTOR3 pos, dir, rot;
        v->GetAttachmentParams(a, pos, dir, rot);
        const AirlockPointNumbers n = AirlockPointFromVectors(pos, dir, rot);
        AirlockPoint p = {n.xMin, n.xMax, n.yMin, n.yMax, n.zMin, n.zMax, n.door != 0, AirlockSeats(n.freeSeats)};
        if (!found) out = p;
        found = true;
        if (!preferOpen || p.doorOpen) {
            out = p;
            return true;
        }
    }
    return found;
}

// p (a global position) in the frame of v, relative to v's own position.
inline VECTOR3 AirlockLocalOf(VESSEL *v, const VECTOR3 &global) {
    VECTOR3 self, a, b;
    oapiGetGlobalPos(v->GetHandle(), &self);
    v->Global2Local(global, a);
    v->Global2Local(self, b);
    return _V(a.x - b.x, a.y - b.y, a.z - b.z);
}

// True when h is a vessel of the running simulation (a stale handle, from a
// deleted vessel or a shared block, is never handed to the host).
inline bool AirlockVesselExists(OBJHANDLE h) {
    if (!h) return false;
    unsigned long n = oapiGetVesselCount();
    for (unsigned long i = 0; i < n; ++i)
        if (oapiGetVesselByIndex((int)i) == h) return true;
    return false;
}
