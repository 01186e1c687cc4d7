// The inflation animation, the ejection of the two cargo covers, and the
// shelter shown up (its lights on, the door open).
#include <stdio.h>
#include <string.h>
#include "host/CxxRuntime.h"

#include "vessel/ShuttlePB.h"

namespace {

// The four components are shared by the animations of every shelter: built
// by the first one, never changed, never freed (the host keeps pointers to
// them), so they live in static storage without destructors.
unsigned int groupFront[1] = {1};
unsigned int groupBack[1] = {2};
unsigned int groupBody[1] = {0};
unsigned int groupTunnel[1] = {3};

alignas(MGROUP_TRANSLATE) unsigned char storeFront[sizeof(MGROUP_TRANSLATE)];
alignas(MGROUP_TRANSLATE) unsigned char storeBack[sizeof(MGROUP_TRANSLATE)];
alignas(MGROUP_SCALE) unsigned char storeBody[sizeof(MGROUP_SCALE)];
alignas(MGROUP_SCALE) unsigned char storeTunnel[sizeof(MGROUP_SCALE)];

MGROUP_TRANSFORM *inflateParts[4] = {0, 0, 0, 0};

const char *const COVER_LEFT_CLASS = "TARN\\Bin\\KOBA_CargoLeft";
const char *const COVER_RIGHT_CLASS = "TARN\\Bin\\KOBA_CargoRight";
// m: a cover pushed off at the first step is still this close while the
// shelter is folded (below -0.1, under 1.7 s later, at about 2.5 m/s); another
// shelter's covers, thrown where that one stands, lie farther away.
const double COVER_REACH = 10.0;

}  // namespace

void ShuttlePB::DefineInflateAnimation() {
    if (!inflateParts[0])
        inflateParts[0] = new (storeFront) MGROUP_TRANSLATE(KOBA_MESH_SHELTER, groupFront, 1, _V(0, 0, 0.831));
    if (!inflateParts[1])
        inflateParts[1] = new (storeBack) MGROUP_TRANSLATE(KOBA_MESH_SHELTER, groupBack, 1, _V(0, 0, -0.831));
    if (!inflateParts[2])
        inflateParts[2] =
            new (storeBody) MGROUP_SCALE(KOBA_MESH_SHELTER, groupBody, 1, _V(0, 0.644, 0), _V(1.5, 1.5, 2.6));
    if (!inflateParts[3])
        inflateParts[3] =
            new (storeTunnel) MGROUP_SCALE(KOBA_MESH_SHELTER, groupTunnel, 1, _V(0, 0, 0), _V(1, 1, 2.6));

    // The mesh as loaded is the unfolded shelter, animation state 1.
    inflateAnim = CreateAnimation(1.0);
    for (int i = 0; i < 4; ++i) AddAnimationComponent(inflateAnim, 0, 1, inflateParts[i], 0);
    SetAnimation(inflateAnim, 0);
    inflateLevel = -0.2;
}

void ShuttlePB::ReleaseCargoCovers() {
    if (cargoReleased == 1) return;

    // The first free name KOBA01, KOBA02, ...; after KOBA399 the search
    // gives up and that name is used anyway.
    char name[256];
    memset(name, 0, sizeof name);
    for (int n = 1; n <= 399; ++n) {
        snprintf(name, sizeof name, "KOBA%02i", n);
        if (!oapiGetObjectByName(name)) break;
    }

    // The covers leave in free flight from where the shelter is, even when
    // it stands on the ground.
    VESSELSTATUS2 status;
    memset(&status, 0, sizeof status);
    status.version = 2;
    GetStatusEx(&status);
    status.status = 0;

    OBJHANDLE left = oapiCreateVesselEx(name, COVER_LEFT_CLASS, &status);
    if (left) {
        // On the ground the push has to beat the shelter's weight too.
        VECTOR3 weight = {0, 0, 0};
        if (GroundContact()) GetWeightVector(weight);
        double force = 0.0;
        VESSEL *leftCover = oapiGetVesselInterface(left);
        if (leftCover) {
            force = leftCover->GetMass() * (50 - weight.y);
            leftCover->AddForce(_V(force, force / 10, force / 9), _V(0.02, 0, 0));
        }
        OBJHANDLE right = oapiCreateVesselEx(name, COVER_RIGHT_CLASS, &status);
        if (right) {
            VESSEL *rightCover = oapiGetVesselInterface(right);
            if (rightCover) rightCover->AddForce(_V(-force, force / 10, force / 9), _V(0.02, 0, 0));
        }
    }
    cargoReleased = 1;
}

bool ShuttlePB::CoversNearby() {
    // Its own covers are a pair: a left and a right one of the same name
    // (both carry the name they were thrown under), each within reach.
    VECTOR3 self;
    oapiGetGlobalPos(GetHandle(), &self);
    const int kMaxCovers = 8;
    const char *leftNames[kMaxCovers];
    int lefts = 0;
    const char *rightNames[kMaxCovers];
    int rights = 0;
    unsigned long n = oapiGetVesselCount();
    for (unsigned long i = 0; i < n; ++i) {
        OBJHANDLE h = oapiGetVesselByIndex((int)i);
        VESSEL *v = h ? oapiGetVesselInterface(h) : 0;
        const char *cls = v ? v->GetClassName() : 0;
        if (!cls) continue;
        const bool left = KOBA_STRICMP(cls, COVER_LEFT_CLASS) == 0;
        if (!left && KOBA_STRICMP(cls, COVER_RIGHT_CLASS) != 0) continue;
        VECTOR3 p;
        oapiGetGlobalPos(h, &p);
        double dx = p.x - self.x, dy = p.y - self.y, dz = p.z - self.z;
        if (!(dx * dx + dy * dy + dz * dz < COVER_REACH * COVER_REACH)) continue;
        const char *name = v->GetName();
        if (!name) continue;
        const char **mine = left ? leftNames : rightNames;
        const char **other = left ? rightNames : leftNames;
        const int others = left ? rights : lefts;
        for (int k = 0; k < others; ++k)
            if (strcmp(other[k], name) == 0) return true;
        int &count = left ? lefts : rights;
        if (count < kMaxCovers) mine[count++] = name;
    }
    return false;
}

void ShuttlePB::ShowDeployed() {
    beacons.SetBeaconActive(1, true);
    beacons.SetBeaconActive(2, true);
    beacons.SetBeaconActive(3, true);
    crewManager.SetDoorState(1);
    deployLightsDone = 1;
}
