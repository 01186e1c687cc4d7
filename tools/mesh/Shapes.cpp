/*
 * Builds closed solids by appending faces to a mesh group. Boxes and grid cells turn each face
 * into a flat quad, while tubes go round an ellipse with normals that follow the curve. All of
 * them end in Triangle, which picks the winding from an outward direction, so callers only have to
 * list corners in order around a face. New indices start from the group's present size, so several
 * solids can share one group.
 */
#include "tools/mesh/Shapes.h"

#include <cmath>

namespace mesh {

namespace {

const double PI = 3.14159265358979323846;

// No search for an equal vertex is made: corners at the same place keep their own normals, which
// keeps edges between flat faces sharp. n may have any length.
int Add(Group *g, const Vec3 &p, const Vec3 &n, double u, double v) {
    g->vertices.push_back({p, Unit(n), u, v});
    return (int)g->vertices.size() - 1;
}

// A triangle of existing vertices, turned so that its front faces `outward`.
void Triangle(Group *g, int a, int b, int c, const Vec3 &outward) {
    const Vec3 &pa = g->vertices[a].pos, &pb = g->vertices[b].pos, &pc = g->vertices[c].pos;
    // Only the sign matters, so `outward` need not be a unit vector. For (0,0,0), (1,0,0), (0,1,0)
    // the cross product is (0,0,1); with outward (0,0,-1) the last two corners are swapped.
    if (Dot(Cross(pb - pa, pc - pa), outward) >= 0)
        g->triangles.push_back({a, b, c});
    else
        g->triangles.push_back({a, c, b});
}

// A quad p0 p1 p2 p3 (in order around it) with one normal per corner.
void Quad(Group *g, const Vec3 (&p)[4], const Vec3 (&n)[4], const Vec3 &outward) {
    int i[4];
    // The texture corners run (0,0), (1,0), (1,1), (0,1), so every quad shows the full 0..1 range
    // whatever its size.
    for (int k = 0; k < 4; ++k) i[k] = Add(g, p[k], n[k], k == 1 || k == 2 ? 1 : 0, k >= 2 ? 1 : 0);
    Triangle(g, i[0], i[1], i[2], outward);
    Triangle(g, i[0], i[2], i[3], outward);
}

void FlatQuad(Group *g, const Vec3 (&p)[4], const Vec3 &n) {
    const Vec3 ns[4] = {n, n, n, n};
    Quad(g, p, ns, n);
}

}  // namespace

// Each coordinate of a must be below that of b: the normals are taken from the side's number, not
// from the positions, and would point inward otherwise.
void AddBox(Group *g, const Vec3 &a, const Vec3 &b) {
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // The face's corners, going round it in its plane.
            Vec3 p[4];
            const double lo[3] = {a.x, a.y, a.z}, hi[3] = {b.x, b.y, b.z};
            // The two axes that span the face, found cyclically: for axis 1 (y) they are 2 (z) and
            // 0 (x).
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const int cu[4] = {0, 1, 1, 0}, cv[4] = {0, 0, 1, 1};
            for (int k = 0; k < 4; ++k) {
                double c[3];
                c[axis] = side ? hi[axis] : lo[axis];
                c[u] = cu[k] ? hi[u] : lo[u];
                c[v] = cv[k] ? hi[v] : lo[v];
                p[k] = {c[0], c[1], c[2]};
            }
            double nc[3] = {0, 0, 0};
            nc[axis] = side ? 1 : -1;
            FlatQuad(g, p, {nc[0], nc[1], nc[2]});
        }
}

