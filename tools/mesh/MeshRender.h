// A picture of meshes as an SVG drawing: flat-shaded triangles seen from a
// camera, the far ones drawn first, the ones facing away left out. Enough for
// convex-ish solids such as the shelter's, without a graphics library.
#pragma once

#include <string>
#include <vector>

#include "tools/mesh/Mesh.h"

namespace mesh {

struct View {
    Vec3 eye{3.6, 2.4, 5.8};  // m, in the meshes' frame
    Vec3 target{0, 0.55, 0.15};
    double fov = 0.62;        // rad, across the width
    int width = 480, height = 320;  // px
    Vec3 light{0.4, 0.8, 0.45};     // towards the light
};

std::string RenderSvg(const std::vector<const Mesh *> &meshes, const View &view);

}  // namespace mesh
