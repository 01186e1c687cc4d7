// A mesh in the simulator's text mesh format (MSHX1): groups of vertices and
// triangles, each group with one material, and the materials by name. The
// frame is the simulator's, left-handed: x right, y up, z forward; a front
// face is wound clockwise seen from outside, so that (b - a) x (c - a) of a
// triangle a b c points out of the solid.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace mesh {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator+(const Vec3 &a, const Vec3 &b);
Vec3 operator-(const Vec3 &a, const Vec3 &b);
Vec3 operator*(const Vec3 &a, double k);
double Dot(const Vec3 &a, const Vec3 &b);
Vec3 Cross(const Vec3 &a, const Vec3 &b);
double Length(const Vec3 &a);
Vec3 Unit(const Vec3 &a);

struct Vertex {
    Vec3 pos;     // m
    Vec3 normal;  // unit
    double u = 0, v = 0;
};

struct Group {
    int material = 0;     // 1-based index into Mesh::materials, 0 none
    std::vector<Vertex> vertices;
    std::vector<std::array<int, 3>> triangles;  // 0-based vertex indices
};

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

struct Material {
    std::string name;
    Colour diffuse, ambient, specular, emissive;
    double power = 0;  // specular exponent
};

struct Mesh {
    std::vector<Group> groups;
    std::vector<Material> materials;
};

// The whole file's text, numbers with fixed decimals so that a build gives
// the same bytes on every machine.
std::string WriteMesh(const Mesh &m);
// Reads a file's text back; false with *error saying which line is wrong.
// Every count and index is checked against what the file holds.
bool ReadMesh(const std::string &text, Mesh *out, std::string *error);

}  // namespace mesh
