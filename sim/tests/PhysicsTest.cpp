// The physics: resting on the surface, falling and touching down, gravity,
// the atmosphere and drag, frames, docked vessels moving as one.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/WorldState.h"
#include "sim/tests/Probe.h"

using probe::Probe;

namespace {

const double kE = 2.71828182845904523536;
const double kPi = 3.14159265358979323846;
const double kMoonR = 1737400.0, kMoonGM = 4.9048695e12;
const double kEarthR = 6371000.0, kEarthGM = 3.986004418e14;

OBJHANDLE Make(const std::string &name, const sim::CreateOptions &o = sim::CreateOptions()) {
    OBJHANDLE h = sim::CreateVessel(name, "Probe", o);
    EXPECT_NE(nullptr, h) << sim::LastError();
    return h;
}

TEST(SimPhysics, ALandedVesselRestsOnItsLowestTouchdownPoint) {
    probe::FreshWorld();
    sim::CreateOptions o;
    o.lng = 90;
    o.hdg = 90;
    OBJHANDLE h = Make("L", o);
    VESSEL *v = oapiGetVesselInterface(h);
    // The probe's touchdown points lie 1 m below its centre.
    EXPECT_NEAR(1.0, v->GetAltitude(), 1e-6);
    EXPECT_TRUE(v->GroundContact());
    VECTOR3 pos;
    v->GetGlobalPos(pos);
    // Longitude 90 deg, latitude 0: on the +z axis of the global frame.
    EXPECT_NEAR(0, pos.x, 1e-6);
    EXPECT_NEAR(0, pos.y, 1e-6);
    EXPECT_NEAR(kMoonR + 1, pos.z, 1e-6);
    // Vessel y is local up; heading 90 deg: the nose points east, which
    // there is -x.
    VECTOR3 up, nose;
    v->GlobalRot(_V(0, 1, 0), up);
    v->GlobalRot(_V(0, 0, 1), nose);
    EXPECT_NEAR(1, up.z, 1e-12);
    EXPECT_NEAR(-1, nose.x, 1e-12);
    sim::Step(10);
    VECTOR3 later;
    v->GetGlobalPos(later);
    EXPECT_EQ(pos.z, later.z);
    EXPECT_EQ(0, v->GetAirspeed());
}

TEST(SimPhysics, TheWeightOfALandedVesselPointsDownItsYAxis) {
    probe::FreshWorld();
    probe::g_onClassCaps = [](Probe *p) { p->CreatePropellantResource(200); };
    struct Case {
        double lng, lat, hdg;
    } cases[] = {{0, 0, 0}, {45, 30, 120}, {-100, -60, 270}};
    int n = 0;
    for (const Case &c : cases) {
        sim::CreateOptions o;
        o.lng = c.lng;
        o.lat = c.lat;
        o.hdg = c.hdg;
        OBJHANDLE h = Make("W" + std::to_string(n++), o);
        VECTOR3 G;
        ASSERT_TRUE(oapiGetVesselInterface(h)->GetWeightVector(G));
        // 1200 kg on the surface: m GM / R^2 (the centre's 1 m does not count).
        double r = kMoonR;
        EXPECT_NEAR(0, G.x, 1e-6);
        EXPECT_NEAR(-1200 * kMoonGM / (r * r), G.y, 1e-6);
        EXPECT_NEAR(0, G.z, 1e-6);
    }
    // In flight, gravity at the vessel's distance: 1200 kg at 100 km.
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 100000;
    VECTOR3 G;
    ASSERT_TRUE(oapiGetVesselInterface(Make("Up", o))->GetWeightVector(G));
    double r = kMoonR + 100000;
    EXPECT_NEAR(-1200 * kMoonGM / (r * r), G.y, 1e-6);
}

TEST(SimPhysics, AFallingVesselTouchesDownInTheStepItsLowestPointReachesTheGround) {
    probe::FreshWorld("Moon", 0.5);
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 3;  // the touchdown points 2 m above the ground
    OBJHANDLE h = Make("F", o);
    VESSEL *v = oapiGetVesselInterface(h);
    EXPECT_FALSE(v->GroundContact());
    // Semi-implicit Euler with g = 1.6249 m/s^2 and dt = 0.5 s: the fall is
    // g dt^2 (1 + 2 + ... + k) = 0.406 m, 1.219 m, 2.437 m after 1, 2, 3 steps.
    bool contact[3];
    for (int i = 0; i < 3; ++i) {
        sim::Step();
        contact[i] = v->GroundContact();
    }
    EXPECT_FALSE(contact[0]);
    EXPECT_FALSE(contact[1]);
    EXPECT_TRUE(contact[2]);
    EXPECT_TRUE(sim::Record(h)->landed);
    EXPECT_NEAR(1.0, v->GetAltitude(), 1e-6);  // resting, centre 1 m up
    VECTOR3 vel;
    v->GetGlobalVel(vel);
    EXPECT_EQ(0, vel.x);
    EXPECT_EQ(0, vel.y);
    EXPECT_EQ(0, vel.z);
    VECTOR3 hv;
    v->GetHorizonAirspeedVector(hv);
    EXPECT_EQ(0, hv.y);
}

TEST(SimPhysics, TheAtmosphereFallsOffExponentially) {
    probe::FreshWorld("Earth");
    struct Case {
        double altitude, pressure;
    } cases[] = {
        {7000, 101325 / kE},          // one scale height
        {14000, 101325 / (kE * kE)},
        {35000, 101325 * exp(-5.0)},
        {1000000, 0},                   // practically none
    };
    int n = 0;
    for (const Case &c : cases) {
        sim::CreateOptions o;
        o.landed = false;
        o.altitude = c.altitude;
        OBJHANDLE h = Make("A" + std::to_string(n++), o);
        VESSEL *v = oapiGetVesselInterface(h);
        EXPECT_NEAR(c.pressure, v->GetAtmPressure(), 1e-6 * 101325) << c.altitude;
        EXPECT_NEAR(c.altitude, v->GetAltitude(), 1e-6);
        // density = p / (287 * 250)
        EXPECT_NEAR(c.pressure / 71750, sim::Record(h)->density, 1e-9) << c.altitude;
    }
    // The Moon has none.
    probe::FreshWorld("Moon");
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 10;
    EXPECT_EQ(0, oapiGetVesselInterface(Make("M", o))->GetAtmPressure());
}

TEST(SimPhysics, DragSlowsAFastVesselInTheAir) {
    probe::FreshWorld("Earth", 0.01);
    probe::g_onClassCaps = [](Probe *p) {
        p->SetCW(1, 1, 1, 1);
        p->SetCrossSections(_V(2, 2, 2));
    };
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 7000;
    o.velocity = _V(0, 0, 100);  // at longitude 0, +z is east
    OBJHANDLE h = Make("D", o);
    VESSEL *v = oapiGetVesselInterface(h);
    VECTOR3 hv;
    v->GetHorizonAirspeedVector(hv);
    EXPECT_NEAR(100, hv.x, 1e-9);
    EXPECT_NEAR(100, v->GetAirspeed(), 1e-9);
    sim::Step();
    // rho = 101325 e^-1 / 71750 = 0.51953 kg/m^3; F = 0.5 rho v^2 Cd A =
    // 0.5 * 0.51953 * 100^2 * 1 * 2 = 5195.3 N on 1000 kg: 5.1953 m/s^2 for 0.01 s.
    double rho = 101325 * exp(-1.0) / 71750;
    double dv = 0.5 * rho * 100 * 100 * 2 / 1000 * 0.01;
    v->GetHorizonAirspeedVector(hv);
    EXPECT_NEAR(100 - dv, hv.x, 1e-6);
    // Gravity pulls down, g = GM / r^2 at 7000 m; moving 1 m east turns the
    // local vertical by 1 m / r, which adds v^2 dt / r to the vertical speed.
    double r = kEarthR + 7000;
    EXPECT_NEAR(-kEarthGM / (r * r) * 0.01 + 100 * 100 * 0.01 / r, hv.y, 1e-7);
    EXPECT_NEAR(0, hv.z, 1e-9);
}

TEST(SimPhysics, AnAddedForceActsInTheNextStepOnly) {
    probe::FreshWorld("Moon", 0.1);
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 100000;
    OBJHANDLE h = Make("P", o);
    Probe *p = sim::As<Probe>(h);
    int step = 0;
    p->onPostStep = [&](Probe *self) {
        if (step++ == 0) self->AddForce(_V(0, 0, 500), _V(0, 0, 0));  // 0.5 m/s^2 on 1000 kg
    };
    VECTOR3 vel;
    sim::Step();  // the force is added at the end of this step
    p->GetGlobalVel(vel);
    // Upright over longitude 0: the nose (+z) points north, the global +y.
    double g0 = vel.x;
    EXPECT_NEAR(0, vel.y, 1e-12);
    sim::Step();
    p->GetGlobalVel(vel);
    EXPECT_NEAR(0.05, vel.y, 1e-12);
    sim::Step();
    p->GetGlobalVel(vel);
    // No more push; only gravity's share along y now that the vessel is
    // 0.005 m north: GM / r^3 * 0.005 m * 0.1 s = 4e-10 m/s.
    EXPECT_NEAR(0.05, vel.y, 1e-9);
    EXPECT_NE(0.05, vel.y);
    EXPECT_LT(vel.x, g0);  // still falling
}

TEST(SimPhysics, FramesRoundTrip) {
    probe::FreshWorld();
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 5000;
    OBJHANDLE h = Make("R", o);
    VESSEL *v = oapiGetVesselInterface(h);
    MATRIX3 R = sim::EulerToMatrix(_V(0.3, -0.7, 1.1));
    v->SetRotationMatrix(R);
    VECTOR3 local = _V(1, 2, 3), global, back, rel;
    v->Local2Global(local, global);
    v->Global2Local(global, back);
    v->Local2Rel(local, rel);
    EXPECT_NEAR(1, back.x, 1e-6);
    EXPECT_NEAR(2, back.y, 1e-6);
    EXPECT_NEAR(3, back.z, 1e-6);
    EXPECT_EQ(global.x, rel.x);
    VECTOR3 e = sim::MatrixToEuler(R);
    EXPECT_NEAR(0.3, e.x, 1e-12);
    EXPECT_NEAR(-0.7, e.y, 1e-12);
    EXPECT_NEAR(1.1, e.z, 1e-12);
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    v->GetStatusEx(&vs);
    EXPECT_EQ(0, vs.status);
    EXPECT_NEAR(1.1, vs.arot.z, 1e-12);
    // Another version of the record is left alone.
    VESSELSTATUS2 other;
    memset(&other, 0, sizeof other);
    other.version = 1;
    v->GetStatusEx(&other);
    EXPECT_EQ(0, other.rpos.x);
}

TEST(SimPhysics, DefSetStateMovesAVessel) {
    probe::FreshWorld();
    OBJHANDLE h = Make("M");
    VESSEL *v = oapiGetVesselInterface(h);
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    v->GetStatusEx(&vs);
    EXPECT_EQ(1, vs.status);
    vs.surf_lat = 0.1;
    vs.surf_hdg = 1.0;
    v->DefSetStateEx(&vs);
    EXPECT_NEAR(0.1, sim::Record(h)->lat, 1e-15);
    EXPECT_NEAR(1.0, sim::Record(h)->hdg, 1e-15);
    EXPECT_TRUE(v->GroundContact());
    vs.status = 0;
    vs.rpos = _V(kMoonR + 500, 0, 0);
    vs.rvel = _V(0, 10, 0);
    v->DefSetStateEx(&vs);
    EXPECT_NEAR(500, v->GetAltitude(), 1e-6);
    EXPECT_NEAR(10, v->GetAirspeed(), 1e-12);
    EXPECT_FALSE(v->GroundContact());
}

TEST(SimPhysics, DockedVesselsMoveAsOne) {
    probe::FreshWorld("Moon", 0.1);
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 10000;
    OBJHANDLE a = Make("Lead", o);
    o.lng = 0.0001;  // about 3 m away
    OBJHANDLE b = Make("Mate", o);
    VESSEL *va = oapiGetVesselInterface(a), *vb = oapiGetVesselInterface(b);
    VECTOR3 pa, pb, before, after;
    va->GetGlobalPos(pa);
    vb->GetGlobalPos(pb);
    va->Global2Local(pb, before);
    VECTOR3 globalBefore = sim::Sub(pb, pa);
    ASSERT_EQ(0, sim::DockVessels(a, b));
    va->SetAngularVel(_V(0, 0.1, 0));  // the lead turns; the mate swings round with it
    sim::Step(5);
    va->GetGlobalPos(pa);
    vb->GetGlobalPos(pb);
    va->Global2Local(pb, after);
    // The same place in the lead's frame ...
    EXPECT_NEAR(before.x, after.x, 1e-6);
    EXPECT_NEAR(before.y, after.y, 1e-6);
    EXPECT_NEAR(before.z, after.z, 1e-6);
    // ... but the lead turned by 0.1 rad/s * 0.5 s = 0.05 rad, and so did the offset.
    VECTOR3 globalAfter = sim::Sub(pb, pa);
    double c = sim::Dot(globalBefore, globalAfter) / (sim::Length(globalBefore) * sim::Length(globalAfter));
    EXPECT_NEAR(0.05, acos(c), 1e-6);
    VECTOR3 vela, velb;
    va->GetGlobalVel(vela);
    vb->GetGlobalVel(velb);
    EXPECT_EQ(vela.x, velb.x);
    EXPECT_EQ(vela.y, velb.y);
    // Undocked, each flies on its own again.
    ASSERT_TRUE(sim::UndockVessel(a));
    va->SetAngularVel(_V(0, 0, 0));
    sim::Step();
    VECTOR3 later;
    vb->GetGlobalPos(later);
    EXPECT_NE(pb.x, later.x);  // still falling, by itself
}

TEST(SimPhysics, AFlyingVesselDockedToALandedOneRestsWithIt) {
    probe::FreshWorld();
    OBJHANDLE ground = Make("KOBA1");
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 6;
    OBJHANDLE ship = Make("Rescue1", o);
    ASSERT_EQ(0, sim::DockVessels(ship, ground));
    sim::Step(20);
    EXPECT_TRUE(sim::Record(ground)->landed);
    EXPECT_TRUE(sim::Record(ship)->landed);
    EXPECT_NEAR(6, oapiGetVesselInterface(ship)->GetAltitude(), 1e-6);
    EXPECT_NEAR(1, oapiGetVesselInterface(ground)->GetAltitude(), 1e-6);
}

TEST(SimPhysics, OverridesReplaceWhatTheVesselReads) {
    probe::FreshWorld();
    OBJHANDLE h = Make("O");
    VESSEL *v = oapiGetVesselInterface(h);
    sim::SetAtmosphereOverride(h, 5000, 250);
    sim::SetGroundContactOverride(h, 0);
    sim::SetHorizonAirspeedOverride(h, _V(1, -30, 2));
    sim::Step();
    EXPECT_EQ(5000, v->GetAtmPressure());
    EXPECT_EQ(250, v->GetAirspeed());
    EXPECT_FALSE(v->GroundContact());
    VECTOR3 hv;
    v->GetHorizonAirspeedVector(hv);
    EXPECT_EQ(-30, hv.y);
    sim::ClearAtmosphereOverride(h);
    sim::SetGroundContactOverride(h, -1);
    sim::ClearHorizonAirspeedOverride(h);
    EXPECT_EQ(0, v->GetAtmPressure());
    EXPECT_EQ(0, v->GetAirspeed());
    EXPECT_TRUE(v->GroundContact());
    v->GetHorizonAirspeedVector(hv);
    EXPECT_EQ(0, hv.y);
}

TEST(SimPhysics, VesselsCreatedNearAnotherTakeItsFrame) {
    probe::FreshWorld();
    sim::CreateOptions o;
    o.lng = 90;
    o.hdg = 90;  // at longitude 90 the nose points east, global -x
    OBJHANDLE ground = Make("Ground", o);
    // 10 m ahead of a landed vessel: landed there, heading kept.
    OBJHANDLE near = sim::CreateVesselNear("Near", "Probe", ground, _V(0, 0, 10));
    ASSERT_NE(nullptr, near) << sim::LastError();
    const HostVesselData *r = sim::Record(near);
    EXPECT_TRUE(r->landed);
    EXPECT_NEAR(90 * kPi / 180, r->hdg, 1e-12);
    VECTOR3 pg, pn;
    oapiGetGlobalPos(ground, &pg);
    oapiGetGlobalPos(near, &pn);
    EXPECT_NEAR(-10, pn.x - pg.x, 1e-3);  // the surface curves away by 10^2 / 2R: 3e-5 m
    EXPECT_NEAR(1, oapiGetVesselInterface(near)->GetAltitude(), 1e-6);

    // Near a flying vessel: at the offset in its frame, moving as it does.
    sim::CreateOptions f;
    f.landed = false;
    f.altitude = 2000;
    f.velocity = _V(3, 4, 5);
    OBJHANDLE ship = Make("Ship", f);
    sim::Record(ship)->rot = sim::EulerToMatrix(_V(0.2, 0.4, -0.6));
    OBJHANDLE twin = sim::CreateVesselNear("Twin", "Probe", ship, _V(1, 2, 3));
    ASSERT_NE(nullptr, twin);
    VECTOR3 expect, got, vel;
    oapiGetVesselInterface(ship)->Local2Global(_V(1, 2, 3), expect);
    oapiGetGlobalPos(twin, &got);
    EXPECT_NEAR(expect.x, got.x, 1e-6);
    EXPECT_NEAR(expect.y, got.y, 1e-6);
    EXPECT_NEAR(expect.z, got.z, 1e-6);
    oapiGetGlobalVel(twin, &vel);
    EXPECT_EQ(5, vel.z);
    EXPECT_NEAR(0.4, sim::MatrixToEuler(sim::Record(twin)->rot).y, 1e-12);
    EXPECT_EQ(nullptr, sim::CreateVesselNear("None", "Probe", nullptr, _V(0, 0, 0)));
}

TEST(SimPhysics, CreationStatusRecordsPlaceTheVessel) {
    probe::FreshWorld();
    // Version 2, landed: by longitude, latitude and heading.
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    vs.status = 1;
    vs.surf_lng = 0.5;
    vs.surf_lat = -0.25;
    vs.surf_hdg = 2;
    OBJHANDLE a = oapiCreateVesselEx("A", "Probe", &vs);
    ASSERT_NE(nullptr, a);
    EXPECT_TRUE(sim::Record(a)->landed);
    EXPECT_EQ(0.5, sim::Record(a)->lng);
    EXPECT_EQ(-0.25, sim::Record(a)->lat);
    EXPECT_EQ(2, sim::Record(a)->hdg);
    // Version 1, landed: at the point below rpos.
    VESSELSTATUS v1;
    memset(&v1, 0, sizeof v1);
    v1.status = 1;
    v1.rpos = _V(0, kMoonR + 50, 0);  // above the north pole
    OBJHANDLE b = oapiCreateVessel("B", "Probe", v1);
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(sim::Record(b)->landed);
    EXPECT_NEAR(kPi / 2, sim::Record(b)->lat, 1e-12);
    EXPECT_NEAR(1, oapiGetVesselInterface(b)->GetAltitude(), 1e-6);
    // Free flight: as given.
    v1.status = 0;
    v1.rvel = _V(7, 0, 0);
    OBJHANDLE c = oapiCreateVessel("C", "Probe", v1);
    EXPECT_NEAR(50, oapiGetVesselInterface(c)->GetAltitude(), 1e-6);
    EXPECT_EQ(7, oapiGetVesselInterface(c)->GetAirspeed());
    VESSELSTATUS back;
    oapiGetVesselInterface(c)->GetStatus(back);
    EXPECT_EQ(0, back.status);
    EXPECT_EQ(7, back.rvel.x);
    EXPECT_EQ(sim::BodyHandle(), back.rbody);
}

}  // namespace
