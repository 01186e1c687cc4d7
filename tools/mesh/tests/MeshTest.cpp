// The meshes in the root's Meshes/ as the simulator would read them: the
// format, closed solids wound outward, and the shelter's parts where the
// shelter module puts its port, lights, airlock, camera and feet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

#include "tools/mesh/Mesh.h"
#include "tools/mesh/ShelterFacts.h"
#include "tools/mesh/ShelterMeshes.h"

using namespace mesh;

namespace {

const char *const SHIPPED[] = {"tarn/koba.msh", "tarn/koba_fired.msh", "tarn/koba_cover_left.msh",
                               "tarn/koba_cover_right.msh"};

Mesh Load(const std::string &file) {
    std::ifstream in(std::string(KOBA_ROOT_PATH) + "/Meshes/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Mesh m;
    std::string error;
    EXPECT_TRUE(in.good() || in.eof()) << file;
    EXPECT_TRUE(ReadMesh(text.str(), &m, &error)) << file << ": " << error;
    return m;
}

ShelterFacts Facts() {
    ShelterFacts f;
    std::string error;
    EXPECT_TRUE(ReadShelterFacts(KOBA_ROOT_PATH, "KOBA", &f, &error)) << error;
    return f;
}

// A position as the file holds it (four decimals), as a key.
std::string Key(const Vec3 &p) {
    std::ostringstream k;
    k << std::llround(p.x * 1e4) << ' ' << std::llround(p.y * 1e4) << ' ' << std::llround(p.z * 1e4);
    return k.str();
}

Vec3 P(const Group &g, const std::array<int, 3> &t, int k) { return g.vertices[t[k]].pos; }

// The triangles of a group in its separate solids (joined by shared edges).
std::vector<std::vector<int>> Shells(const Group &g) {
    std::vector<int> parent(g.triangles.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::function<int(int)> find = [&](int i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
    std::map<std::string, int> firstWithEdge;
    for (size_t i = 0; i < g.triangles.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            std::string a = Key(P(g, g.triangles[i], k)), b = Key(P(g, g.triangles[i], (k + 1) % 3));
            std::string edge = a < b ? a + "|" + b : b + "|" + a;
            auto it = firstWithEdge.emplace(edge, (int)i).first;
            parent[find((int)i)] = find(it->second);
        }
    std::map<int, std::vector<int>> byRoot;
    for (size_t i = 0; i < g.triangles.size(); ++i) byRoot[find((int)i)].push_back((int)i);
    std::vector<std::vector<int>> out;
    for (auto &s : byRoot) out.push_back(s.second);
    return out;
}

// The point of triangle abc nearest to p.
Vec3 Nearest(const Vec3 &p, const Vec3 &a, const Vec3 &b, const Vec3 &c) {
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    double den = 1 / (va + vb + vc);
    return a + ab * (vb * den) + ac * (vc * den);
}

struct SurfacePoint {
    double distance = 1e9;
    Vec3 normal;  // the front face's, from its winding
};

SurfacePoint NearestOnGroup(const Group &g, const Vec3 &p) {
    SurfacePoint best;
    for (const auto &t : g.triangles) {
        Vec3 q = Nearest(p, P(g, t, 0), P(g, t, 1), P(g, t, 2));
        double d = Length(p - q);
        if (d < best.distance) {
            best.distance = d;
            best.normal = Unit(Cross(P(g, t, 1) - P(g, t, 0), P(g, t, 2) - P(g, t, 0)));
        }
    }
    return best;
}

// How far along unit `dir` from `from` the ray meets each of the group's
// triangles that it meets.
std::vector<double> RayHits(const Group &g, const Vec3 &from, const Vec3 &dir) {
    std::vector<double> hits;
    for (const auto &t : g.triangles) {
        Vec3 a = P(g, t, 0), e1 = P(g, t, 1) - a, e2 = P(g, t, 2) - a;
        Vec3 h = Cross(dir, e2);
        double det = Dot(e1, h);
        if (std::fabs(det) < 1e-12) continue;
        Vec3 s = from - a;
        double u = Dot(s, h) / det;
        Vec3 q = Cross(s, e1);
        double v = Dot(dir, q) / det, d = Dot(e2, q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && d >= 0) hits.push_back(d);
    }
    return hits;
}

// The nearest of them (-1: none).
double RayHit(const Group &g, const Vec3 &from, const Vec3 &dir) {
    std::vector<double> hits = RayHits(g, from, dir);
    return hits.empty() ? -1 : *std::min_element(hits.begin(), hits.end());
}

// Whether p is inside the group's closed solids: a ray from it crosses
// their surface an odd number of times.
bool InsideSolid(const Group &g, const Vec3 &p) {
    return RayHits(g, p, Unit({0.123, 0.989, 0.077})).size() % 2 == 1;  // off the axes, clear of edges
}

struct Bounds {
    Vec3 min{1e9, 1e9, 1e9}, max{-1e9, -1e9, -1e9};
    void Take(const Vec3 &p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
};

const double CM = 0.01;

}  // namespace

// Every shipped mesh: unit normals, indices in range, and each group made of
// closed solids whose faces are wound clockwise seen from outside (their
// winding's normal points out, with the vertex normals, and each solid
// encloses a positive volume).
TEST(ShippedMeshes, ClosedSolidsWoundOutward) {
    for (const char *file : SHIPPED) {
        SCOPED_TRACE(file);
        Mesh m = Load(file);
        ASSERT_FALSE(m.groups.empty());
        for (size_t gi = 0; gi < m.groups.size(); ++gi) {
            SCOPED_TRACE("group " + std::to_string(gi));
            const Group &g = m.groups[gi];
            ASSERT_FALSE(g.triangles.empty());
            EXPECT_GE(g.material, 1);
            EXPECT_LE(g.material, (int)m.materials.size());
            for (const Vertex &v : g.vertices) EXPECT_NEAR(Length(v.normal), 1.0, 1e-3);
            std::map<std::string, int> directed;
            for (const auto &t : g.triangles) {
                for (int k = 0; k < 3; ++k) {
                    ASSERT_GE(t[k], 0);
                    ASSERT_LT(t[k], (int)g.vertices.size());
                }
                Vec3 face = Cross(P(g, t, 1) - P(g, t, 0), P(g, t, 2) - P(g, t, 0));
                ASSERT_GT(Length(face), 0) << "a triangle without area";
                for (int k = 0; k < 3; ++k) EXPECT_GT(Dot(face, g.vertices[t[k]].normal), 0);
                for (int k = 0; k < 3; ++k) ++directed[Key(P(g, t, k)) + "|" + Key(P(g, t, (k + 1) % 3))];
            }
            // Closed and consistently wound: every edge is walked once each way.
            for (const auto &e : directed) {
                size_t bar = e.first.find('|');
                std::string back = e.first.substr(bar + 1) + "|" + e.first.substr(0, bar);
                auto it = directed.find(back);
                ASSERT_NE(it, directed.end()) << "open edge " << e.first;
                EXPECT_EQ(e.second, 1) << e.first;
                EXPECT_EQ(it->second, 1) << back;
            }
            for (const auto &shell : Shells(g)) {
                double volume = 0;
                for (int i : shell) {
                    const auto &t = g.triangles[i];
                    volume += Dot(P(g, t, 0), Cross(P(g, t, 1), P(g, t, 2))) / 6;
                }
                EXPECT_GT(volume, 1e-6);
            }
        }
    }
}

// The shelter's mesh has the groups the inflation moves, the burnt one the
// same layout; the covers one group each.
TEST(ShelterMesh, GroupsOfTheInflation) {
    ShelterFacts f = Facts();
    ASSERT_EQ(f.inflation.size(), 4u);
    Mesh shelter = Load(MeshFile(f.shelterMesh)), wreck = Load(MeshFile(f.burntMesh));
    EXPECT_EQ(MeshFile(f.shelterMesh), "tarn/koba.msh");
    EXPECT_EQ(MeshFile(f.burntMesh), "tarn/koba_fired.msh");
    EXPECT_EQ(shelter.groups.size(), 4u);
    EXPECT_EQ(wreck.groups.size(), 4u);
    for (const InflationPart &p : f.inflation) {
        ASSERT_LT(p.group, (int)shelter.groups.size());
        EXPECT_FALSE(shelter.groups[p.group].triangles.empty()) << p.group;
    }
    EXPECT_EQ(Load("tarn/koba_cover_left.msh").groups.size(), 1u);
    EXPECT_EQ(Load("tarn/koba_cover_right.msh").groups.size(), 1u);
}

// The animation as the module defines it, worked out by hand at a few
// points: the file shows state 1; the front wall comes 0.831 m back when
// folded, the hull shrinks about its axis (0, 0.644, 0) to 1/1.5 across and
// 1/2.6 along, and half way it is (1 + 0.5 / 2) / 1.5 and (1 + 1.6 / 2) / 2.6.
TEST(ShelterMesh, InflationAppliedAsTheModuleDefinesIt) {
    ShelterFacts f = Facts();
    ShelterGroups g;
    std::string error;
    ASSERT_TRUE(FindShelterGroups(f, &g, &error)) << error;
    EXPECT_EQ(g.hull, 0);
    EXPECT_EQ(g.frontWall, 1);
    EXPECT_EQ(g.rearWall, 2);
    EXPECT_EQ(g.floor, 3);
    struct Case {
        int group;
        Vec3 p;
        double state;
        Vec3 expect;
    } cases[] = {
        {1, {0, 0.625, 1.42}, 1, {0, 0.625, 1.42}},
        {1, {0, 0.625, 1.42}, 0, {0, 0.625, 1.42 - 0.831}},
        {2, {0, 0.54, -1.39}, 0.5, {0, 0.54, -1.39 + 0.4155}},
        {0, {0.9, 0.644 + 0.9, 1.3}, 0, {0.6, 0.644 + 0.6, 0.5}},
        {0, {0.9, 0.644, 1.3}, 0.5, {0.9 * 1.25 / 1.5, 0.644, 1.3 * 1.8 / 2.6}},
        {3, {1.05, -0.316, 2.05}, 0, {1.05, -0.316, 2.05 / 2.6}},
    };
    for (const Case &c : cases) {
        Vec3 q = Inflated(f, c.group, c.p, c.state);
        EXPECT_NEAR(q.x, c.expect.x, 1e-9) << c.group << " at " << c.state;
        EXPECT_NEAR(q.y, c.expect.y, 1e-9) << c.group << " at " << c.state;
        EXPECT_NEAR(q.z, c.expect.z, 1e-9) << c.group << " at " << c.state;
    }
}

// The parts the module has places for, on the mesh within a few centimetres:
// the lights on their end walls, the docking ring's face at the port facing
// the way the port does, the camera, the front wall inside the airlock box,
// and the floor just above the touchdown points (also the wreck's).
TEST(ShelterMesh, PartsWhereTheModulePutsThem) {
    ShelterFacts f = Facts();
    ShelterGroups g;
    std::string error;
    ASSERT_TRUE(FindShelterGroups(f, &g, &error)) << error;
    Mesh m = Load(MeshFile(f.shelterMesh)), wreck = Load(MeshFile(f.burntMesh));
    ASSERT_EQ(m.groups.size(), 4u);
    ASSERT_EQ(f.beacons.size(), 4u);
    for (const Beacon &b : f.beacons) {
        const Group &wall = m.groups[b.pos.z > 0 ? g.frontWall : g.rearWall];
        EXPECT_LT(NearestOnGroup(wall, b.pos).distance, 3 * CM) << b.pos.x << " " << b.pos.y << " " << b.pos.z;
    }
    SurfacePoint dock = NearestOnGroup(m.groups[g.frontWall], f.dockPos);
    EXPECT_LT(dock.distance, 1 * CM);
    EXPECT_GT(Dot(dock.normal, f.dockDir), 0.99);
    EXPECT_LT(NearestOnGroup(m.groups[g.frontWall], f.camera).distance, 3 * CM);

    // From the middle of the airlock box straight back onto the front wall.
    Vec3 centre = (f.airlockMin + f.airlockMax) * 0.5;
    double d = RayHit(m.groups[g.frontWall], centre, {0, 0, -1});
    ASSERT_GE(d, 0) << "the front wall is not behind the airlock box";
    EXPECT_GE(centre.z - d, f.airlockMin.z);
    EXPECT_LE(centre.z - d, f.airlockMax.z);

    for (int i = 0; i < 3; ++i) {
        double up = RayHit(m.groups[g.floor], f.touchdown[i], {0, 1, 0});
        EXPECT_GE(up, 0) << "touchdown point " << i << " not under the floor";
        EXPECT_LE(up, 3 * CM) << i;
        double wreckUp = RayHit(wreck.groups[g.floor], f.wreckTouchdown[i], {0, 1, 0});
        EXPECT_GE(wreckUp, 0) << "wreck touchdown point " << i << " not under its floor";
        EXPECT_LE(wreckUp, 3 * CM) << i;
    }
    // Nothing of the shelter below its feet.
    for (const Group &grp : m.groups)
        for (const Vertex &v : grp.vertices) EXPECT_GE(v.pos.y, f.touchdown[0].y);
}

// Folded (state 0) the shelter is inside the two covers and touches neither;
// unfolded it is not.
TEST(Covers, FitAroundTheFoldedShelter) {
    ShelterFacts f = Facts();
    Mesh shelter = Load(MeshFile(f.shelterMesh));
    Mesh covers[2] = {Load("tarn/koba_cover_left.msh"), Load("tarn/koba_cover_right.msh")};
    Bounds all;
    for (const Mesh &c : covers)
        for (const Group &g : c.groups)
            for (const Vertex &v : g.vertices) all.Take(v.pos);
    auto check = [&](double state, bool fits) {
        Mesh m = AtState(f, shelter, state);
        bool inside = true, touches = false;
        for (const Group &g : m.groups)
            for (const Vertex &v : g.vertices) {
                inside = inside && v.pos.x > all.min.x && v.pos.x < all.max.x && v.pos.y >= all.min.y - 1e-4 &&
                         v.pos.y < all.max.y && v.pos.z > all.min.z && v.pos.z < all.max.z;
                for (const Mesh &c : covers) touches = touches || InsideSolid(c.groups[0], v.pos);
            }
        EXPECT_EQ(inside && !touches, fits) << "state " << state << " inside " << inside << " touches " << touches
            << " covers " << all.min.x << " " << all.min.y << " " << all.min.z << " to " << all.max.x << " "
            << all.max.y << " " << all.max.z;
    };
    check(0, true);
    check(1, false);
}

// The reader the checks above stand on refuses what is not the format.
TEST(MeshText, RefusesBrokenFiles) {
    const std::string good =
        "MSHX1\nGROUPS 1\nMATERIAL 1\nTEXTURE 0\nGEOM 3 1\n"
        "0 0 0 0 0 -1 0 0\n0 1 0 0 0 -1 0 0\n1 0 0 0 0 -1 0 0\n0 1 2\n"
        "MATERIALS 1\nm\nMATERIAL m\n1 1 1 1\n1 1 1 1\n0 0 0 1 5\n0 0 0 1\nTEXTURES 0\n";
    Mesh m;
    std::string error;
    ASSERT_TRUE(ReadMesh(good, &m, &error)) << error;
    ASSERT_EQ(m.groups.size(), 1u);
    EXPECT_EQ(m.groups[0].triangles[0][2], 2);
    EXPECT_EQ(m.materials[0].power, 5);
    struct Case {
        const char *what, *from, *to;
    } cases[] = {
        {"not the format", "MSHX1", "MSHX2"},
        {"an index past the vertices", "0 1 2\n", "0 1 3\n"},
        {"fewer vertices than counted", "GEOM 3 1", "GEOM 4 1"},
        {"a material the file lacks", "MATERIAL 1\nTEXTURE", "MATERIAL 2\nTEXTURE"},
        {"a colour line short of a number", "0 0 0 1 5", "0 0 0 1"},
        {"a material block under another name", "MATERIAL m\n", "MATERIAL n\n"},
        {"a vertex that is no number", "1 0 0 0 0 -1 0 0", "1 0 x 0 0 -1 0 0"},
        {"text after the end", "TEXTURES 0\n", "TEXTURES 0\nGROUPS 1\n"},
    };
    for (const Case &c : cases) {
        std::string text = good;
        size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, strlen(c.from), c.to);
        EXPECT_FALSE(ReadMesh(text, &m, &error)) << c.what;
    }
}
