// The MSHX1 text: writing and reading.
#include "tools/mesh/Mesh.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace mesh {

Vec3 operator+(const Vec3 &a, const Vec3 &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3 &a, const Vec3 &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3 &a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(const Vec3 &a, const Vec3 &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3 &a, const Vec3 &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3 &a) { return std::sqrt(Dot(a, a)); }
// A zero vector has no direction and comes back unchanged, so nothing is divided by zero; callers
// that use the result as a direction then get zero from Dot.
Vec3 Unit(const Vec3 &a) {
    double l = Length(a);
    return l > 0 ? a * (1.0 / l) : a;
}

namespace {

// Fixed decimals, and no "-0.0000" for a value that rounds to zero.
std::string Num(double v, int decimals = 4) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // The sign goes when the text holds nothing but '-', '0' and '.': at four decimals -0.00004
    // prints as "-0.0000" and becomes "0.0000", while -0.0001 keeps its sign because of the 1.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string ColourLine(const Colour &c) {
    return Num(c.r, 3) + " " + Num(c.g, 3) + " " + Num(c.b, 3) + " " + Num(c.a, 3);
}

}  // namespace

// The order of the lines is the one ReadMesh expects, so the two must change together. Materials
// come twice: first the list of names, then one block per material in the same order, headed by
// its name again.
std::string WriteMesh(const Mesh &m) {
    std::string out = "MSHX1\nGROUPS " + std::to_string(m.groups.size()) + "\n";
    for (const Group &g : m.groups) {
        // Group::material goes out as it is, 1-based with 0 for none. Texture 0 goes with the
        // empty TEXTURES list at the end.
        out += "MATERIAL " + std::to_string(g.material) + "\nTEXTURE 0\n";
        out += "GEOM " + std::to_string(g.vertices.size()) + " " + std::to_string(g.triangles.size()) + "\n";
        for (const Vertex &v : g.vertices)
            out += Num(v.pos.x) + " " + Num(v.pos.y) + " " + Num(v.pos.z) + " " + Num(v.normal.x) + " " +
                   Num(v.normal.y) + " " + Num(v.normal.z) + " " + Num(v.u) + " " + Num(v.v) + "\n";
        for (const auto &t : g.triangles)
            out += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
    }
    out += "MATERIALS " + std::to_string(m.materials.size()) + "\n";
    for (const Material &mat : m.materials) out += mat.name + "\n";
    for (const Material &mat : m.materials) {
        out += "MATERIAL " + mat.name + "\n";
        out += ColourLine(mat.diffuse) + "\n" + ColourLine(mat.ambient) + "\n";
        // The specular line carries five numbers, the colour and then the exponent; the other
        // three colour lines carry four.
        out += ColourLine(mat.specular) + " " + Num(mat.power, 1) + "\n" + ColourLine(mat.emissive) + "\n";
    }
    out += "TEXTURES 0\n";
    return out;
}

namespace {

// Reads the file line by line; every read names the line it failed on.
class LineReader {
public:
    explicit LineReader(const std::string &text) : in_(text) {}

    // Splits the next line at white space. A blank line succeeds with no words, so it is the
    // callers' word counts that turn it down. At the end of the text the error names the line that
    // would have come next, hence the + 1.
    bool Next(std::vector<std::string> *words, std::string *error) {
        std::string line;
        if (!std::getline(in_, line)) {
            *error = "line " + std::to_string(lineNo_ + 1) + ": unexpected end of file";
            return false;
        }
        ++lineNo_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ws(line);
        words->clear();
        std::string w;
        while (ws >> w) words->push_back(w);
        return true;
    }
    // Uses up the rest of the text without counting its lines, so Where() afterwards still names
    // the last line that Next() read.
    bool AtEnd() {
        std::string rest;
        while (std::getline(in_, rest))
            if (rest.find_first_not_of(" \t\r") != std::string::npos) return false;
        return true;
    }
    std::string Where() const { return "line " + std::to_string(lineNo_); }

private:
    std::istringstream in_;
    int lineNo_ = 0;
};

// The whole word has to be a number: "1.5x" stops strtod before the end and fails. The isfinite
// test refuses "nan" and "inf", which strtod accepts, and values too large for a double, which it
// turns into infinity.
bool Number(const std::string &s, double *v) {
    char *end = nullptr;
    *v = strtod(s.c_str(), &end);
    return end && *end == 0 && !s.empty() && std::isfinite(*v);
}

// A value too large for a long comes back from strtol as LONG_MAX, which the test against max
// turns down as long as max is smaller. A max of -1 lets no value through.
bool Count(const std::string &s, long max, long *v) {
    char *end = nullptr;
    *v = strtol(s.c_str(), &end, 10);
    return end && *end == 0 && !s.empty() && *v >= 0 && *v <= max;
}

// "KEY n" with n from 0 to max.
bool KeyCount(LineReader &r, const char *key, long max, long *n, std::string *error) {
    std::vector<std::string> w;
    if (!r.Next(&w, error)) return false;
    if (w.size() != 2 || w[0] != key || !Count(w[1], max, n)) {
        *error = r.Where() + ": expected " + key + " and a count up to " + std::to_string(max);
        return false;
    }
    return true;
}

// On success *v holds exactly n numbers, which is what lets the callers index it without a check.
// The loop stops at the first bad word.
bool Numbers(LineReader &r, size_t n, std::vector<double> *v, std::string *error) {
    std::vector<std::string> w;
    if (!r.Next(&w, error)) return false;
    v->assign(n, 0);
    bool ok = w.size() == n;
    for (size_t i = 0; ok && i < n; ++i) ok = Number(w[i], &(*v)[i]);
    if (!ok) *error = r.Where() + ": expected " + std::to_string(n) + " numbers";
    return ok;
}

// Takes the first four numbers and ignores what follows, so the specular line's five can be passed
// as they are. Fewer than four would read past the end.
Colour ToColour(const std::vector<double> &v) { return {v[0], v[1], v[2], v[3]}; }

// Upper limit for the vertices and for the triangles of one group; it also keeps an index well
// within int for the casts in ReadMesh.
const long MAX_ITEMS = 1000000;

}  // namespace

