// Closed solids added to a mesh group, each wound with its front faces
// outward (see Mesh.h). Curved surfaces are smooth (one normal per vertex
// along the curve), flat faces flat.
#pragma once

#include <functional>
#include <vector>

#include "tools/mesh/Mesh.h"

namespace mesh {

// An axis-aligned box.
void AddBox(Group *g, const Vec3 &min, const Vec3 &max);

// A solid of grid cells: the cells (i, j, k) between xs[i]..xs[i+1],
// ys[j]..ys[j+1], zs[k]..zs[k+1] for which filled(i, j, k) holds. Faces are
// whole cell faces, so neighbouring faces share their edges. Cells that
// touch along an edge only would not make a closed surface: callers fill
// none that way.
void AddCells(Group *g, const std::vector<double> &xs, const std::vector<double> &ys, const std::vector<double> &zs,
              const std::function<bool(int i, int j, int k)> &filled);

// An elliptic cylinder along z with a hole: outer half-axes (rx, ry), the
// wall `thickness` thick, from z0 to z1, centred on (cx, cy); with
// thickness 0 it is a solid cylinder with flat caps.
struct Tube {
    double cx = 0, cy = 0;
    double rx = 1, ry = 1;
    double thickness = 0;
    double z0 = 0, z1 = 1;
    int segments = 48;
    int slices = 1;  // along z: a long skin in short pieces draws in the right order
};
void AddTube(Group *g, const Tube &t);

}  // namespace mesh
