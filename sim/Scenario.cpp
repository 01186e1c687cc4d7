// Scenario files: the vessel's standard lines (ParseScenarioLineEx,
// SaveDefaultState), the line streams of oapiReadScenario_nextline and
// oapiWriteScenario_string, and whole scenario files.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sim/Platform.h"
#include "sim/WorldState.h"

namespace sim {

namespace {
const double kDeg = 3.14159265358979323846 / 180.0;

std::string Trim(const std::string &s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> Words(const char *s) {
    std::vector<std::string> out;
    std::string cur;
    for (; *s; ++s) {
        if (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += *s;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool Number(const std::string &s, double *out) {
    if (s.empty()) return false;
    char *end = nullptr;
    errno = 0;
    double d = strtod(s.c_str(), &end);
    if (end == s.c_str() || *end || !std::isfinite(d)) return false;
    *out = d;
    return true;
}

// A whole number from 0 to max written as digits, such as a port or a channel.
bool Count(const std::string &s, unsigned long max, unsigned long *out) {
    if (s.empty() || s.size() > 10) return false;
    unsigned long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (unsigned long)(c - '0');
    }
    if (v > max) return false;
    *out = v;
    return true;
}

// The largest port index and channel the lines may name.
const unsigned long kMaxPort = 1000;
const unsigned long kMaxChannel = 100000;

bool Vector(const std::vector<std::string> &w, VECTOR3 *out) {
    double x, y, z;
    if (w.size() < 4 || !Number(w[1], &x) || !Number(w[2], &y) || !Number(w[3], &z)) return false;
    *out = _V(x, y, z);
    return true;
}

// A number as saved: rounded to its printed digits first, so that a value
// that prints as zero never comes out as "-0.000".
std::string Fixed(double x, int digits) {
    double scale = pow(10.0, digits);
    double r = std::round(x * scale) / scale;
    if (r == 0) r = 0;
    char buf[64];
    snprintf(buf, sizeof buf, "%.*f", digits, r);
    return buf;
}

std::string Fixed3(const VECTOR3 &v, int digits) {
    return Fixed(v.x, digits) + " " + Fixed(v.y, digits) + " " + Fixed(v.z, digits);
}

bool AllZero(const std::string &s) {
    for (char c : s)
        if (c != '0' && c != '.' && c != ' ' && c != '-') return false;
    return true;
}

ScenarioStream *Stream(FILEHANDLE f) { return reinterpret_cast<ScenarioStream *>(f); }
}  // namespace

void FillStatus2(const HostVesselData *v, VESSELSTATUS2 *vs) {
    vs->rbody = BodyHandle();
    vs->base = nullptr;
    vs->port = 0;
    vs->status = v->landed ? 1 : 0;
    vs->rpos = v->pos;
    vs->rvel = v->vel;
    vs->vrot = v->vrot;
    vs->arot = MatrixToEuler(v->rot);
    if (v->landed) {
        vs->surf_lng = v->lng;
        vs->surf_lat = v->lat;
        vs->surf_hdg = v->hdg;
    } else {
        SurfaceCoordinates(v->pos, &vs->surf_lng, &vs->surf_lat);
        vs->surf_hdg = 0;
    }
    vs->fuel = 0;
    if (!v->propellants.empty() && v->propellants[0].maxMass > 0)
        vs->fuel = v->propellants[0].mass / v->propellants[0].maxMass;
}

VESSELSTATUS2 Status1To2(const VESSELSTATUS &status) {
    VESSELSTATUS2 vs;
    memset(&vs, 0, sizeof vs);
    vs.version = 2;
    vs.status = status.status;
    vs.rpos = status.rpos;
    vs.rvel = status.rvel;
    vs.vrot = status.vrot;
    vs.arot = status.arot;
    if (status.status == 1) {
        // Landed: the point below rpos, heading from the orientation.
        HostVesselData tmp;
        tmp.pos = status.rpos;
        tmp.rot = EulerToMatrix(status.arot);
        LandHere(&tmp);
        vs.surf_lng = tmp.lng;
        vs.surf_lat = tmp.lat;
        vs.surf_hdg = tmp.hdg;
    }
    return vs;
}

void ApplyStatus2(HostVesselData *v, const VESSELSTATUS2 &vs) {
    if (vs.status == 1) {
        PlaceLanded(v, vs.surf_lng, vs.surf_lat, vs.surf_hdg);
    } else {
        v->landed = false;
        v->groundContact = false;
        v->pos = vs.rpos;
        v->vel = vs.rvel;
        v->rot = EulerToMatrix(vs.arot);
        v->vrot = vs.vrot;
        SurfaceCoordinates(v->pos, &v->lng, &v->lat);
        UpdateDerived(v);
    }
    // The stand-in's flag 1: every tank at the level given by fuel.
    if (vs.flag & 1) {
        for (PropellantRecord &p : v->propellants) p.mass = p.maxMass * vs.fuel;
    }
    PlaceFollowers();
}

void ResolveDockInfo(HostVesselData *v);

}  // namespace sim

using namespace sim;

bool VESSEL::ParseScenarioLineEx(char *line, void *status) const {
    if (!line) return false;
    VESSELSTATUS2 dummy;
    memset(&dummy, 0, sizeof dummy);
    VESSELSTATUS2 *vs = status ? static_cast<VESSELSTATUS2 *>(status) : &dummy;
    std::vector<std::string> w = Words(line);
    if (w.empty()) return false;
    const char *key = w[0].c_str();
    VECTOR3 v3;
    double d;
    if (!KOBA_STRICMP(key, "STATUS")) {
        if (w.size() < 2) return false;
        vs->status = KOBA_STRICMP(w[1].c_str(), "Landed") == 0 ? 1 : 0;
        return true;
    }
    if (!KOBA_STRICMP(key, "POS")) {
        double lng, lat;
        if (w.size() < 3 || !Number(w[1], &lng) || !Number(w[2], &lat)) return false;
        vs->surf_lng = lng * kDeg;
        vs->surf_lat = lat * kDeg;
        return true;
    }
    if (!KOBA_STRICMP(key, "HEADING")) {
        if (w.size() < 2 || !Number(w[1], &d)) return false;
        vs->surf_hdg = d * kDeg;
        return true;
    }
    if (!KOBA_STRICMP(key, "ALT")) {
        if (w.size() < 2 || !Number(w[1], &d)) return false;
        host_->pendingAlt = true;
        host_->pendingAltValue = d;
        return true;
    }
    if (!KOBA_STRICMP(key, "RPOS")) {
        if (!Vector(w, &v3)) return false;
        vs->rpos = v3;
        host_->pendingRpos = true;
        return true;
    }
    if (!KOBA_STRICMP(key, "RVEL")) {
        if (!Vector(w, &v3)) return false;
        vs->rvel = v3;
        return true;
    }
    if (!KOBA_STRICMP(key, "AROT")) {
        if (!Vector(w, &v3)) return false;
        vs->arot = Scale(v3, kDeg);
        host_->pendingArot = true;
        return true;
    }
    if (!KOBA_STRICMP(key, "VROT")) {
        if (!Vector(w, &v3)) return false;
        vs->vrot = Scale(v3, kDeg);
        return true;
    }
    if (!KOBA_STRICMP(key, "FUEL")) {
        if (w.size() < 2 || !Number(w[1], &d)) return false;
        if (d < 0) d = 0;
        if (d > 1) d = 1;
        vs->fuel = d;
        for (PropellantRecord &p : host_->propellants) p.mass = p.maxMass * d;
        return true;
    }
    if (!KOBA_STRICMP(key, "PRPLEVEL")) {
        for (size_t i = 1; i < w.size(); ++i) {
            size_t colon = w[i].find(':');
            if (colon == std::string::npos) return false;
            unsigned long idx;
            double level;
            if (!Count(w[i].substr(0, colon), kMaxPort, &idx) || !Number(w[i].substr(colon + 1), &level))
                return false;
            if (level < 0) level = 0;
            if (level > 1) level = 1;
            if (idx < host_->propellants.size()) {
                PropellantRecord &p = host_->propellants[idx];
                p.mass = p.maxMass * level;
            }
        }
        return true;
    }
    if (!KOBA_STRICMP(key, "DOCKINFO")) {
        const char *rest = line + (strstr(line, key) - line) + strlen(key);
        for (const std::string &item : Words(rest)) {
            size_t colon = item.find(':');
            unsigned long port;
            if (colon == std::string::npos || !Count(item.substr(0, colon), kMaxPort, &port)) return false;
            host_->pendingDockInfo.push_back({(int)port, item.substr(colon + 1)});
        }
        return true;
    }
    if (!KOBA_STRICMP(key, "XPDR")) {
        unsigned long ch;
        if (w.size() < 2 || !Count(w[1], kMaxChannel, &ch)) return false;
        host_->transponderEnabled = true;
        host_->transponderChannel = ch;
        return true;
    }
    if (!KOBA_STRICMP(key, "IDS")) {
        // IDS port:channel range [port:channel range ...]
        for (size_t i = 1; i < w.size(); i += 2) {
            size_t colon = w[i].find(':');
            if (colon == std::string::npos) return false;
            unsigned long port, ch;
            if (!Count(w[i].substr(0, colon), kMaxPort, &port) || !Count(w[i].substr(colon + 1), kMaxChannel, &ch))
                return false;
            if (port < host_->docks.size()) {
                DockRecord &dk = host_->docks[port];
                dk.idsEnabled = true;
                dk.idsChannel = ch;
            }
        }
        return true;
    }
    if (!KOBA_STRICMP(key, "NAVFREQ")) {
        std::string rest;
        for (size_t i = 1; i < w.size(); ++i) rest += (i > 1 ? " " : "") + w[i];
        host_->navFreq = rest;
        return true;
    }
    return false;
}

void VESSEL::SaveDefaultState(FILEHANDLE scn) const {
    const HostVesselData *v = host_;
    if (v->landed) {
        oapiWriteScenario_string(scn, "STATUS", (std::string("Landed ") + BodyName()).c_str());
        oapiWriteScenario_string(scn, "POS", (Fixed(v->lng / kDeg, 7) + " " + Fixed(v->lat / kDeg, 7)).c_str());
        oapiWriteScenario_string(scn, "HEADING", Fixed(v->hdg / kDeg, 2).c_str());
    } else {
        oapiWriteScenario_string(scn, "STATUS", (std::string("Orbiting ") + BodyName()).c_str());
        oapiWriteScenario_string(scn, "RPOS", Fixed3(v->pos, 3).c_str());
        oapiWriteScenario_string(scn, "RVEL", Fixed3(v->vel, 4).c_str());
        oapiWriteScenario_string(scn, "AROT", Fixed3(Scale(MatrixToEuler(v->rot), 1 / kDeg), 3).c_str());
        std::string vrot = Fixed3(Scale(v->vrot, 1 / kDeg), 4);
        if (!AllZero(vrot)) oapiWriteScenario_string(scn, "VROT", vrot.c_str());
    }
    if (!v->propellants.empty()) {
        std::string levels;
        for (size_t i = 0; i < v->propellants.size(); ++i) {
            const PropellantRecord &p = v->propellants[i];
            double level = p.maxMass > 0 ? p.mass / p.maxMass : 0;
            levels += (i ? " " : "") + std::to_string(i) + ":" + Fixed(level, 6);
        }
        oapiWriteScenario_string(scn, "PRPLEVEL", levels.c_str());
    }
    std::string dockinfo, ids;
    for (size_t i = 0; i < v->docks.size(); ++i) {
        const DockRecord &d = v->docks[i];
        HostVesselData *m = d.mate ? RecordOf(U32ToHandle(d.mate)) : nullptr;
        if (m) dockinfo += (dockinfo.empty() ? "" : " ") + std::to_string(i) + ":" + std::to_string(d.matePort) + "," + m->name;
        if (d.idsEnabled) ids += (ids.empty() ? "" : " ") + std::to_string(i) + ":" + std::to_string(d.idsChannel) + " 100";
    }
    if (!dockinfo.empty()) oapiWriteScenario_string(scn, "DOCKINFO", dockinfo.c_str());
    if (v->transponderEnabled) oapiWriteScenario_string(scn, "XPDR", std::to_string(v->transponderChannel).c_str());
    if (!ids.empty()) oapiWriteScenario_string(scn, "IDS", ids.c_str());
}

extern "C" {

OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, const char *item, const char *string) {
    ScenarioStream *s = Stream(scn);
    if (!s || !s->writing || !item) return;
    std::string line = item;
    if (string) {
        line += ' ';
        line += string;
    }
    s->lines.push_back(line);
}

OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char *&line) {
    ScenarioStream *s = Stream(scn);
    if (!s || s->writing || s->next >= s->lines.size()) return false;
    const std::string &l = s->lines[s->next++];
    // A writable copy with room to spare: modules cut lines up in place.
    s->buffer.assign(std::max<size_t>(l.size() + 1, 512), 0);
    memcpy(s->buffer.data(), l.data(), l.size());
    line = s->buffer.data();
    return true;
}

}  // extern "C"

// ---- Whole scenario files -------------------------------------------------------

namespace sim {

namespace {

struct ShipBlock {
    std::string name, className;
    int line;
    std::vector<std::string> lines;
};

struct ScenarioFile {
    std::vector<std::pair<std::string, std::string>> environment;  // key, rest of the line
    std::string focus;
    int focusLine = 0;
    std::vector<ShipBlock> ships;
};

bool Fail(const std::string &path, int line, const std::string &what) {
    W().lastError = path + ":" + std::to_string(line) + ": " + what;
    return false;
}

bool ReadLines(const std::string &path, std::vector<std::string> *lines) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        W().lastError = path + ": cannot open the scenario file";
        return false;
    }
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
    bool bad = ferror(f) != 0;
    fclose(f);
    if (bad) {
        W().lastError = path + ": cannot read the scenario file";
        return false;
    }
    size_t start = 0;
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos) nl = all.size();
        std::string l = all.substr(start, nl - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // A scenario is text: a NUL byte would end the line early for every
        // reader behind this one.
        if (l.find('\0') != std::string::npos)
            return Fail(path, (int)lines->size() + 1, "expected text, found a NUL byte");
        lines->push_back(l);
        start = nl + 1;
    }
    return true;
}