// Everything is read into a local mesh and copied to *out after the last check, so a failed read
// leaves the caller's mesh as it was.
bool ReadMesh(const std::string &text, Mesh *out, std::string *error) {
    LineReader r(text);
    std::vector<std::string> w;
    Mesh m;
    if (!r.Next(&w, error)) return false;
    if (w.size() != 1 || w[0] != "MSHX1") {
        *error = r.Where() + ": expected MSHX1";
        return false;
    }
    long groups = 0;
    if (!KeyCount(r, "GROUPS", 10000, &groups, error)) return false;
    for (long gi = 0; gi < groups; ++gi) {
        Group g;
        long material = 0, texture = 0, nv = 0, nt = 0;
        // The texture number has to be there and be a valid count, but it is not kept: Group has
        // no place for it.
        if (!KeyCount(r, "MATERIAL", 10000, &material, error) || !KeyCount(r, "TEXTURE", 10000, &texture, error))
            return false;
        g.material = (int)material;
        if (!r.Next(&w, error)) return false;
        if (w.size() != 3 || w[0] != "GEOM" || !Count(w[1], MAX_ITEMS, &nv) || !Count(w[2], MAX_ITEMS, &nt)) {
            *error = r.Where() + ": expected GEOM and two counts";
            return false;
        }
        std::vector<double> v;
        for (long i = 0; i < nv; ++i) {
            if (!Numbers(r, 8, &v, error)) return false;
            g.vertices.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], v[7]});
        }
        for (long i = 0; i < nt; ++i) {
            if (!r.Next(&w, error)) return false;
            std::array<int, 3> t{};
            long idx = 0;
            bool ok = w.size() == 3;
            for (int k = 0; ok && k < 3; ++k) {
                // The largest index is nv - 1: with 4 vertices 0 to 3 pass. In a group without
                // vertices the limit is -1, so any triangle there is refused.
                ok = Count(w[k], nv - 1, &idx);
                t[k] = (int)idx;
            }
            if (!ok) {
                *error = r.Where() + ": expected three vertex indices below " + std::to_string(nv);
                return false;
            }
            g.triangles.push_back(t);
        }
        m.groups.push_back(g);
    }
    long materials = 0;
    if (!KeyCount(r, "MATERIALS", 10000, &materials, error)) return false;
    for (long i = 0; i < materials; ++i) {
        if (!r.Next(&w, error)) return false;
        // A name is a single word, because the line is split at white space.
        if (w.size() != 1) {
            *error = r.Where() + ": expected a material name";
            return false;
        }
        Material mat;
        mat.name = w[0];
        m.materials.push_back(mat);
    }
    for (Material &mat : m.materials) {
        if (!r.Next(&w, error)) return false;
        // The blocks must follow the order of the name list, with the same names; one out of place
        // is an error, not looked up.
        if (w.size() != 2 || w[0] != "MATERIAL" || w[1] != mat.name) {
            *error = r.Where() + ": expected MATERIAL " + mat.name;
            return false;
        }
        std::vector<double> v;
        if (!Numbers(r, 4, &v, error)) return false;
        mat.diffuse = ToColour(v);
        if (!Numbers(r, 4, &v, error)) return false;
        mat.ambient = ToColour(v);
        if (!Numbers(r, 5, &v, error)) return false;
        mat.specular = ToColour(v);
        mat.power = v[4];
        if (!Numbers(r, 4, &v, error)) return false;
        mat.emissive = ToColour(v);
    }
    long textures = 0;
    if (!KeyCount(r, "TEXTURES", 10000, &textures, error)) return false;
    if (textures != 0) {
        *error = r.Where() + ": texture names are not read";
        return false;
    }
    if (!r.AtEnd()) {
        *error = r.Where() + ": text after TEXTURES";
        return false;
    }
    // Groups come before the materials in the text, so their material numbers can be checked only
    // now. The numbers are 1-based, so one equal to the count is valid: with 2 materials 0, 1 and
    // 2 pass and 3 fails.
    for (const Group &g : m.groups)
        if (g.material > (int)m.materials.size()) {
            *error = "a group names material " + std::to_string(g.material) + " of " +
                     std::to_string(m.materials.size());
            return false;
        }
    *out = m;
    return true;
}

}  // namespace mesh