void AddCells(Group *g, const std::vector<double> &xs, const std::vector<double> &ys, const std::vector<double> &zs,
              const std::function<bool(int, int, int)> &filled) {
    const std::vector<double> *axes[3] = {&xs, &ys, &zs};
    // One cell fewer than grid lines, so a list with fewer than two values yields no cells.
    int n[3] = {(int)xs.size() - 1, (int)ys.size() - 1, (int)zs.size() - 1};
    // Places off the grid count as empty. That closes the solid at the grid's border and keeps
    // `filled` from being asked about indices outside it.
    auto in = [&](const int (&c)[3]) {
        for (int a = 0; a < 3; ++a)
            if (c[a] < 0 || c[a] >= n[a]) return false;
        return filled(c[0], c[1], c[2]);
    };
    int c[3];
    for (c[0] = 0; c[0] < n[0]; ++c[0])
        for (c[1] = 0; c[1] < n[1]; ++c[1])
            for (c[2] = 0; c[2] < n[2]; ++c[2]) {
                if (!in(c)) continue;
                // A face towards each empty neighbour.
                for (int axis = 0; axis < 3; ++axis)
                    for (int side = 0; side < 2; ++side) {
                        int nb[3] = {c[0], c[1], c[2]};
                        nb[axis] += side ? 1 : -1;
                        // A face between two filled cells would lie inside the solid. Two cells
                        // side by side thus give 10 faces, not 12.
                        if (in(nb)) continue;
                        int u = (axis + 1) % 3, v = (axis + 2) % 3;
                        const int cu[4] = {0, 1, 1, 0}, cv[4] = {0, 0, 1, 1};
                        Vec3 p[4];
                        for (int k = 0; k < 4; ++k) {
                            double q[3];
                            q[axis] = (*axes[axis])[c[axis] + side];
                            q[u] = (*axes[u])[c[u] + cu[k]];
                            q[v] = (*axes[v])[c[v] + cv[k]];
                            p[k] = {q[0], q[1], q[2]};
                        }
                        double nc[3] = {0, 0, 0};
                        nc[axis] = side ? 1 : -1;
                        FlatQuad(g, p, {nc[0], nc[1], nc[2]});
                    }
            }
}

void AddTube(Group *g, const Tube &t) {
    const int n = t.segments;
    bool solid = t.thickness <= 0;
    // With a wall, the thickness must stay below both half-axes, or the inner ellipse shrinks to
    // nothing or turns over. A solid tube does not use these two.
    double irx = t.rx - t.thickness, iry = t.ry - t.thickness;
    auto at = [&](double rx, double ry, int i, double z) {
        // The remainder takes edge n back to angle 0, so the last segment ends on exactly the
        // coordinates where the first began.
        double a = 2 * PI * (i % n) / n;
        return Vec3{t.cx + rx * std::cos(a), t.cy + ry * std::sin(a), z};
    };
    // The ellipse's outward normal at the angle of segment edge i.
    auto normal = [&](double rx, double ry, int i) {
        // Dividing by the half-axes gives the true normal, which is not the direction from the
        // centre. With rx 2 and ry 1 at 45 degrees it is about (0.45, 0.89), while the point lies
        // towards (0.89, 0.45).
        double a = 2 * PI * (i % n) / n;
        return Unit({std::cos(a) / rx, std::sin(a) / ry, 0});
    };
    for (int i = 0; i < n; ++i) {
        // Outer skin, and the inner one facing the axis, slice by slice.
        Vec3 mid = normal(t.rx, t.ry, i) + normal(t.rx, t.ry, i + 1);
        for (int k = 0; k < t.slices; ++k) {
            double za = t.z0 + (t.z1 - t.z0) * k / t.slices, zb = t.z0 + (t.z1 - t.z0) * (k + 1) / t.slices;
            for (int skin = 0; skin < (solid ? 1 : 2); ++skin) {
                // Skin 1 is the inside of the wall: smaller half-axes, and normals turned towards
                // the axis by out = -1.
                double rx = skin ? irx : t.rx, ry = skin ? iry : t.ry, out = skin ? -1 : 1;
                const Vec3 p[4] = {at(rx, ry, i, za), at(rx, ry, i + 1, za), at(rx, ry, i + 1, zb), at(rx, ry, i, zb)};
                const Vec3 ns[4] = {normal(rx, ry, i) * out, normal(rx, ry, i + 1) * out, normal(rx, ry, i + 1) * out,
                                    normal(rx, ry, i) * out};
                Quad(g, p, ns, mid * out);
            }
        }
        // The two ends: rims of the wall, or the caps of a solid.
        for (int end = 0; end < 2; ++end) {
            double z = end ? t.z1 : t.z0;
            Vec3 nz = {0, 0, end ? 1.0 : -1.0};
            if (solid) {
                // A cap is a fan with one triangle per segment, each with its own centre vertex.
                int c = Add(g, {t.cx, t.cy, z}, nz, 0.5, 0.5);
                int a = Add(g, at(t.rx, t.ry, i, z), nz, 0, 0);
                int b = Add(g, at(t.rx, t.ry, i + 1, z), nz, 1, 0);
                Triangle(g, c, a, b, nz);
            } else {
                // The rim joins the inner ellipse to the outer one and leaves the hole open.
                const Vec3 p[4] = {at(irx, iry, i, z), at(irx, iry, i + 1, z), at(t.rx, t.ry, i + 1, z),
                                   at(t.rx, t.ry, i, z)};
                FlatQuad(g, p, nz);
            }
        }
    }
}

}  // namespace mesh
