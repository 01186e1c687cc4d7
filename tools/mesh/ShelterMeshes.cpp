#include "tools/mesh/ShelterMeshes.h"

#include <algorithm>
#include <cmath>

#include "tools/mesh/Shapes.h"

namespace mesh {

namespace {

Material Matte(const std::string &name, double r, double g, double b, double shine) {
    Material m;
    m.name = name;
    m.diffuse = {r, g, b, 1};
    m.ambient = {r, g, b, 1};
    m.specular = {shine, shine, shine, 1};
    m.power = 10;
    m.emissive = {0, 0, 0, 1};
    return m;
}

struct Box {
    Vec3 min{1e9, 1e9, 1e9}, max{-1e9, -1e9, -1e9};
    void Take(const Vec3 &p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
};

// The floor plate under everything, reaching past the touchdown points.
void AddFloor(Group *g, const Vec3 (&feet)[3], const ShelterShape &s) {
    Box b;
    for (const Vec3 &p : feet) b.Take(p);
    double y0 = b.min.y + s.floorClearance;
    AddBox(g, {b.min.x - s.floorMargin, y0, b.min.z - s.floorMargin},
           {b.max.x + s.floorMargin, y0 + s.floorThickness, b.max.z + s.floorMargin});
}

// A light's housing: a square of `size`, standing `size / 3` out of the
// wall whose outer face is at faceZ (on its `outward` side, +1 or -1), its
// lens round the light's point `p`.
void AddLight(Group *g, const Vec3 &p, double size, double faceZ, double outward) {
    double back = faceZ - outward * 0.01, front = faceZ + outward * size / 3;
    AddBox(g, {p.x - size / 2, p.y - size / 2, std::min(back, front)},
           {p.x + size / 2, p.y + size / 2, std::max(back, front)});
}

// The camera's housing, from inside the wall out to the camera's point.
void AddCamera(Group *g, const Vec3 &p, double size, double faceZ) {
    AddBox(g, {p.x - size / 2, p.y - size / 2, faceZ - 0.01}, {p.x + size / 2, p.y + size / 2, p.z});
}

}  // namespace

std::string MeshFile(const std::string &name) {
    std::string f = name;
    std::replace(f.begin(), f.end(), '\\', '/');
    return f + ".msh";
}

bool FindShelterGroups(const ShelterFacts &facts, ShelterGroups *out, std::string *error) {
    ShelterGroups g;
    for (const InflationPart &p : facts.inflation) {
        int *role = nullptr;
        if (!p.scale && p.shift.z > 0) role = &g.frontWall;
        if (!p.scale && p.shift.z < 0) role = &g.rearWall;
        if (p.scale && p.factor.x != 1 && p.factor.y != 1) role = &g.hull;
        if (p.scale && p.factor.x == 1 && p.factor.y == 1 && p.factor.z != 1) role = &g.floor;
        if (!role || *role >= 0 || p.group < 0 || p.group > 63) {
            *error = "the inflation moves group " + std::to_string(p.group) + " in a way the shape has no part for";
            return false;
        }
        *role = p.group;
        g.count = std::max(g.count, p.group + 1);
    }
    if (g.hull < 0 || g.frontWall < 0 || g.rearWall < 0 || g.floor < 0) {
        *error = "the inflation does not move a hull, two end walls and a floor";
        return false;
    }
    *out = g;
    return true;
}

bool BuildShelterMeshes(const ShelterFacts &facts, const ShelterShape &s, std::vector<ShelterMesh> *out,
                        std::string *error) {
    if (facts.shelterMesh.empty() || facts.burntMesh.empty()) {
        *error = "the shelter loads no shown and hidden mesh";
        return false;
    }
    ShelterGroups roles;
    if (!FindShelterGroups(facts, &roles, error)) return false;
    const InflationPart *hullPart = nullptr;
    for (const InflationPart &p : facts.inflation)
        if (p.group == roles.hull) hullPart = &p;

    // The end walls' outer faces are where the module puts the lights.
    double front = -1e9, rear = 1e9;
    for (const Beacon &b : facts.beacons) {
        if (b.pos.z > 0) front = std::max(front, b.pos.z);
        if (b.pos.z < 0) rear = std::min(rear, b.pos.z);
    }
    if (front < 0 || rear > 0) {
        *error = "the shelter has no lights on both end walls";
        return false;
    }
    double floorTop = facts.touchdown[0].y + s.floorClearance + s.floorThickness;
    for (const Vec3 &p : facts.touchdown) floorTop = std::min(floorTop, p.y + s.floorClearance + s.floorThickness);
    // The hull is round about its scaling axis and stands on the floor.
    double axisY = hullPart->ref.y, axisX = hullPart->ref.x;
    double radius = axisY - floorTop;
    if (radius <= s.hullSkin) {
        *error = "the hull's axis is below its floor";
        return false;
    }

    // ---- The shelter, unfolded. ----
    Mesh shelter;
    shelter.groups.resize(roles.count);
    shelter.materials = {Matte("koba_skin", 0.95, 0.42, 0.08, 0.2), Matte("koba_wall", 0.82, 0.83, 0.80, 0.4),
                         Matte("koba_floor", 0.22, 0.23, 0.25, 0.1)};
    Group &hull = shelter.groups[roles.hull];
    Group &fw = shelter.groups[roles.frontWall];
    Group &rw = shelter.groups[roles.rearWall];
    Group &floor = shelter.groups[roles.floor];
    hull.material = 1;
    fw.material = rw.material = 2;
    floor.material = 3;

    double wallRadius = radius + s.wallOverhang;
    Tube t;
    t.segments = s.segments;
    t.cx = axisX;
    t.cy = axisY;
    t.rx = t.ry = radius;
    t.thickness = s.hullSkin;
    t.slices = s.hullSlices;
    t.z0 = rear + s.wallThickness - s.hullInset;
    t.z1 = front - s.wallThickness + s.hullInset;
    AddTube(&hull, t);

    Tube wall = t;
    wall.slices = 1;
    wall.rx = wall.ry = wallRadius;
    wall.thickness = 0;
    wall.z0 = front - s.wallThickness;
    wall.z1 = front;
    AddTube(&fw, wall);
    wall.z0 = rear;
    wall.z1 = rear + s.wallThickness;
    AddTube(&rw, wall);

    // The docking ring round the door, its face at the port; the door in it.
    if (facts.dockPos.z <= front) {
        *error = "the docking port is not in front of the front wall";
        return false;
    }
    Tube ring;
    ring.segments = s.segments;
    ring.cx = facts.dockPos.x;
    ring.cy = facts.dockPos.y;
    ring.rx = ring.ry = s.dockRadius;
    ring.thickness = s.dockRing;
    ring.z0 = front - 0.01;
    ring.z1 = facts.dockPos.z;
    AddTube(&fw, ring);
    // The door, a little inside the ring and a little behind its face.
    Tube hatch = ring;
    hatch.rx = hatch.ry = s.dockRadius - s.dockRing - 0.005;
    hatch.thickness = 0;
    hatch.z0 = front - 0.02;
    hatch.z1 = facts.dockPos.z - s.hatchRecess;
    AddTube(&fw, hatch);

    for (const Beacon &b : facts.beacons)
        AddLight(b.pos.z > 0 ? &fw : &rw, b.pos, s.lightSize, b.pos.z > 0 ? front : rear, b.pos.z > 0 ? 1 : -1);
    if (facts.camera.z <= front) {
        *error = "the camera is not in front of the front wall";
        return false;
    }
    AddCamera(&fw, facts.camera, s.cameraSize, front);
    AddFloor(&floor, facts.touchdown, s);

    // ---- The burnt shelter: the hull and walls sagged onto a floor that
    // lies as low as the wreck's touchdown points say. ----
    Mesh wreck;
    wreck.groups.resize(roles.count);
    wreck.materials = {Matte("koba_charred_skin", 0.13, 0.10, 0.09, 0.05),
                       Matte("koba_charred_wall", 0.30, 0.28, 0.26, 0.1), Matte("koba_charred_floor", 0.10, 0.10, 0.10, 0.05)};
    for (int g = 0; g < roles.count; ++g) wreck.groups[g].material = g == roles.hull ? 1 : g == roles.floor ? 3 : 2;
    AddFloor(&wreck.groups[roles.floor], facts.wreckTouchdown, s);
    double wreckFloorTop = wreck.groups[roles.floor].vertices[0].pos.y;
    for (const Vertex &v : wreck.groups[roles.floor].vertices) wreckFloorTop = std::max(wreckFloorTop, v.pos.y);
    Tube sag = t;
    sag.ry = radius * s.wreckHeight;
    sag.cy = wreckFloorTop + sag.ry;
    AddTube(&wreck.groups[roles.hull], sag);
    Tube sagWall = wall;
    sagWall.rx = wallRadius;
    sagWall.ry = wallRadius * s.wreckHeight;
    sagWall.cy = sag.cy;
    sagWall.z0 = front - s.wallThickness;
    sagWall.z1 = front;
    AddTube(&wreck.groups[roles.frontWall], sagWall);
    sagWall.z0 = rear;
    sagWall.z1 = rear + s.wallThickness;
    AddTube(&wreck.groups[roles.rearWall], sagWall);

    // ---- The covers: a hood in two halves round the folded shelter,
    // open below, where the shelter's floor is. ----
    Box folded;
    for (const Group &g : AtState(facts, shelter, 0).groups)
        for (const Vertex &v : g.vertices) folded.Take(v.pos);
    Vec3 in0 = {folded.min.x - s.coverGap, folded.min.y, folded.min.z - s.coverGap};
    Vec3 in1 = {folded.max.x + s.coverGap, folded.max.y + s.coverGap, folded.max.z + s.coverGap};
    double c = s.coverThickness, mid = axisX;
    ShelterMesh covers[2];
    for (int side = 0; side < 2; ++side) {
        Mesh &m = covers[side].mesh;
        m.materials = {Matte("koba_cover", 0.93, 0.91, 0.84, 0.5)};
        m.groups.resize(1);
        Group &g = m.groups[0];
        g.material = 1;
        // Left: the side wall from the outside in, then the half up to the
        // middle; the right half mirrors it. The cells of the hollow are
        // the half's middle column below the top, between the end walls.
        std::vector<double> xs = side == 0 ? std::vector<double>{in0.x - c, in0.x, mid}
                                           : std::vector<double>{mid, in1.x, in1.x + c};
        int hollowX = side == 0 ? 1 : 0;
        AddCells(&g, xs, {in0.y, in1.y, in1.y + c}, {in0.z - c, in0.z, in1.z, in1.z + c},
                 [hollowX](int i, int j, int k) { return !(i == hollowX && j == 0 && k == 1); });
    }
    covers[0].file = "tarn/koba_cover_left.msh";
    covers[1].file = "tarn/koba_cover_right.msh";

    out->clear();
    out->push_back({MeshFile(facts.shelterMesh), shelter});
    out->push_back({MeshFile(facts.burntMesh), wreck});
    out->push_back(covers[0]);
    out->push_back(covers[1]);
    return true;
}

}  // namespace mesh
