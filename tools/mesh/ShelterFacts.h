// What the shelter module itself says about where things are on the shelter,
// read from a shelter made in the stand-in simulator: the meshes are built
// around these numbers, and the mesh tests check the meshes against them, so
// that every number has its one home in the module.
#pragma once

#include <string>
#include <vector>

#include "tools/mesh/Mesh.h"

namespace mesh {

// One component of the inflation animation: it moves one group of the
// shelter's mesh over the animation's states 0 to 1.
struct InflationPart {
    int group = 0;
    bool scale = false;  // false: shift by `shift`; true: scale about `ref` by `factor`
    Vec3 shift, ref, factor;
};

struct Beacon {
    Vec3 pos;     // m
    Vec3 colour;  // r g b, 0 to 1
};

struct ShelterFacts {
    std::string shelterMesh, burntMesh;  // mesh names as the module loads them ("tarn\koba")
    Vec3 dockPos, dockDir;               // docking port 0
    std::vector<Beacon> beacons;         // in the order the module creates them
    Vec3 airlockMin, airlockMax;         // the airlock box the crew walks into
    Vec3 touchdown[3];                   // the shelter's touchdown points
    Vec3 wreckTouchdown[3];              // a destroyed shelter's
    Vec3 camera;                         // the HUD's camera
    double inflationState = 1;           // the animation state the mesh file shows
    std::vector<InflationPart> inflation;  // in the module's order
};

// Makes a shelter (and a destroyed one) of class `shelterClass` in the
// stand-in world rooted at `root`, which must hold the shelter's module and
// the crew add-on (the airlock is published through it); false with *error.
// The world changes into the root; the caller's relative paths do not hold
// afterwards.
bool ReadShelterFacts(const std::string &root, const std::string &shelterClass, ShelterFacts *out,
                      std::string *error);

// Where a point of `group` of the shelter's mesh is at animation state
// `state`, given that the mesh file shows state facts.inflationState:
// a shift moves it by shift x (state - shown state); a scale by the factor
// 1 + (k - 1) state relative to the one shown, on each axis.
Vec3 Inflated(const ShelterFacts &facts, int group, const Vec3 &p, double state);
// The same for a normal (a scale changes its direction).
Vec3 InflatedNormal(const ShelterFacts &facts, int group, const Vec3 &n, double state);
// The mesh at that state (the meshes of other vessels are left as they are).
Mesh AtState(const ShelterFacts &facts, const Mesh &m, double state);

}  // namespace mesh
