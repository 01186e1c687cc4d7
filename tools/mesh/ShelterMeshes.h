// The shelter's meshes: the shelter unfolded (as the module's animation
// expects its mesh file), the burnt shelter, and the two cargo covers. The
// places of the port, the lights, the airlock, the camera and the feet come
// from the module (ShelterFacts); the shape around them from ShelterShape.
#pragma once

#include <string>
#include <vector>

#include "tools/mesh/Mesh.h"
#include "tools/mesh/ShelterFacts.h"

namespace mesh {

// Every number of the shape that the module does not give, in metres.
struct ShelterShape {
    int segments = 48;             // around the hull and the end walls
    int hullSlices = 12;           // along the hull
    double floorClearance = 0.01;  // the floor's underside above the touchdown points
    double floorThickness = 0.06;
    double floorMargin = 0.05;     // the floor beyond the touchdown points, each side
    double hullSkin = 0.10;        // the inflated double skin
    double hullInset = 0.03;       // the hull's ends reach this far into the end walls
    double wallThickness = 0.06;
    double wallOverhang = 0.02;    // the end walls' rim beyond the hull
    double dockRadius = 0.30;      // the docking ring round the door, outside
    double dockRing = 0.08;        // its width
    double hatchRecess = 0.005;    // the door in the ring, behind the ring's face
    double lightSize = 0.06;       // a beacon's housing, square
    double cameraSize = 0.08;      // the airlock camera's housing, square
    double wreckHeight = 0.55;     // the burnt hull's height to its width
    double coverGap = 0.03;        // between the folded shelter and its covers
    double coverThickness = 0.03;
};

// The groups of the shelter's mesh, as the module's animation moves them.
struct ShelterGroups {
    int hull = -1;       // scaled about the hull's axis
    int frontWall = -1;  // shifted forward (+z), carries the port, door, camera, front lights
    int rearWall = -1;   // shifted back, carries the rear lights
    int floor = -1;      // stretched along z only
    int count = 0;       // groups in the mesh
};
// From the animation's components; false when they are not the four the
// shape is made for.
bool FindShelterGroups(const ShelterFacts &facts, ShelterGroups *out, std::string *error);

struct ShelterMesh {
    std::string file;  // below Meshes/, with '/'
    Mesh mesh;
};

// The file below Meshes/ of a mesh the module loads by name: "tarn\koba"
// is "tarn/koba.msh".
std::string MeshFile(const std::string &name);

// The shipped meshes: the shelter's two as the module names them
// ("tarn/koba.msh", "tarn/koba_fired.msh"), then the covers' as their class
// files name them ("tarn/koba_cover_left.msh", "tarn/koba_cover_right.msh").
bool BuildShelterMeshes(const ShelterFacts &facts, const ShelterShape &shape, std::vector<ShelterMesh> *out,
                        std::string *error);

}  // namespace mesh