bool Parse(const std::string &path, ScenarioFile *out) {
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines)) return false;
    size_t i = 0;
    auto lineNo = [&](size_t idx) { return (int)idx + 1; };
    while (i < lines.size()) {
        std::string t = Trim(lines[i]);
        if (t.empty() || t[0] == ';') {
            ++i;
            continue;
        }
        if (t.compare(0, 6, "BEGIN_") != 0)
            return Fail(path, lineNo(i), "expected a BEGIN_ section, found \"" + t.substr(0, 40) + "\"");
        std::string section = Words(t.c_str())[0].substr(6);
        size_t open = i++;
        if (section == "ENVIRONMENT" || section == "FOCUS") {
            for (;; ++i) {
                if (i >= lines.size()) return Fail(path, lineNo(open), "expected END_" + section);
                std::string l = Trim(lines[i]);
                if (l == "END_" + section) break;
                if (l.empty()) continue;
                std::vector<std::string> w = Words(l.c_str());
                std::string rest = Trim(l.substr(w[0].size()));
                if (section == "FOCUS") {
                    if (w[0] == "Ship") {
                        if (rest.empty()) return Fail(path, lineNo(i), "expected Ship NAME");
                        out->focus = rest;
                        out->focusLine = lineNo(i);
                    }
                    continue;
                }
                if (w[0] == "Date" && w.size() >= 2 && w[1] == "MJD") {
                    out->environment.push_back({"MJD", Trim(rest.substr(3))});
                    continue;
                }
                if (w[0] == "Body") {
                    if (KOBA_STRICMP(rest.c_str(), "Moon") && KOBA_STRICMP(rest.c_str(), "Earth"))
                        return Fail(path, lineNo(i), "expected Body Moon or Body Earth");
                }
                if (w[0] == "FlightModel") {
                    if (rest != "0" && rest != "1") return Fail(path, lineNo(i), "expected FlightModel 0 or 1");
                }
                out->environment.push_back({w[0], rest});
            }
            ++i;
            continue;
        }
        if (section == "SHIPS") {
            for (;;) {
                if (i >= lines.size()) return Fail(path, lineNo(open), "expected END_SHIPS");
                std::string l = Trim(lines[i]);
                if (l == "END_SHIPS") break;
                if (l.empty()) {
                    ++i;
                    continue;
                }
                ShipBlock ship;
                ship.line = lineNo(i);
                size_t colon = l.find(':');
                ship.name = Trim(l.substr(0, colon));
                ship.className = colon == std::string::npos ? ship.name : Trim(l.substr(colon + 1));
                if (ship.name.empty() || ship.className.empty() || ship.name.find(' ') != std::string::npos)
                    return Fail(path, lineNo(i), "expected NAME:CLASS");
                for (++i;; ++i) {
                    if (i >= lines.size()) return Fail(path, ship.line, "expected END after the lines of " + ship.name);
                    std::string b = Trim(lines[i]);
                    if (b == "END") break;
                    if (b == "END_SHIPS") return Fail(path, lineNo(i), "expected END after the lines of " + ship.name);
                    if (b.empty()) continue;
                    // Leading whitespace goes; the rest of the line is the vessel's.
                    size_t lead = lines[i].find_first_not_of(" \t");
                    ship.lines.push_back(lines[i].substr(lead));
                }
                ++i;
                out->ships.push_back(ship);
            }
            ++i;
            continue;
        }
        // A section the stand-in does not use: closed by END_<name>, or by a
        // bare END (BEGIN_ExtMFD) unless it holds free text (the DESC kinds).
        bool freeText = section.size() >= 4 && section.compare(section.size() - 4, 4, "DESC") == 0;
        for (;; ++i) {
            if (i >= lines.size()) return Fail(path, lineNo(open), "expected END_" + section);
            std::string l = Trim(lines[i]);
            if (l == "END_" + section || (l == "END" && !freeText)) break;
        }
        ++i;
    }
    if (!out->focus.empty()) {
        bool found = false;
        for (const ShipBlock &s : out->ships) found = found || s.name == out->focus;
        if (!found) return Fail(path, out->focusLine, "expected the focus ship " + out->focus + " in BEGIN_SHIPS");
    }
    return true;
}

