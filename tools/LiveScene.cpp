/*
 * Turns vessel records into the JSON the scene is drawn from. SceneFrame describes the centre
 * vessel itself, and SceneVessel describes one vessel relative to that centre. Both take global
 * vectors into the centre's frame with Into and round the results on the way out, so the
 * arithmetic runs at full precision. Nothing is kept between calls; apart from the arguments, only
 * the body name and the list of vessel records are read from the simulator.
 */
#include "tools/LiveScene.h"

#include <cmath>

#include "sim/Cp1252.h"

using nlohmann::json;

namespace {

// R^T v: a global direction in the frame whose rotation is R.
VECTOR3 Into(const MATRIX3 &R, const VECTOR3 &v) {
    return {R.m11 * v.x + R.m21 * v.y + R.m31 * v.z, R.m12 * v.x + R.m22 * v.y + R.m32 * v.z,
            R.m13 * v.x + R.m23 * v.y + R.m33 * v.z};
}

// A millimetre is finer than any screen shows: short numbers keep the
// stream small.
double Mm(double v) { return std::round(v * 1000) / 1000; }
// For directions, rotations and scales, where an error grows with distance: 0.70710678 becomes
// 0.707107, while Mm would give 0.707 and put a point 1 km away off by about 0.1 m.
double Fine(double v) { return std::round(v * 1e6) / 1e6; }

json Vec(const VECTOR3 &v, double (*round)(double) = Mm) { return json::array({round(v.x), round(v.y), round(v.z)}); }

}  // namespace

json SceneFrame(const HostVesselData &centre) {
    const double r = std::sqrt(centre.pos.x * centre.pos.x + centre.pos.y * centre.pos.y + centre.pos.z * centre.pos.z);
    VECTOR3 up = {0, 1, 0};
    // At a zero position there is no direction to normalise, so up stays the y axis instead of
    // dividing by zero.
    if (r > 0) up = Into(centre.rot, {centre.pos.x / r, centre.pos.y / r, centre.pos.z / r});
    return {{"centre", centre.serial}, {"name", Cp1252ToUtf8(centre.name)}, {"body", sim::BodyName()},
            {"altitude", Mm(centre.altitude)}, {"up", Vec(up, Fine)},
            {"camera", {{"offset", Vec(centre.cameraOffset)}, {"direction", Vec(centre.cameraDirection, Fine)}}}};
}

json SceneVessel(const HostVesselData &v, const HostVesselData &centre, const std::string &classMesh) {
    const VECTOR3 d = {v.pos.x - centre.pos.x, v.pos.y - centre.pos.y, v.pos.z - centre.pos.z};
    // Rc^T Rv, row by row.
    const MATRIX3 &a = centre.rot, &b = v.rot;
    // Each c is a column of the product: the centre's inverse rotation applied to one column of
    // the vessel's.
    const VECTOR3 c1 = Into(a, {b.m11, b.m21, b.m31}), c2 = Into(a, {b.m12, b.m22, b.m32}),
                  c3 = Into(a, {b.m13, b.m23, b.m33});
    // Taking x from all three columns first gives row 1; listing c1 whole would send the
    // transpose, which is the inverse rotation.
    json r = json::array({Fine(c1.x), Fine(c2.x), Fine(c3.x), Fine(c1.y), Fine(c2.y), Fine(c3.y), Fine(c1.z),
                          Fine(c2.z), Fine(c3.z)});
    json meshes = json::array();
    for (const sim::MeshRecord &m : v.meshes)
        if (m.used) meshes.push_back({{"name", Cp1252ToUtf8(m.name)}, {"visible", m.visibility != 0}});
    // A used mesh that is hidden still counts here, so a vessel that hid its own meshes does not
    // get the class mesh drawn instead.
    if (meshes.empty() && !classMesh.empty()) meshes.push_back({{"name", classMesh}, {"visible", true}});
    // Each animation as the vessel defined it, so that the page moves the
    // mesh groups as the simulator would: the state now, the state the mesh
    // file shows, and what each component does over its part of the range.
    json anim = json::array();
    for (const sim::AnimationRecord &an : v.animations) {
        json components = json::array();
        for (const sim::AnimComponentRecord &c : an.components) {
            const MGROUP_TRANSFORM *t = c.transform;
            if (!t) continue;
            json groups = json::array();
            for (unsigned int i = 0; t->grp && i < t->ngrp; i++) groups.push_back(t->grp[i]);
            json o = {{"mesh", t->mesh}, {"groups", groups}, {"from", c.state0}, {"to", c.state1}};
            if (t->Type() == MGROUP_TRANSFORM::TRANSLATE) {
                o["shift"] = Vec(static_cast<const MGROUP_TRANSLATE *>(t)->shift, Fine);
            } else if (t->Type() == MGROUP_TRANSFORM::SCALE) {
                const MGROUP_SCALE *sc = static_cast<const MGROUP_SCALE *>(t);
                o["ref"] = Vec(sc->ref, Fine);
                o["scale"] = Vec(sc->scale, Fine);
            } else {
                continue;
            }
            components.push_back(o);
        }
        // Sent even when no component was kept, so positions in the list match those in
        // v.animations.
        anim.push_back({{"state", Fine(an.state)}, {"initial", an.initialState}, {"components", components}});
    }
    json beacons = json::array();
    for (const BEACONLIGHTSPEC *bs : v.beacons) {
        if (!bs || !bs->pos || !bs->col) continue;
        beacons.push_back({{"p", Vec(*bs->pos)}, {"c", Vec(*bs->col, Fine)}, {"on", bs->active},
                           {"size", bs->size}, {"period", bs->period}, {"duration", bs->duration},
                           {"tofs", bs->tofs}});
    }
    // Stays null when the vessel has no docks.
    json port;
    if (!v.docks.empty())
        port = {{"p", Vec(v.docks[0].pos)}, {"dir", Vec(v.docks[0].dir, Fine)}, {"rot", Vec(v.docks[0].rot, Fine)}};
    // The dock holds its mate's handle, but the page knows vessels by serial, so the records are
    // searched; a handle found in none leaves 0.
    uint32_t docked = 0;
    if (!v.docks.empty() && v.docks[0].mate) {
        for (const HostVesselData *o : sim::VesselRecords())
            if (o->handle == v.docks[0].mate) docked = o->serial;
    }
    return {{"p", Vec(Into(a, d))}, {"r", r},         {"size", v.size},  {"meshes", meshes},
            {"anim", anim},         {"beacons", beacons}, {"docked", docked}, {"port", port}, {"landed", v.landed}};
}
