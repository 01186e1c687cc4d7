// The physics of the stand-in: one non-rotating reference body at the global
// origin, vessels at rest on its surface or falling freely under gravity and
// drag, docked vessels carried by their mates. See README.md for the model.
#include <cmath>
#include <cstring>

#include "sim/WorldState.h"

namespace sim {

namespace {
// Moves the vessels one time step around a single body at the origin. MoveWorld integrates the
// free vessels with MoveFree, which hands a vessel that reaches the surface to LandHere and
// PlaceLanded, and then sets the followers from the vessels they follow. Position, velocity and
// rotation are the primary state in the vessel record; altitude, pressure, density and airspeed
// are computed from them by UpdateDerived, which must run after a change to them. A rotation
// matrix takes vessel coordinates to global ones.
const double kPi = 3.14159265358979323846;

// A body name other than "Earth" gets the Moon's name, radius and gravity, and no atmosphere.
bool IsEarth() { return W().options.body == "Earth"; }

// Unit vectors at a surface point: up, north, east.
void HorizonFrame(double lng, double lat, VECTOR3 *up, VECTOR3 *north, VECTOR3 *east) {
    // The y axis runs through the poles. At longitude 0 and latitude 0, up is (1, 0, 0), north is
    // (0, 1, 0) and east is (0, 0, 1).
    double cl = cos(lat), sl = sin(lat), cg = cos(lng), sg = sin(lng);
    *up = _V(cl * cg, sl, cl * sg);
    *north = _V(-sl * cg, cl, -sl * sg);
    *east = _V(-sg, 0, cg);
}

// Rotation by the angle |w| about the axis w (Rodrigues).
MATRIX3 AxisAngle(const VECTOR3 &w) {
    double a = Length(w);
    MATRIX3 R = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Without rotation there is no axis, and the division by the angle below would fail.
    if (a == 0) return R;
    VECTOR3 k = Scale(w, 1 / a);
    double c = cos(a), s = sin(a), t = 1 - c;
    R.m11 = c + k.x * k.x * t;
    R.m12 = k.x * k.y * t - k.z * s;
    R.m13 = k.x * k.z * t + k.y * s;
    R.m21 = k.y * k.x * t + k.z * s;
    R.m22 = c + k.y * k.y * t;
    R.m23 = k.y * k.z * t - k.x * s;
    R.m31 = k.z * k.x * t - k.y * s;
    R.m32 = k.z * k.y * t + k.x * s;
    R.m33 = c + k.z * k.z * t;
    return R;
}

VECTOR3 Gravity(const VECTOR3 &pos) {
    double r = Length(pos);
    if (r == 0) return _V(0, 0, 0);
    // The position already carries one factor r, so dividing by its cube leaves GM / r^2 towards
    // the origin: about 9.82 m/s^2 at the Earth's radius.
    return Scale(pos, -BodyGM() / (r * r * r));
}
}  // namespace

VECTOR3 Add(const VECTOR3 &a, const VECTOR3 &b) { return _V(a.x + b.x, a.y + b.y, a.z + b.z); }
VECTOR3 Scale(const VECTOR3 &a, double s) { return _V(a.x * s, a.y * s, a.z * s); }
double Dot(const VECTOR3 &a, const VECTOR3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
VECTOR3 Cross(const VECTOR3 &a, const VECTOR3 &b) {
    return _V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Length(const VECTOR3 &a) { return sqrt(Dot(a, a)); }
VECTOR3 MulM(const MATRIX3 &R, const VECTOR3 &v) {
    return _V(R.m11 * v.x + R.m12 * v.y + R.m13 * v.z, R.m21 * v.x + R.m22 * v.y + R.m23 * v.z,
              R.m31 * v.x + R.m32 * v.y + R.m33 * v.z);
}
MATRIX3 MulMM(const MATRIX3 &A, const MATRIX3 &B) {
    MATRIX3 C;
    C.m11 = A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31;
    C.m12 = A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32;
    C.m13 = A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33;
    C.m21 = A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31;
    C.m22 = A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32;
    C.m23 = A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33;
    C.m31 = A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31;
    C.m32 = A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32;
    C.m33 = A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33;
    return C;
}
MATRIX3 Transpose(const MATRIX3 &A) {
    MATRIX3 T = {A.m11, A.m21, A.m31, A.m12, A.m22, A.m32, A.m13, A.m23, A.m33};
    return T;
}

OBJHANDLE BodyHandle() { return U32ToHandle(0x8001); }
const char *BodyName() { return IsEarth() ? "Earth" : "Moon"; }
double BodyRadius() { return IsEarth() ? 6371000.0 : 1737400.0; }
double BodyGM() { return IsEarth() ? 3.986004418e14 : 4.9048695e12; }

double AtmPressureAt(double altitude) {
    if (!IsEarth()) return 0;
    // Pressure falls by a factor e every 7000 m, from 101325 Pa at altitude 0 to about 37275 Pa at
    // 7000 m.
    return 101325.0 * exp(-altitude / 7000.0);
}
double AtmDensityAt(double altitude) { return AtmPressureAt(altitude) / (287.0 * 250.0); }

MATRIX3 EulerToMatrix(const VECTOR3 &a) {
    double ca = cos(a.x), sa = sin(a.x), cb = cos(a.y), sb = sin(a.y), cc = cos(a.z), sc = sin(a.z);
    MATRIX3 Rx = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
    MATRIX3 Ry = {cb, 0, sb, 0, 1, 0, -sb, 0, cb};
    MATRIX3 Rz = {cc, -sc, 0, sc, cc, 0, 0, 0, 1};
    // Applied to a vector, this turns it about z first, then y, then x. The order puts sin(a.y)
    // alone into m13, which is where MatrixToEuler reads it back.
    return MulMM(Rx, MulMM(Ry, Rz));
}

VECTOR3 MatrixToEuler(const MATRIX3 &R) {
    double sb = R.m13;
    // Rounding can push the element slightly past 1, for which asin gives NaN.
    if (sb > 1) sb = 1;
    if (sb < -1) sb = -1;
    double b = asin(sb);
    if (fabs(sb) > 0.9999999999) {
        // Gimbal lock: the first and third angles turn about the same axis.
        return _V(atan2(R.m32, R.m22), b, 0);
    }
    return _V(atan2(-R.m23, R.m33), b, atan2(-R.m12, R.m11));
}

double TotalMass(const HostVesselData *v) {
    double m = v->emptyMass;
    for (const PropellantRecord &p : v->propellants) m += p.mass;
    return m;
}

double RestHeight(const HostVesselData *v) {
    // The result is a height relative to the vessel's centre, normally negative: a size of 10
    // gives -5, and PlaceLanded, which subtracts it, puts the centre 5 m above the surface.
    if (!v->touchdownSet) return -0.5 * v->size;
    double h = v->touchdown[0].y;
    for (int i = 1; i < 3; ++i)
        if (v->touchdown[i].y < h) h = v->touchdown[i].y;
    return h;
}

void SurfaceCoordinates(const VECTOR3 &pos, double *lng, double *lat) {
    double r = Length(pos);
    if (r == 0) {
        *lng = 0;
        *lat = 0;
        return;
    }
    double s = pos.y / r;
    if (s > 1) s = 1;
    if (s < -1) s = -1;
    *lat = asin(s);
    *lng = atan2(pos.z, pos.x);
}

void PlaceLanded(HostVesselData *v, double lng, double lat, double hdg) {
    VECTOR3 up, north, east;
    HorizonFrame(lng, lat, &up, &north, &east);
    // Vessel frame: y up, z forward along the heading (from north towards
    // east), x = y cross z.
    VECTOR3 fwd = Add(Scale(north, cos(hdg)), Scale(east, sin(hdg)));
    VECTOR3 right = Cross(up, fwd);
    // The columns are the vessel's x, y and z axes in global coordinates; LandHere takes the nose
    // direction from the third column for the same reason.
    MATRIX3 R = {right.x, up.x, fwd.x, right.y, up.y, fwd.y, right.z, up.z, fwd.z};
    v->landed = true;
    v->lng = lng;
    v->lat = lat;
    v->hdg = hdg;
    v->rot = R;
    v->pos = Scale(up, BodyRadius() - RestHeight(v));
    v->vel = _V(0, 0, 0);
    v->vrot = _V(0, 0, 0);
    v->groundContact = true;
    UpdateDerived(v);
}

// Keeps the place and the heading of the moving vessel but drops pitch and bank, since PlaceLanded
// sets it upright.
void LandHere(HostVesselData *v) {
    double lng, lat;
    SurfaceCoordinates(v->pos, &lng, &lat);
    VECTOR3 up, north, east;
    HorizonFrame(lng, lat, &up, &north, &east);
    VECTOR3 z = _V(v->rot.m13, v->rot.m23, v->rot.m33);
    double n = Dot(z, north), e = Dot(z, east);
    if (fabs(n) < 1e-9 && fabs(e) < 1e-9) {
        // Nose straight up or down: the heading comes from the belly instead.
        VECTOR3 y = _V(v->rot.m12, v->rot.m22, v->rot.m32);
        n = -Dot(y, north);
        e = -Dot(y, east);
    }
    double hdg = (fabs(n) < 1e-12 && fabs(e) < 1e-12) ? 0 : atan2(e, n);
    // atan2 gives -pi to pi, and the heading is kept from 0 up: a nose to the west gives -pi/2,
    // stored as 3/2 pi.
    if (hdg < 0) hdg += 2 * kPi;
    PlaceLanded(v, lng, lat, hdg);
}

void UpdateDerived(HostVesselData *v) {
    double r = Length(v->pos);
    v->altitude = r - BodyRadius();
    v->pressure = AtmPressureAt(v->altitude);
    v->density = AtmDensityAt(v->altitude);
    // A landed vessel has no speed relative to the body, which does not rotate, so both airspeeds
    // are zero.
    if (v->landed) {
        v->airspeed = 0;
        v->horizonAirspeed = _V(0, 0, 0);
        return;
    }
    v->airspeed = Length(v->vel);
    double lng, lat;
    SurfaceCoordinates(v->pos, &lng, &lat);
    VECTOR3 up, north, east;
    HorizonFrame(lng, lat, &up, &north, &east);
    // The components are east, up and north, in that order.
    v->horizonAirspeed = _V(Dot(v->vel, east), Dot(v->vel, up), Dot(v->vel, north));
}

namespace {

// The lowest of the touchdown points (or of the point half the size below the
// centre) above the surface, m.
double LowestPointHeight(const HostVesselData *v) {
    VECTOR3 pts[3];
    int n = 3;
    if (v->touchdownSet) {
        for (int i = 0; i < 3; ++i) pts[i] = v->touchdown[i];
    } else {
        pts[0] = _V(0, -0.5 * v->size, 0);
        n = 1;
    }
    double lowest = 0;
    for (int i = 0; i < n; ++i) {
        double h = Length(Add(MulM(v->rot, pts[i]), v->pos)) - BodyRadius();
        // The first point is taken whatever its height; otherwise the starting 0 would hide that
        // all points are above the surface.
        if (i == 0 || h < lowest) lowest = h;
    }
    return lowest;
}

// Uses the density left by the last UpdateDerived, so drag belongs to the position at the start of
// the step. A vessel without positive mass feels gravity alone, which avoids dividing by the mass.
void MoveFree(HostVesselData *v, double dt) {
    double m = TotalMass(v);
    VECTOR3 acc = Gravity(v->pos);
    if (m > 0) {
        double speed = Length(v->vel);
        if (speed > 0 && v->density > 0) {
            double cd = (v->cw[0] + v->cw[1] + v->cw[2] + v->cw[3]) / 4;
            double area = (v->crossSections.x + v->crossSections.y + v->crossSections.z) / 3;
            // 0.5 rho v^2 Cd A against the motion.
            acc = Add(acc, Scale(v->vel, -0.5 * v->density * speed * cd * area / m));
        }
        // Applied forces are given in vessel axes and must be turned into global ones before they
        // are added.
        for (const ForceRecord &f : v->forcesApplied) acc = Add(acc, Scale(MulM(v->rot, f.force), 1 / m));
    }
    v->vel = Add(v->vel, Scale(acc, dt));
    // The position moves with the velocity just updated, not the former one; swapping these two
    // lines would change every trajectory.
    v->pos = Add(v->pos, Scale(v->vel, dt));
    // Multiplied on the right, the turn is about the vessel's own axes.
    v->rot = MulMM(v->rot, AxisAngle(Scale(v->vrot, dt)));
    if (LowestPointHeight(v) <= 0) {
        LandHere(v);  // comes to rest; ground contact in this step
        return;
    }
    v->groundContact = false;
    UpdateDerived(v);
}

void PlaceFollower(HostVesselData *v, int depth) {
    HostVesselData *p = RecordOf(U32ToHandle(v->followOf));
    // The depth limit ends the recursion when vessels follow each other in a circle. Clearing
    // followOf cuts the link, and the vessel moves on its own from the next step.
    if (!p || depth > 64) {
        v->followOf = 0;
        return;
    }
    // In a chain the vessel being followed is placed first, or this one would be set from a
    // position of the previous step.
    if (p->followOf) PlaceFollower(p, depth + 1);
    v->pos = Add(p->pos, MulM(p->rot, v->followPos));
    v->rot = MulMM(p->rot, v->followRot);
    v->vel = p->vel;
    v->vrot = p->vrot;
    // Coordinates are taken once, when the follower first becomes landed through its mate.
    if (p->landed && !v->landed) {
        v->landed = true;
        SurfaceCoordinates(v->pos, &v->lng, &v->lat);
    }
    v->landed = v->landed || p->landed;
    if (v->landed) v->vel = _V(0, 0, 0);
    v->groundContact = v->landed;
    UpdateDerived(v);
}

}  // namespace

void MoveWorld(double dt) {
    for (HostVesselData *v : W().vessels) {
        if (v->followOf || v->frozen) continue;
        if (v->landed) {
            v->groundContact = true;
            continue;
        }
        MoveFree(v, dt);
    }
    // Runs after the loop, so that followers take this step's positions whatever their order in
    // the list.
    PlaceFollowers();
}

void PlaceFollowers() {
    if (!W().anyFollower) return;
    for (HostVesselData *v : W().vessels)
        if (v->followOf) PlaceFollower(v, 0);
}

}  // namespace sim