bool CheckClasses(const std::string &path, const ScenarioFile &scn, const LoadOptions &options) {
    if (options.unknownClassesAsPlain) return true;
    for (const ShipBlock &s : scn.ships) {
        ClassInfo info;
        std::string err;
        if (!ResolveClass(s.className, &info, &err))
            return Fail(path, s.line, "unknown vessel class " + s.className + " (" + err + ")");
    }
    return true;
}

}  // namespace

bool CheckScenario(const std::string &path, const LoadOptions &options) {
    ScenarioFile scn;
    return Parse(path, &scn) && CheckClasses(path, scn, options);
}

bool LoadScenario(const std::string &path, const LoadOptions &options) {
    ScenarioFile scn;
    if (!Parse(path, &scn) || !CheckClasses(path, scn, options)) return false;
    WorldState &w = W();
    for (auto &kv : scn.environment) {
        if (kv.first == "Body") w.options.body = KOBA_STRICMP(kv.second.c_str(), "Earth") == 0 ? "Earth" : "Moon";
        if (kv.first == "FlightModel") w.options.flightModel = atoi(kv.second.c_str());
    }
    w.environment = scn.environment;
    std::vector<uint32_t> created;
    for (const ShipBlock &s : scn.ships) {
        HostVesselData *v = CreateVesselRecord(s.name, s.className, nullptr, &s.lines, false,
                                               options.unknownClassesAsPlain);
        if (!v) return Fail(path, s.line, "cannot create " + s.name + ": " + w.lastError);
        created.push_back(v->handle);
    }
    for (uint32_t h : created)
        if (HostVesselData *v = RecordOf(U32ToHandle(h))) ResolveDockInfo(v);
    for (uint32_t h : created) {
        HostVesselData *v = RecordOf(U32ToHandle(h));
        if (!v || !v->iface2) continue;
        CallbackScope scope(v);
        v->iface2->clbkPostCreation();
    }
    HostVesselData *f = scn.focus.empty() ? nullptr : RecordByName(scn.focus);
    if (!f && !w.vessels.empty()) f = w.vessels.front();
    if (f) SetFocus(HandleOf(f));
    CheckDebugLine();
    return true;
}

