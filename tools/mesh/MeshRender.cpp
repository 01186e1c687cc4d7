/*
 * Draws meshes in software and saves the picture as a PNG. RenderPng paints a sky into an enlarged
 * buffer, projects the triangles that face the eye and hands each to Fill, which keeps the nearest
 * surface at every sample. The samples are then averaged down to the picture's size and written
 * through libpng. The sky leaves the depths at zero, so any surface in front of the eye covers it.
 */
#include "tools/mesh/MeshRender.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace mesh {

namespace {

const int SUPER = 2;  // samples per pixel along each axis

// One depth and three colour bytes per sample, row by row from the top. Depth is 1/z: larger is
// nearer, and 0 stands for infinitely far.
struct Target {
    int w, h;
    std::vector<float> depth;
    std::vector<unsigned char> rgb;
};

// Takes corners in sample coordinates with their distances z, which must be above zero. The box
// around the triangle is cut to the buffer, so corners may lie outside the picture.
void Fill(Target &t, const double (&x)[3], const double (&y)[3], const double (&z)[3], const unsigned char (&c)[3]) {
    int x0 = std::max(0, (int)std::floor(std::min({x[0], x[1], x[2]})));
    int x1 = std::min(t.w - 1, (int)std::ceil(std::max({x[0], x[1], x[2]})));
    int y0 = std::max(0, (int)std::floor(std::min({y[0], y[1], y[2]})));
    int y1 = std::min(t.h - 1, (int)std::ceil(std::max({y[0], y[1], y[2]})));
    // Twice the signed area. The weights are divided by it, so their signs come out the same for
    // either winding; a triangle seen edge-on has next to no area and is skipped before that
    // division.
    double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::fabs(area) < 1e-12) return;
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            double sx = px + 0.5, sy = py + 0.5;
            double w0 = ((x[1] - sx) * (y[2] - sy) - (x[2] - sx) * (y[1] - sy)) / area;
            double w1 = ((x[2] - sx) * (y[0] - sy) - (x[0] - sx) * (y[2] - sy)) / area;
            double w2 = 1 - w0 - w1;
            // A weight of exactly zero counts as inside, so a sample on an edge shared by two
            // triangles is not left as a gap.
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Depth interpolated as 1/z, as a perspective projection has it.
            float d = (float)(w0 / z[0] + w1 / z[1] + w2 / z[2]);
            size_t i = (size_t)py * t.w + px;
            // At equal depth the surface drawn first stays.
            if (d <= t.depth[i]) continue;
            t.depth[i] = d;
            for (int k = 0; k < 3; ++k) t.rgb[3 * i + k] = c[k];
        }
}

// libpng reports errors by longjmp: nothing here changes after setjmp.
bool WritePng(FILE *file, int width, int height, const unsigned char *rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // An error in a later libpng call returns here with a non-zero value. The same branch handles
    // a failed info struct, and the file stays open for the caller to close.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, const_cast<unsigned char *>(rgb + (size_t)y * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Maps 0..1 to 0..255, rounded and clamped: 0.5 gives 128, 1.2 gives 255.
unsigned char Channel(double c) { return (unsigned char)std::max(0, std::min(255, (int)std::lround(c * 255))); }

}  // namespace

bool RenderPng(const std::vector<const Mesh *> &meshes, const View &view, const std::string &path) {
    // The frame is left-handed: right = up x forward, as the numbers go.
    Vec3 f = Unit(view.target - view.eye);
    // The view must not point straight up or down: the cross product would be zero there, and r
    // and u with it.
    Vec3 r = Unit(Cross({0, 1, 0}, f));
    Vec3 u = Cross(f, r);
    Vec3 light = Unit(view.light);
    Target t{view.width * SUPER, view.height * SUPER, {}, {}};
    t.depth.assign((size_t)t.w * t.h, 0.0f);
    t.rgb.resize((size_t)t.w * t.h * 3);
    for (int y = 0; y < t.h; ++y)  // a light sky fading to the horizon
        for (int x = 0; x < t.w; ++x) {
            double k = (double)y / t.h;
            const double c[3] = {0.80 + 0.12 * k, 0.85 + 0.08 * k, 0.90 + 0.04 * k};
            for (int i = 0; i < 3; ++i) t.rgb[3 * ((size_t)y * t.w + x) + i] = Channel(c[i]);
        }
    // Samples per unit of sideways slope, chosen so that fov spans the width: 960 samples and 0.62
    // rad give about 1498. The height uses the same scale, so shapes are not stretched.
    double scale = t.w / 2.0 / std::tan(view.fov / 2);
    for (const Mesh *m : meshes)
        for (const Group &g : m->groups) {
            Colour c = g.material > 0 ? m->materials[g.material - 1].diffuse : Colour{0.7, 0.7, 0.7, 1};
            for (const auto &tri : g.triangles) {
                const Vec3 *p[3] = {&g.vertices[tri[0]].pos, &g.vertices[tri[1]].pos, &g.vertices[tri[2]].pos};
                // The normal comes from the winding, not from the vertices, so a triangle wound
                // the wrong way is not drawn from its front.
                Vec3 n = Unit(Cross(*p[1] - *p[0], *p[2] - *p[0]));
                if (Dot(n, view.eye - *p[0]) <= 0) continue;  // facing away
                double x[3], y[3], z[3];
                bool visible = true;
                for (int k = 0; k < 3; ++k) {
                    Vec3 d = *p[k] - view.eye;
                    z[k] = Dot(d, f);
                    // A triangle with any corner behind the eye or almost level with it is dropped
                    // whole, not clipped.
                    if (z[k] <= 0.01) visible = false;
                    x[k] = t.w / 2.0 + scale * Dot(d, r) / z[k];
                    y[k] = t.h / 2.0 - scale * Dot(d, u) / z[k];
                }
                if (!visible) continue;
                double shade = 0.35 + 0.65 * std::max(0.0, Dot(n, light));
                const unsigned char rgb[3] = {Channel(c.r * shade), Channel(c.g * shade), Channel(c.b * shade)};
                Fill(t, x, y, z, rgb);
            }
        }
    // Averaged down to the picture's size.
    std::vector<unsigned char> out((size_t)view.width * view.height * 3);
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            for (int k = 0; k < 3; ++k) {
                int sum = 0;
                for (int sy = 0; sy < SUPER; ++sy)
                    for (int sx = 0; sx < SUPER; ++sx)
                        sum += t.rgb[3 * ((size_t)(y * SUPER + sy) * t.w + x * SUPER + sx) + k];
                // Adding half the divisor rounds to nearest: four samples summing to 10 give (10 +
                // 2) / 4 = 3.
                out[3 * ((size_t)y * view.width + x) + k] = (unsigned char)((sum + SUPER * SUPER / 2) / (SUPER * SUPER));
            }
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = WritePng(file, view.width, view.height, out.data());
    // The file is closed whether or not the PNG was written, and a failed close counts too, since
    // buffered bytes may be written only then.
    return fclose(file) == 0 && ok;
}

}  // namespace mesh
