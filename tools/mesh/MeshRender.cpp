#include "tools/mesh/MeshRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mesh {

namespace {

struct Face {
    double depth;
    double pts[6];
    int rgb[3];
};

int Channel(double c) { return std::max(0, std::min(255, (int)std::lround(c * 255))); }

}  // namespace

std::string RenderSvg(const std::vector<const Mesh *> &meshes, const View &view) {
    // The frame is left-handed: right = up x forward, as the numbers go.
    Vec3 f = Unit(view.target - view.eye);
    Vec3 r = Unit(Cross({0, 1, 0}, f));
    Vec3 u = Cross(f, r);
    Vec3 light = Unit(view.light);
    double scale = view.width / 2.0 / std::tan(view.fov / 2);
    std::vector<Face> faces;
    for (const Mesh *m : meshes)
        for (const Group &g : m->groups) {
            Colour c = g.material > 0 ? m->materials[g.material - 1].diffuse : Colour{0.7, 0.7, 0.7, 1};
            for (const auto &t : g.triangles) {
                const Vec3 &a = g.vertices[t[0]].pos, &b = g.vertices[t[1]].pos, &cc = g.vertices[t[2]].pos;
                Vec3 n = Unit(Cross(b - a, cc - a));
                Vec3 centre = (a + b + cc) * (1.0 / 3);
                if (Dot(n, view.eye - centre) <= 0) continue;  // facing away
                Face face;
                const Vec3 *p[3] = {&a, &b, &cc};
                bool visible = true;
                for (int k = 0; k < 3; ++k) {
                    Vec3 d = *p[k] - view.eye;
                    double z = Dot(d, f);
                    if (z <= 0.01) visible = false;
                    face.pts[2 * k] = view.width / 2.0 + scale * Dot(d, r) / z;
                    face.pts[2 * k + 1] = view.height / 2.0 - scale * Dot(d, u) / z;
                }
                if (!visible) continue;
                face.depth = Length(centre - view.eye);
                double shade = 0.35 + 0.65 * std::max(0.0, Dot(n, light));
                face.rgb[0] = Channel(c.r * shade);
                face.rgb[1] = Channel(c.g * shade);
                face.rgb[2] = Channel(c.b * shade);
                faces.push_back(face);
            }
        }
    std::stable_sort(faces.begin(), faces.end(), [](const Face &x, const Face &y) { return x.depth > y.depth; });
    char buf[256];
    snprintf(buf, sizeof buf,
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
             "<rect width=\"100%%\" height=\"100%%\" fill=\"#e9edf1\"/>\n",
             view.width, view.height, view.width, view.height);
    std::string out = buf;
    for (const Face &face : faces) {
        // The stroke in the fill's colour closes the hairline gaps between triangles.
        snprintf(buf, sizeof buf,
                 "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"#%02x%02x%02x\" stroke=\"#%02x%02x%02x\" "
                 "stroke-width=\"0.6\" stroke-linejoin=\"round\"/>\n",
                 face.pts[0], face.pts[1], face.pts[2], face.pts[3], face.pts[4], face.pts[5], face.rgb[0],
                 face.rgb[1], face.rgb[2], face.rgb[0], face.rgb[1], face.rgb[2]);
        out += buf;
    }
    out += "</svg>\n";
    return out;
}

}  // namespace mesh
