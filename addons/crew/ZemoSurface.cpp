// Walkers stand on the ground: they are landed vessels, placed by surface
// coordinates (longitude, latitude, heading), so the host sets their height.
// The reference body's frame has its x and z axes in the equator plane and y
// towards the north pole.
#include <cmath>
#include <cstring>

#include "addons/crew/ZemoWalker.h"

namespace {

void SurfacePoint(VESSEL *ref, const VECTOR3 &local, VESSELSTATUS2 &vs) {
    VECTOR3 p;
    ref->Local2Rel(local, p);
    double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    vs.status = 1;
    vs.surf_lng = std::atan2(p.z, p.x);
    vs.surf_lat = r > 0 ? std::asin(p.y / r) : 0;
    vs.rpos = p;
    std::memset(&vs.rvel, 0, sizeof vs.rvel);
    std::memset(&vs.vrot, 0, sizeof vs.vrot);
}

}  // namespace

void ZemoPlaceOnSurface(VESSEL *walker, VESSEL *ref, const VECTOR3 &local) {
    VESSELSTATUS2 vs;
    std::memset(&vs, 0, sizeof vs);
    vs.version = 2;
    walker->GetStatusEx(&vs);
    SurfacePoint(ref, local, vs);
    walker->DefSetStateEx(&vs);
}

OBJHANDLE ZemoCreateOnSurface(const char *name, VESSEL *ref, const VECTOR3 &local) {
    VESSELSTATUS2 vs;
    std::memset(&vs, 0, sizeof vs);
    vs.version = 2;
    ref->GetStatusEx(&vs);  // the reference body, and its heading when it is landed
    double hdg = vs.status == 1 ? vs.surf_hdg : 0;
    SurfacePoint(ref, local, vs);
    vs.surf_hdg = hdg;
    vs.base = nullptr;
    vs.port = 0;
    vs.flag = 0;
    return oapiCreateVesselEx(name, ZEMO_CLASS_NAME, &vs);
}