const std::string &ScenarioEnvironmentLine(const std::string &key) {
    static const std::string empty;
    for (auto &kv : W().environment)
        if (kv.first == key) return kv.second;
    return empty;
}

bool SaveScenario(const std::string &path, const std::string &label) {
    WorldState &w = W();
    std::string out;
    out += "BEGIN_ENVIRONMENT\n";
    std::string system = ScenarioEnvironmentLine("System");
    out += "  System " + (system.empty() ? std::string("Sol") : system) + "\n";
    char mjd[64];
    snprintf(mjd, sizeof mjd, "%.6f", MjdNow());
    out += std::string("  Date MJD ") + mjd + "\n";
    out += std::string("  Body ") + BodyName() + "\n";
    out += "  FlightModel " + std::to_string(w.options.flightModel) + "\n";
    for (auto &kv : w.environment) {
        if (kv.first == "System" || kv.first == "MJD" || kv.first == "Body" || kv.first == "FlightModel") continue;
        out += "  " + kv.first + (kv.second.empty() ? "" : " " + kv.second) + "\n";
    }
    out += "END_ENVIRONMENT\n\n";
    if (HostVesselData *f = RecordOf(U32ToHandle(w.focus))) out += "BEGIN_FOCUS\n  Ship " + f->name + "\nEND_FOCUS\n\n";
    out += "BEGIN_SHIPS\n";
    std::vector<uint32_t> order;
    for (HostVesselData *v : w.vessels) order.push_back(v->handle);
    for (uint32_t h : order) {
        HostVesselData *v = RecordOf(U32ToHandle(h));
        if (!v) continue;
        out += v->name + ":" + v->className + "\n";
        for (const std::string &l : SaveVesselLines(U32ToHandle(h))) out += "  " + l + "\n";
        out += "END\n";
    }
    out += "END_SHIPS\n";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) {
        w.lastError = path + ": cannot write the scenario file";
        return false;
    }
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = (fclose(f) == 0) && ok;
    if (!ok) {
        w.lastError = path + ": cannot write the scenario file";
        return false;
    }
    Transcript("saved", label.empty() ? path : label);
    return true;
}

}  // namespace sim
