// A picture of meshes: flat-shaded triangles seen from a camera, drawn with
// a depth buffer at twice the size and averaged down (smooth edges), written
// as a PNG. Enough for the shelter's pictures, without a graphics library.
#pragma once

#include <string>
#include <vector>

#include "tools/mesh/Mesh.h"

namespace mesh {

struct View {
    Vec3 eye{4.2, 2.5, 6.4};  // m, in the meshes' frame
    Vec3 target{0, 0.3, 0.25};
    double fov = 0.62;              // rad, across the width
    int width = 480, height = 320;  // px
    Vec3 light{0.4, 0.8, 0.45};     // towards the light
};

// false when the file cannot be written.
bool RenderPng(const std::vector<const Mesh *> &meshes, const View &view, const std::string &path);

}  // namespace mesh
