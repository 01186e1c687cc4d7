// Scenario files: the vessel's standard lines (ParseScenarioLineEx,
// SaveDefaultState), the line streams of oapiReadScenario_nextline and
// oapiWriteScenario_string, and whole scenario files.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> Words(const char *s) {
    std::vector<std::string> out;
    out.reserve(8);
    while (*s) {
        while (IsSpace(*s)) ++s;
        const char *start = s;
        while (*s && !IsSpace(*s)) ++s;
        if (s > start) out.emplace_back(start, (size_t)(s - start));
    }
    return out;
}

// Whether the first word of line is key, letters compared without regard to
// case: without splitting the line, as every line of every ship is asked.
bool FirstWordIs(const char *line, const char *key) {
    while (IsSpace(*line)) ++line;
    const size_t n = strlen(key);
    return KOBA_STRNICMP(line, key, n) == 0 && (line[n] == '\0' || IsSpace(line[n]));
}

// A word of a line, in place: its first character and its length.
struct Word {
    const char *p = nullptr;
    size_t n = 0;
};

// The words of a line one after the other, split at blanks as Words splits
// them, without copying: the standard lines are read for every vessel.
class WordCursor {
public:
    explicit WordCursor(const char *line) : s_(line) {}
    bool Next(Word *w) {
        while (IsSpace(*s_)) ++s_;
        if (!*s_) return false;
        w->p = s_;
        while (*s_ && !IsSpace(*s_)) ++s_;
        w->n = (size_t)(s_ - w->p);
        return true;
    }

private:
    const char *s_;
};

// The whole of the n characters at p as a finite number. They are followed by
// a blank or the end of the line, which no number reads on into, so strtod
// ends where it would end on the characters alone; one that ends elsewhere
// (before, or after skipping the blanks of an empty text) is refused.
bool Number(const char *p, size_t n, double *out) {
    if (n == 0) return false;
    if (ReadShortDecimal(p, n, out)) return true;
    char *end = nullptr;
    double d = strtod(p, &end);
    if (end != p + n || !std::isfinite(d)) return false;
    *out = d;
    return true;
}
bool Number(const Word &w, double *out) { return Number(w.p, w.n, out); }

// A whole number from 0 to max written as digits, such as a port or a channel.
bool Count(const char *p, size_t n, unsigned long max, unsigned long *out) {
    if (n == 0 || n > 10) return false;
    unsigned long v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (unsigned long)(p[i] - '0');
    }
    if (v > max) return false;
    *out = v;
    return true;
}

// The next word as a number.
bool NextNumber(WordCursor &w, double *out) {
    Word word;
    return w.Next(&word) && Number(word, out);
}

// The largest port index and channel the lines may name.
const unsigned long kMaxPort = 1000;
const unsigned long kMaxChannel = 100000;

// The largest values of the position lines the stand-in saves so that they
// read back: beyond them a step's motion or the turn into radians and back
// leaves the finite numbers (RVEL 1e308 saved RPOS nan), and a value's
// digits the room of its text.
const double kMostMetres = 1e15;          // RPOS, ALT: over 6000 astronomical units
const double kMostMetresPerSecond = 1e9;  // RVEL: above the speed of light
const double kMostDegrees = 1e9;          // POS, HEADING, AROT; VROT in degrees a second

// The next word as a number of at most most either way.
bool NextNumberWithin(WordCursor &w, double most, double *out) { return NextNumber(w, out) && std::fabs(*out) <= most; }

bool Vector(WordCursor &w, double most, VECTOR3 *out) {
    double x, y, z;
    if (!NextNumberWithin(w, most, &x) || !NextNumberWithin(w, most, &y) || !NextNumberWithin(w, most, &z))
        return false;
    *out = _V(x, y, z);
    return true;
}

// A word "a:b" split at its first colon; false without one.
bool SplitAtColon(const Word &w, Word *before, Word *after) {
    const char *colon = static_cast<const char *>(memchr(w.p, ':', w.n));
    if (!colon) return false;
    before->p = w.p;
    before->n = (size_t)(colon - w.p);
    after->p = colon + 1;
    after->n = w.n - before->n - 1;
    return true;
}

}  // namespace

// A number as saved: rounded to its printed digits first, so that a value
// that prints as zero never comes out as "-0.000".
// Into out (64 bytes at least); the length written.
size_t WriteFixedDecimal(double x, int digits, char *out) {
    static const double kScale[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    double scale = digits >= 0 && digits <= 9 ? kScale[digits] : pow(10.0, digits);
    double units = std::round(x * scale);
    double r = units / scale;
    if (r == 0) r = 0;
    // r is the double nearest units / 10^digits; below 2^51 units its error
    // is far below half a unit of the last digit, so "%.*f" of r prints the
    // digits of units: written here without printf.
    if (digits >= 1 && digits <= 9 && std::fabs(units) < 2251799813685248.0) {
        unsigned long long n = (unsigned long long)std::fabs(units);
        char buf[32];
        int at = (int)sizeof buf;
        for (int i = 0; i < digits; ++i, n /= 10) buf[--at] = (char)('0' + n % 10);
        buf[--at] = '.';
        do {
            buf[--at] = (char)('0' + n % 10);
            n /= 10;
        } while (n != 0);
        if (r < 0) buf[--at] = '-';
        const size_t length = sizeof buf - (size_t)at;
        memcpy(out, buf + at, length);
        out[length] = '\0';
        return length;
    }
    const int n = snprintf(out, 64, "%.*f", digits, r);
    return n < 0 ? 0 : n < 64 ? (size_t)n : 63;
}

std::string FixedDecimal(double x, int digits) {
    char buf[64];
    const size_t n = WriteFixedDecimal(x, digits, buf);
    return std::string(buf, n);
}

// Its digits N (below 10^15 < 2^53) and 10^k, k the digits after the point,
// are exact doubles, and N / 10^k, one correctly rounded division, is the
// double nearest the decimal value: what strtod gives for it.
bool ReadShortDecimal(const char *p, size_t n, double *out) {
    static const double kPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    const size_t first = i;
    unsigned long long digits = 0;
    int count = 0, after = -1;  // after: digits after the point, -1 before it
    for (; i < n; ++i) {
        const char c = p[i];
        if (c >= '0' && c <= '9') {
            if (++count > 15) return false;
            digits = digits * 10 + (unsigned long long)(c - '0');
            if (after >= 0) ++after;
        } else if (c == '.' && after < 0 && i > first) {
            after = 0;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    const double v = (double)digits / kPow10[after < 0 ? 0 : after];
    *out = negative ? -v : v;
    return true;
}

namespace {

// A line's value text, built in place piece by piece: one buffer for all the
// lines of a vessel.
class ValueText {
public:
    ValueText() { text_.reserve(256); }
    ValueText &Clear() {
        text_.clear();
        return *this;
    }
    ValueText &Add(const char *s, size_t n) {
        text_.append(s, n);
        return *this;
    }
    ValueText &Add(const char *s) { return Add(s, strlen(s)); }
    ValueText &Add(const std::string &s) { return Add(s.data(), s.size()); }
    ValueText &Fixed(double x, int digits) {
        char buf[64];
        return Add(buf, WriteFixedDecimal(x, digits, buf));
    }
    ValueText &Fixed3(const VECTOR3 &v, int digits) {
        return Fixed(v.x, digits).Add(" ", 1).Fixed(v.y, digits).Add(" ", 1).Fixed(v.z, digits);
    }
    // As "%llu" / "%lld" write it.
    ValueText &Whole(unsigned long long v) {
        char buf[24];
        int at = (int)sizeof buf;
        do {
            buf[--at] = (char)('0' + v % 10);
            v /= 10;
        } while (v != 0);
        return Add(buf + at, sizeof buf - (size_t)at);
    }
    ValueText &Whole(long long v) {
        if (v < 0) Add("-", 1);
        return Whole(v < 0 ? 0ull - (unsigned long long)v : (unsigned long long)v);
    }
    bool Empty() const { return text_.empty(); }
    // Only zeros, points, blanks and signs: a value that prints as nothing.
    bool AllZero() const {
        for (char c : text_)
            if (c != '0' && c != '.' && c != ' ' && c != '-') return false;
        return true;
    }
    const char *Text() const { return text_.c_str(); }

private:
    std::string text_;
};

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
    if (vs.flag & VS_FUELRESET)
        for (PropellantRecord &p : v->propellants) p.mass = 0;
    if ((vs.flag & VS_FUELLIST) && vs.fuel) {
        for (DWORD i = 0; i < vs.nfuel; ++i) {
            if (vs.fuel[i].idx >= v->propellants.size()) continue;
            PropellantRecord &p = v->propellants[vs.fuel[i].idx];
            p.mass = p.maxMass * std::min(1.0, std::max(0.0, vs.fuel[i].level));
        }
    }
    PlaceFollowers();
}

void ResolveDockInfo(HostVesselData *v);

}  // namespace sim

using namespace sim;

namespace sim {

namespace {

// The readers of the standard lines: each takes the line's words after the
// key from w, into v (may be null: only checked) and vs. A line with more
// words than its reader takes is read all the same.
StandardLine ReadStatus(WordCursor &w, HostVesselData *, VESSELSTATUS2 *vs) {
    Word word;
    if (!w.Next(&word)) return StandardLine::BAD;
    bool landed = word.n == 6 && !KOBA_STRNICMP(word.p, "Landed", 6);
    if (!landed && !(word.n == 8 && !KOBA_STRNICMP(word.p, "Orbiting", 8))) return StandardLine::BAD;
    vs->status = landed ? 1 : 0;
    return StandardLine::READ;
}

StandardLine ReadPos(WordCursor &w, HostVesselData *, VESSELSTATUS2 *vs) {
    double lng, lat;
    if (!NextNumberWithin(w, kMostDegrees, &lng) || !NextNumberWithin(w, kMostDegrees, &lat)) return StandardLine::BAD;
    vs->surf_lng = lng * kDeg;
    vs->surf_lat = lat * kDeg;
    return StandardLine::READ;
}

StandardLine ReadHeading(WordCursor &w, HostVesselData *, VESSELSTATUS2 *vs) {
    double d;
    if (!NextNumberWithin(w, kMostDegrees, &d)) return StandardLine::BAD;
    vs->surf_hdg = d * kDeg;
    return StandardLine::READ;
}

StandardLine ReadAlt(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *) {
    double d;
    if (!NextNumberWithin(w, kMostMetres, &d)) return StandardLine::BAD;
    if (v) {
        v->pendingAlt = true;
        v->pendingAltValue = d;
    }
    return StandardLine::READ;
}

StandardLine ReadRpos(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *vs) {
    VECTOR3 v3;
    if (!Vector(w, kMostMetres, &v3)) return StandardLine::BAD;
    vs->rpos = v3;
    if (v) v->pendingRpos = true;
    return StandardLine::READ;
}

StandardLine ReadRvel(WordCursor &w, HostVesselData *, VESSELSTATUS2 *vs) {
    VECTOR3 v3;
    if (!Vector(w, kMostMetresPerSecond, &v3)) return StandardLine::BAD;
    vs->rvel = v3;
    return StandardLine::READ;
}

StandardLine ReadArot(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *vs) {
    VECTOR3 v3;
    if (!Vector(w, kMostDegrees, &v3)) return StandardLine::BAD;
    vs->arot = Scale(v3, kDeg);
    if (v) v->pendingArot = true;
    return StandardLine::READ;
}

StandardLine ReadVrot(WordCursor &w, HostVesselData *, VESSELSTATUS2 *vs) {
    VECTOR3 v3;
    if (!Vector(w, kMostDegrees, &v3)) return StandardLine::BAD;
    vs->vrot = Scale(v3, kDeg);
    return StandardLine::READ;
}

StandardLine ReadFuel(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *) {
    double d;
    if (!NextNumber(w, &d)) return StandardLine::BAD;
    if (d < 0) d = 0;
    if (d > 1) d = 1;
    if (v)
        for (PropellantRecord &p : v->propellants) p.mass = p.maxMass * d;
    return StandardLine::READ;
}

// The lines of several items are taken whole or not at all: every item is
// checked before the first is taken.
bool TankLevel(const Word &word, unsigned long *idx, double *level) {
    Word before, after;
    if (!SplitAtColon(word, &before, &after) || !Count(before.p, before.n, kMaxPort, idx) ||
        !Number(after, level))
        return false;
    if (*level < 0) *level = 0;
    if (*level > 1) *level = 1;
    return true;
}

StandardLine ReadPrplevel(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *) {
    // The first levels are kept from the check; those of a longer line are
    // read again.
    const int kKept = 8;
    unsigned long keptIdx[kKept];
    double keptLevel[kKept];
    const WordCursor items = w;
    Word word;
    unsigned long idx;
    double level;
    for (int n = 0; w.Next(&word); ++n) {
        if (!TankLevel(word, &idx, &level)) return StandardLine::BAD;
        if (n < kKept) {
            keptIdx[n] = idx;
            keptLevel[n] = level;
        }
    }
    if (v) {
        WordCursor again = items;
        for (int n = 0; again.Next(&word); ++n) {
            if (n < kKept) {
                idx = keptIdx[n];
                level = keptLevel[n];
            } else {
                TankLevel(word, &idx, &level);
            }
            if (idx < v->propellants.size()) {
                PropellantRecord &p = v->propellants[idx];
                p.mass = p.maxMass * level;
            }
        }
    }
    return StandardLine::READ;
}

bool DockItem(const Word &word, unsigned long *port, Word *mate) {
    Word before;
    return SplitAtColon(word, &before, mate) && Count(before.p, before.n, kMaxPort, port);
}

StandardLine ReadDockinfo(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *) {
    const WordCursor items = w;
    Word word, mate;
    unsigned long port;
    while (w.Next(&word))
        if (!DockItem(word, &port, &mate)) return StandardLine::BAD;
    if (v)
        for (WordCursor again = items; again.Next(&word);) {
            DockItem(word, &port, &mate);
            v->pendingDockInfo.push_back({(int)port, std::string(mate.p, mate.n)});
        }
    return StandardLine::READ;
}

StandardLine ReadXpdr(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *) {
    Word word;
    unsigned long ch;
    if (!w.Next(&word) || !Count(word.p, word.n, kMaxChannel, &ch)) return StandardLine::BAD;
    if (v) {
        v->transponderEnabled = true;
        v->transponderChannel = ch;
    }
    return StandardLine::READ;
}

// IDS port:channel range [port:channel range ...]: the ranges are not read.
bool Beacon(const Word &word, unsigned long *port, unsigned long *ch) {
    Word before, after;
    return SplitAtColon(word, &before, &after) && Count(before.p, before.n, kMaxPort, port) &&
           Count(after.p, after.n, kMaxChannel, ch);
}

StandardLine ReadIds(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *) {
    const WordCursor items = w;
    Word word, range;
    unsigned long port, ch;
    while (w.Next(&word)) {
        if (!Beacon(word, &port, &ch)) return StandardLine::BAD;
        if (!w.Next(&range)) break;
    }
    if (v)
        for (WordCursor again = items; again.Next(&word);) {
            Beacon(word, &port, &ch);
            if (port < v->docks.size()) {
                DockRecord &dk = v->docks[port];
                dk.idsEnabled = true;
                dk.idsChannel = ch;
            }
            if (!again.Next(&range)) break;
        }
    return StandardLine::READ;
}

// NAVFREQ: the values kept as read, one blank between two.
StandardLine ReadNavfreq(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *) {
    std::string rest;
    Word word;
    while (w.Next(&word)) {
        if (!rest.empty()) rest += ' ';
        rest.append(word.p, word.n);
    }
    if (v) v->navFreq = rest;
    return StandardLine::READ;
}

// The standard lines of a vessel's block: the key, what the line looks like
// (for the message that refuses a malformed one) and its reader.
struct StandardKey {
    const char *key;
    size_t length;  // characters of key
    const char *form;
    StandardLine (*read)(WordCursor &w, HostVesselData *v, VESSELSTATUS2 *vs);
    const char *range = nullptr;  // the values' bounds, for a line of numbers beyond them
};
#define KEY(k) k, sizeof k - 1
const StandardKey kStandardKeys[] = {
    {KEY("STATUS"), "STATUS Landed|Orbiting BODY", ReadStatus},
    {KEY("POS"), "POS LONGITUDE LATITUDE (degrees)", ReadPos, "of at most 1e9 either way"},
    {KEY("HEADING"), "HEADING DEGREES", ReadHeading, "of at most 1e9 either way"},
    {KEY("ALT"), "ALT METRES", ReadAlt, "of at most 1e15 either way"},
    {KEY("RPOS"), "RPOS X Y Z (m)", ReadRpos, "of at most 1e15 either way"},
    {KEY("RVEL"), "RVEL X Y Z (m/s)", ReadRvel, "of at most 1e9 either way"},
    {KEY("AROT"), "AROT X Y Z (degrees)", ReadArot, "of at most 1e9 either way"},
    {KEY("VROT"), "VROT X Y Z (degrees/s)", ReadVrot, "of at most 1e9 either way"},
    {KEY("FUEL"), "FUEL LEVEL", ReadFuel},
    {KEY("PRPLEVEL"), "PRPLEVEL TANK:LEVEL ...", ReadPrplevel},
    {KEY("DOCKINFO"), "DOCKINFO PORT:MATEPORT,NAME ...", ReadDockinfo},
    {KEY("XPDR"), "XPDR CHANNEL", ReadXpdr},
    {KEY("IDS"), "IDS PORT:CHANNEL RANGE ...", ReadIds},
    {KEY("NAVFREQ"), "NAVFREQ CHANNEL ...", ReadNavfreq},
};
#undef KEY

// Whether the n characters at p are key (capital letters only) in any case:
// c | 0x20 is the small letter only for that letter and its capital.
bool IsKey(const char *p, const char *key, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if ((p[i] | 0x20) != (key[i] | 0x20)) return false;
    return true;
}

// The key a word is, letters compared without regard to case; null for none.
const StandardKey *FindStandardKey(const char *p, size_t n) {
    for (const StandardKey &k : kStandardKeys)
        if (k.length == n && IsKey(p, k.key, n)) return &k;
    return nullptr;
}

const StandardKey *FindStandardKey(const std::string &key) { return FindStandardKey(key.data(), key.size()); }

}  // namespace

// A standard vessel line read into v (may be null: only checked) and vs.
// NOT_STANDARD for a key the host does not know, BAD for a standard key
// whose values are not what the line needs (numbers that are not finite
// numbers among them): a bad value is never taken.
StandardLine ReadStandardLine(const char *line, HostVesselData *v, VESSELSTATUS2 *vs) {
    WordCursor w(line);
    Word key;
    const StandardKey *k = w.Next(&key) ? FindStandardKey(key.p, key.n) : nullptr;
    if (!k) return StandardLine::NOT_STANDARD;
    return k->read(w, v, vs);
}

}  // namespace sim

void VESSEL::ParseScenarioLineEx(char *line, void *status) const {
    if (!line) return;
    VESSELSTATUS2 dummy;
    memset(&dummy, 0, sizeof dummy);
    VESSELSTATUS2 *vs = status ? static_cast<VESSELSTATUS2 *>(status) : &dummy;
    ReadStandardLine(line, vessel, vs);
}

namespace {

// The key of a line among keys; -1 for none.
int KeyIndex(const std::string &line, const char *const *keys, int count) {
    WordCursor w(line.c_str());
    Word first;
    if (!w.Next(&first)) return -1;
    for (int i = 0; i < count; ++i)
        if (strlen(keys[i]) == first.n && !KOBA_STRNICMP(first.p, keys[i], first.n)) return i;
    return -1;
}

// The lines of a vessel's position and motion: what the stand-in models of
// where a vessel is, replaced as a whole when the vessel is saved.
bool IsStatusKey(const std::string &line) {
    static const char *const keys[] = {"STATUS", "POS", "HEADING", "ALT", "RPOS",
                                       "RVEL",   "AROT", "VROT",   "ELEMENTS", "BASE"};
    return KeyIndex(line, keys, 10) >= 0;
}

// One "ITEM string" line (the item alone when string is null) into a
// stream being written: oapiWriteScenario_string, and the host's own lines.
void WriteLine(FILEHANDLE scn, const char *item, const char *string) {
    ScenarioStream *s = Stream(scn);
    if (!s || !s->writing || !item) return;
    if (s->lines.capacity() == 0) s->lines.reserve(16);  // a vessel's block, mostly
    const size_t itemLength = strlen(item), stringLength = string ? strlen(string) : 0;
    s->lines.emplace_back();
    std::string &line = s->lines.back();
    line.reserve(itemLength + (string ? 1 + stringLength : 0));
    line.append(item, itemLength);
    if (string) {
        line += ' ';
        line.append(string, stringLength);
    }
}

void WriteStatusLines(const HostVesselData *v, FILEHANDLE scn, ValueText &value);

bool ReadAsLanded(const HostVesselData *v) {
    for (const std::string &l : v->linesAsRead) {
        const std::vector<std::string> w = Words(l.c_str());
        if (w.size() >= 2 && !KOBA_STRICMP(w[0].c_str(), "STATUS")) return !KOBA_STRICMP(w[1].c_str(), "Landed");
    }
    return false;
}

// The landed model's lines, in their order.
const char *const kLandedKeys[] = {"STATUS", "POS", "HEADING"};
// What a landed vessel saved by the simulator has besides, which the landed
// model does not write: kept as read while it stays landed.
const char *const kLandedOnlyKeys[] = {"BASE", "ALT", "AROT", "VROT"};

void WriteLandedLine(const HostVesselData *v, FILEHANDLE scn, ValueText &value, int key) {
    if (key == 0) WriteLine(scn, "STATUS", value.Clear().Add("Landed ").Add(BodyName()).Text());
    if (key == 1)
        WriteLine(scn, "POS", value.Clear().Fixed(v->lng / kDeg, 7).Add(" ", 1).Fixed(v->lat / kDeg, 7).Text());
    if (key == 2) WriteLine(scn, "HEADING", value.Clear().Fixed(v->hdg / kDeg, 2).Text());
}

// A vessel read landed and landed still: each modelled line where its line
// stood (one the file lacked after the STATUS line), the simulator's other
// landed lines as read.
void WriteLandedAsRead(const HostVesselData *v, FILEHANDLE scn) {
    ValueText value;
    bool present[3] = {false, false, false};
    for (const std::string &l : v->linesAsRead) {
        const int k = KeyIndex(l, kLandedKeys, 3);
        if (k >= 0) present[k] = true;
    }
    bool written[3] = {false, false, false};
    for (const std::string &l : v->linesAsRead) {
        const int k = KeyIndex(l, kLandedKeys, 3);
        if (k >= 0) {
            if (written[k]) continue;
            WriteLandedLine(v, scn, value, k);
            written[k] = true;
            for (int m = 1; k == 0 && m < 3; ++m)
                if (!present[m]) {
                    WriteLandedLine(v, scn, value, m);
                    written[m] = true;
                }
            continue;
        }
        if (IsStatusKey(l) && KeyIndex(l, kLandedOnlyKeys, 4) < 0) continue;
        WriteLine(scn, l.c_str(), nullptr);
    }
}

// A vessel kept as read: its lines in their order, the status lines replaced
// by the modelled ones where the first of them stood (none for a frozen one).
void WriteLinesAsRead(const HostVesselData *v, FILEHANDLE scn) {
    if (!v->frozen && v->landed && ReadAsLanded(v)) {
        WriteLandedAsRead(v, scn);
        return;
    }
    ValueText value;
    bool placed = v->frozen;
    for (const std::string &l : v->linesAsRead) {
        if (!v->frozen && IsStatusKey(l)) {
            if (!placed) WriteStatusLines(v, scn, value);
            placed = true;
            continue;
        }
        WriteLine(scn, l.c_str(), nullptr);
    }
    if (!placed) WriteStatusLines(v, scn, value);
}

void WriteStatusLines(const HostVesselData *v, FILEHANDLE scn, ValueText &value) {
    if (v->landed) {
        for (int k = 0; k < 3; ++k) WriteLandedLine(v, scn, value, k);
    } else {
        WriteLine(scn, "STATUS", value.Clear().Add("Orbiting ").Add(BodyName()).Text());
        WriteLine(scn, "RPOS", value.Clear().Fixed3(v->pos, 3).Text());
        WriteLine(scn, "RVEL", value.Clear().Fixed3(v->vel, 4).Text());
        WriteLine(scn, "AROT", value.Clear().Fixed3(Scale(MatrixToEuler(v->rot), 1 / kDeg), 3).Text());
        value.Clear().Fixed3(Scale(v->vrot, 1 / kDeg), 4);
        if (!value.AllZero()) WriteLine(scn, "VROT", value.Text());
    }
}

}  // namespace

void VESSEL::SaveDefaultState(FILEHANDLE scn) const {
    const HostVesselData *v = vessel;
    if (v->keepLinesAsRead) {
        WriteLinesAsRead(v, scn);
        return;
    }
    ValueText value;
    WriteStatusLines(v, scn, value);
    if (!v->propellants.empty()) {
        value.Clear();
        for (size_t i = 0; i < v->propellants.size(); ++i) {
            const PropellantRecord &p = v->propellants[i];
            double level = p.maxMass > 0 ? p.mass / p.maxMass : 0;
            if (i) value.Add(" ", 1);
            value.Whole((unsigned long long)i).Add(":", 1).Fixed(level, 6);
        }
        WriteLine(scn, "PRPLEVEL", value.Text());
    }
    value.Clear();
    for (size_t i = 0; i < v->docks.size(); ++i) {
        const DockRecord &d = v->docks[i];
        HostVesselData *m = d.mate ? RecordOf(U32ToHandle(d.mate)) : nullptr;
        if (!m) continue;
        if (!value.Empty()) value.Add(" ", 1);
        value.Whole((unsigned long long)i).Add(":", 1).Whole((long long)d.matePort).Add(",", 1).Add(m->name);
    }
    if (!value.Empty()) WriteLine(scn, "DOCKINFO", value.Text());
    if (v->transponderEnabled)
        WriteLine(scn, "XPDR", value.Clear().Whole((unsigned long long)v->transponderChannel).Text());
    value.Clear();
    for (size_t i = 0; i < v->docks.size(); ++i) {
        const DockRecord &d = v->docks[i];
        if (!d.idsEnabled) continue;
        if (!value.Empty()) value.Add(" ", 1);
        value.Whole((unsigned long long)i).Add(":", 1).Whole((unsigned long long)d.idsChannel).Add(" 100", 4);
    }
    if (!value.Empty()) WriteLine(scn, "IDS", value.Text());
}

OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, char *item, char *string) { WriteLine(scn, item, string); }

OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char *&line) {
    ScenarioStream *s = Stream(scn);
    if (!s || s->next == s->end) return false;
    const std::string &l = *s->next++;
    // A writable copy with room to spare, zeros after the line: modules cut
    // lines up in place. The buffer only grows.
    const size_t size = std::max<size_t>(l.size() + 1, 512);
    if (s->buffer.size() < size) s->buffer.resize(size);
    memcpy(s->buffer.data(), l.data(), l.size());
    memset(s->buffer.data() + l.size(), 0, s->buffer.size() - l.size());
    line = s->buffer.data();
    return true;
}

// ---- Whole scenario files -------------------------------------------------------

namespace sim {

namespace {

struct ShipBlock {
    std::string name, className;
    bool classNamed = true;  // false: the line held the name alone
    int line = 0;
    std::vector<std::string> lines;
    std::vector<int> lineNos;  // the file's line of each of lines
    bool plain = false;        // a passive class, or one the root lacks
    bool frozen = false;       // where the stand-in cannot simulate it
};

struct ScenarioFile {
    std::vector<std::pair<std::string, std::string>> environment;  // key, rest of the line
    bool hasBody = false;
    std::string focus;
    int focusLine = 0;
    std::vector<ShipBlock> ships;
    std::vector<ScenarioPart> layout;
};

bool Fail(const std::string &path, int line, const std::string &what) {
    W().lastError = path + ":" + std::to_string(line) + ": " + what;
    return false;
}

// The file's lines, as views into all (its text, kept by the caller).
bool ReadLines(const std::string &path, std::string *text, std::vector<std::string_view> *lines) {
    FILE *f = platform::OpenFile(path, "rb");
    if (!f) {
        W().lastError = path + ": cannot open the scenario file";
        return false;
    }
    std::string &all = *text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
    bool bad = ferror(f) != 0;
    fclose(f);
    if (bad) {
        W().lastError = path + ": cannot read the scenario file";
        return false;
    }
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
    if (all.find_first_not_of(" \t\r\n") == std::string::npos) {
        W().lastError = path + ": expected a scenario, the file is empty";
        return false;
    }
    // A scenario is text: a NUL byte would end the line early for every
    // reader behind this one.
    const size_t nul = all.find('\0');
    size_t start = 0;
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos) nl = all.size();
        if (nul < nl) return Fail(path, (int)lines->size() + 1, "expected text, found a NUL byte");
        size_t end = nl;
        if (end > start && all[end - 1] == '\r') --end;
        lines->emplace_back(all.data() + start, end - start);
        start = nl + 1;
    }
    return true;
}

// Trim's text without a copy.
std::string_view Trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

// The first word of a line, as FirstWordIs finds it.
std::string_view FirstWord(const std::string &line) {
    size_t b = 0;
    while (b < line.size() && IsSpace(line[b])) ++b;
    size_t e = b;
    while (e < line.size() && line[e] != '\0' && !IsSpace(line[e])) ++e;
    return std::string_view(line).substr(b, e - b);
}

// A key word, letters compared without regard to case.
bool IsKey(std::string_view word, const char *key) {
    const size_t n = strlen(key);
    return word.size() == n && KOBA_STRNICMP(word.data(), key, n) == 0;
}

void AddRaw(ScenarioFile *out, std::string_view line) {
    if (out->layout.empty() || out->layout.back().kind != ScenarioPart::RAW) out->layout.push_back(ScenarioPart());
    out->layout.back().lines.emplace_back(line);
}

void AddPart(ScenarioFile *out, ScenarioPart::Kind kind) {
    ScenarioPart p;
    p.kind = kind;
    out->layout.push_back(p);
}

// Every standard line of a ship is checked here, before anything is created:
// a malformed one (a number that is not finite among them) is refused.
// The simulator's C runtime writes a number that is not finite as 1.#INF,
// -1.#IND, 1.#QNAN or 1.#SNAN, cut to the digits asked for (-1.#IO).
bool HasRuntimeNonFinite(const std::string &line) {
    for (size_t at = line.find("1.#"); at != std::string::npos; at = line.find("1.#", at + 1)) {
        const char next = at + 3 < line.size() ? line[at + 3] : 0;
        if (next == 'I' || next == 'Q' || next == 'S') return true;
    }
    return false;
}

// A shelter's SAVEVAR line holds items INDEX\xA7VALUE, each ended by a comma.
// The shelter writes a value with two decimals into an item of at most 254
// characters and leaves out one that does not fit, so a number far beyond
// what a shelter keeps (an inflation level of 1e308) would vanish from the next
// save and its variable fall back to the set-up value. Such a number is
// refused here, as the standard lines' numbers are.
const char *kSaveVarRange = "of at most 1e15 either way";
bool SaveVarItemBeyondRange(const std::string &line) {
    if (line.size() < 7 || KOBA_STRNICMP(line.c_str(), "SAVEVAR", 7) != 0) return false;
    for (size_t mark = line.find('\xA7'); mark != std::string::npos; mark = line.find('\xA7', mark + 1)) {
        const size_t start = mark + 1;
        size_t end = line.find_first_of(",\xA7", start);
        if (end == std::string::npos) end = line.size();
        if (end == start) continue;
        const std::string value = line.substr(start, end - start);
        char *stop = nullptr;
        const double d = strtod(value.c_str(), &stop);
        if (stop == value.c_str() || *stop != '\0') continue;  // no number: the shelter reads it as it does
        // One that is not finite the shelter refuses itself, keeping its value.
        if (std::isfinite(d) && std::fabs(d) > 1e15) return true;
    }
    return false;
}

bool CheckShipLines(const std::string &path, const ShipBlock &ship) {
    for (size_t k = 0; k < ship.lines.size(); ++k) {
        if (SaveVarItemBeyondRange(ship.lines[k])) {
            const std::string &line = ship.lines[k];
            return Fail(path, ship.lineNos[k],
                        std::string("expected SAVEVARnn items with values ") + kSaveVarRange + ", got \"" +
                            (line.size() > 60 ? line.substr(0, 60) + "..." : line) + "\"");
        }
        VESSELSTATUS2 vs;
        memset(&vs, 0, sizeof vs);
        if (ReadStandardLine(ship.lines[k].c_str(), nullptr, &vs) != StandardLine::BAD) continue;
        if (HasRuntimeNonFinite(ship.lines[k])) {
            W().loadWarnings.push_back(path + ":" + std::to_string(ship.lineNos[k]) + ": " + ship.name + ": '" +
                                       ship.lines[k] + "' holds the simulator's text of a number that is not finite: "
                                       "kept as read, its value not used");
            continue;
        }
        const std::vector<std::string> words = Words(ship.lines[k].c_str());
        const StandardKey *form = FindStandardKey(words[0]);
        // Finite numbers all, refused for their size: the bounds say why.
        bool numbers = words.size() > 1;
        for (size_t i = 1; i < words.size(); ++i) {
            double d;
            numbers = numbers && Number(words[i].data(), words[i].size(), &d);
        }
        const std::string &line = ship.lines[k];
        return Fail(path, ship.lineNos[k],
                    std::string("expected ") + (form ? form->form : words[0].c_str()) +
                        (form && form->range && numbers ? std::string(" ") + form->range : std::string()) +
                        ", got \"" + (line.size() > 60 ? line.substr(0, 60) + "...": line) + "\"");
    }
    return true;
}

bool Parse(const std::string &path, ScenarioFile *out) {
    std::string text;
    std::vector<std::string_view> lines;
    if (!ReadLines(path, &text, &lines)) return false;
    size_t i = 0;
    auto lineNo = [&](size_t idx) { return (int)idx + 1; };
    while (i < lines.size()) {
        std::string t(Trimmed(lines[i]));
        if (t.empty() || t[0] == ';') {
            AddRaw(out, lines[i]);
            ++i;
            continue;
        }
        if (t.compare(0, 6, "BEGIN_") != 0)
            return Fail(path, lineNo(i), "expected a BEGIN_ section, found \"" + t.substr(0, 40) + "\"");
        std::string section = Words(t.c_str())[0].substr(6);
        size_t open = i++;
        if (section == "ENVIRONMENT" || section == "FOCUS") {
            AddPart(out, section == "FOCUS" ? ScenarioPart::FOCUS : ScenarioPart::ENVIRONMENT);
            for (;; ++i) {
                if (i >= lines.size()) return Fail(path, lineNo(open), "expected END_" + section);
                std::string l(Trimmed(lines[i]));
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
                    out->hasBody = true;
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
            AddPart(out, ScenarioPart::SHIPS);
            for (;;) {
                if (i >= lines.size()) return Fail(path, lineNo(open), "expected END_SHIPS");
                const std::string_view l = Trimmed(lines[i]);
                if (l == "END_SHIPS") break;
                if (l.empty()) {
                    ++i;
                    continue;
                }
                ShipBlock ship;
                ship.line = lineNo(i);
                ship.lines.reserve(8);  // a ship has a handful of lines
                ship.lineNos.reserve(8);
                size_t colon = l.find(':');
                ship.name = std::string(Trimmed(l.substr(0, colon)));
                ship.classNamed = colon != std::string_view::npos;
                ship.className = ship.classNamed ? std::string(Trimmed(l.substr(colon + 1))) : ship.name;
                if (ship.name.empty() || ship.className.empty() || ship.name.find(' ') != std::string::npos)
                    return Fail(path, lineNo(i), "expected NAME:CLASS");
                for (++i;; ++i) {
                    if (i >= lines.size()) return Fail(path, ship.line, "expected END after the lines of " + ship.name);
                    const std::string_view b = Trimmed(lines[i]);
                    if (b == "END") break;
                    if (b == "END_SHIPS") return Fail(path, lineNo(i), "expected END after the lines of " + ship.name);
                    if (b.empty()) continue;
                    // Leading whitespace goes; the rest of the line is the vessel's.
                    size_t lead = lines[i].find_first_not_of(" \t");
                    ship.lines.emplace_back(lines[i].substr(lead));
                    ship.lineNos.push_back(lineNo(i));
                }
                if (!CheckShipLines(path, ship)) return false;
                ++i;
                out->ships.push_back(std::move(ship));
            }
            ++i;
            continue;
        }
        // A section the stand-in does not use, kept as read: closed by
        // END_<name>, or by a bare END (BEGIN_ExtMFD) unless it holds free
        // text (the DESC kinds).
        bool freeText = section.size() >= 4 && section.compare(section.size() - 4, 4, "DESC") == 0;
        AddRaw(out, lines[open]);
        for (;; ++i) {
            if (i >= lines.size()) return Fail(path, lineNo(open), "expected END_" + section);
            AddRaw(out, lines[i]);
            std::string l(Trimmed(lines[i]));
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

// Every ship's class must exist; all that do not are named in one message.
// With unknownClassesAsPlain they become passive vessels, with one warning.
bool CheckClasses(const std::string &path, ScenarioFile *scn, const LoadOptions &options) {
    std::vector<std::string> unknown;  // "CLASS (line N...)", each class once
    std::vector<std::string> names;
    std::string firstReason;
    int firstLine = 0;
    const ShipBlock *known = nullptr;  // the last ship whose class resolved
    for (ShipBlock &s : scn->ships) {
        // Ships of one class often follow each other: the class is the last one's.
        if (known && known->className == s.className) {
            s.plain = known->plain;
            continue;
        }
        ClassInfo info;
        std::string err;
        if (ResolveClass(s.className, &info, &err)) {
            s.plain = info.plain;
            known = &s;
            continue;
        }
        s.plain = true;
        bool seen = false;
        for (const std::string &n : names) seen = seen || !KOBA_STRICMP(n.c_str(), s.className.c_str());
        if (seen) continue;
        if (unknown.empty()) {
            firstReason = err;
            firstLine = s.line;
        }
        names.push_back(s.className);
        unknown.push_back(s.className + " (line " + std::to_string(s.line) + ": " + err + ")");
    }
    if (unknown.empty()) return true;
    std::string list;
    for (const std::string &n : (options.unknownClassesAsPlain ? names : unknown))
        list += (list.empty() ? "" : ", ") + n;
    if (options.unknownClassesAsPlain) {
        W().loadWarnings.push_back(path + ": plays " + list + " as plain vessel" + (names.size() > 1 ? "s" : "") +
                                   ": the root has no class of " + (names.size() > 1 ? "these names" : "this name"));
        return true;
    }
    if (unknown.size() == 1) return Fail(path, firstLine, "unknown vessel class " + names[0] + " (" + firstReason + ")");
    return Fail(path, firstLine, "unknown vessel classes " + list);
}

bool IsSimulatedBody(const std::string &body) {
    return !KOBA_STRICMP(body.c_str(), "Moon") || !KOBA_STRICMP(body.c_str(), "Earth");
}

std::string CanonicalBody(const std::string &body) { return KOBA_STRICMP(body.c_str(), "Earth") ? "Moon" : "Earth"; }

// The body a ship's STATUS names, "" when it names none.
std::string StatusBody(const ShipBlock &s) {
    for (const std::string &l : s.lines) {
        if (!FirstWordIs(l.c_str(), "STATUS")) continue;
        std::vector<std::string> w = Words(l.c_str());
        if (w.size() >= 3) return w[2];
    }
    return "";
}

bool HasKey(const ShipBlock &s, const char *key, int *lineNo = nullptr) {
    for (size_t k = 0; k < s.lines.size(); ++k) {
        if (FirstWordIs(s.lines[k].c_str(), key)) {
            if (lineNo) *lineNo = s.lineNos[k];
            return true;
        }
    }
    return false;
}

// Why the stand-in cannot simulate a ship where its lines put it; "" when it can.
std::string Unsimulated(const ShipBlock &s, const std::string &body) {
    // One pass over the lines: the body the first STATUS of three words names,
    // whether the last STATUS of two or more is Landed, and the placing keys.
    std::string named;
    bool landed = false, status = false, pos = false, base = false, rpos = false, alt = false, elements = false;
    for (const std::string &l : s.lines) {
        const std::string_view key = FirstWord(l);
        if (IsKey(key, "STATUS")) {
            status = true;
            std::vector<std::string> w = Words(l.c_str());
            if (named.empty() && w.size() >= 3) named = w[2];
            if (w.size() >= 2) landed = !KOBA_STRICMP(w[1].c_str(), "Landed");
        }
        pos = pos || IsKey(key, "POS");
        base = base || IsKey(key, "BASE");
        rpos = rpos || IsKey(key, "RPOS");
        alt = alt || IsKey(key, "ALT");
        elements = elements || IsKey(key, "ELEMENTS");
    }
    if (!named.empty() && !IsSimulatedBody(named)) return "it is at " + named + ", which the stand-in does not simulate";
    if (!named.empty() && CanonicalBody(named) != body)
        return "it is at the " + CanonicalBody(named) + ", and this scenario plays at the " + body;
    if (!status) return "";
    if (landed) {
        if (!pos && base) return "it is landed at a base (BASE), which the stand-in does not know";
        return "";
    }
    if (rpos || alt) return "";
    if (elements) return "it is placed by orbital ELEMENTS, which the stand-in does not use";
    return "its position is not given (no RPOS)";
}

// The body the scenario plays at: its Body line; else the body of the first
// ship whose module runs, of the focus ship, of the first ship that names
// one; else the world's.
std::string ChooseBody(const ScenarioFile &scn) {
    for (auto &kv : scn.environment)
        if (kv.first == "Body") return CanonicalBody(kv.second);
    for (const ShipBlock &s : scn.ships)
        if (!s.plain && IsSimulatedBody(StatusBody(s))) return CanonicalBody(StatusBody(s));
    for (const ShipBlock &s : scn.ships)
        if ((scn.focus.empty() || s.name == scn.focus) && IsSimulatedBody(StatusBody(s))) return CanonicalBody(StatusBody(s));
    for (const ShipBlock &s : scn.ships)
        if (IsSimulatedBody(StatusBody(s))) return CanonicalBody(StatusBody(s));
    return W().options.body;
}

// A ship whose module runs must be simulated; a passive one stays where its
// lines put it, every line kept, with a warning.
bool CheckPlacement(const std::string &path, ScenarioFile *scn, const std::string &body) {
    for (ShipBlock &s : scn->ships) {
        std::string why = Unsimulated(s, body);
        if (why.empty()) continue;
        int line = s.line;
        HasKey(s, "STATUS", &line);
        if (!s.plain) return Fail(path, line, "cannot simulate " + s.name + ": " + why);
        s.frozen = true;
        W().loadWarnings.push_back(path + ":" + std::to_string(line) + ": " + s.name + " stays where it is, its lines kept as read: " + why);
    }
    return true;
}

bool ParseAndCheck(const std::string &path, const LoadOptions &options, ScenarioFile *scn, std::string *body) {
    ClassCacheScope classes;
    W().loadWarnings.clear();
    if (!Parse(path, scn) || !CheckClasses(path, scn, options)) return false;
    *body = ChooseBody(*scn);
    return CheckPlacement(path, scn, *body);
}

}  // namespace

const std::vector<std::string> &LoadWarnings() { return W().loadWarnings; }

const std::vector<NotedLine> &NotedLines() { return W().notedLines; }

namespace {

// A file read and checked by CheckScenario, held for LoadCheckedScenario:
// what was checked is what is loaded, read once.
struct HeldScenario {
    bool held = false;
    std::string path;
    LoadOptions options;
    ScenarioFile scn;
    std::string body;
    std::vector<std::string> warnings;
};

HeldScenario &Held() {
    static HeldScenario held;
    return held;
}

// Creates the vessels of a file that passed ParseAndCheck.
bool LoadParsed(const std::string &path, const LoadOptions &options, ScenarioFile &scn, const std::string &body) {
    ClassCacheScope classes;
    WorldState &w = W();
    w.options.body = body;
    for (auto &kv : scn.environment)
        if (kv.first == "FlightModel") w.options.flightModel = atoi(kv.second.c_str());
    w.environment = scn.environment;
    w.layout = scn.layout;
    std::vector<uint32_t> created;
    created.reserve(scn.ships.size());
    w.notedLines.clear();
    for (ShipBlock &s : scn.ships) {
        HostVesselData *v = CreateVesselRecord(s.name, s.className, nullptr, &s.lines, false,
                                               options.unknownClassesAsPlain);
        if (!v) return Fail(path, s.line, "cannot create " + s.name + ": " + w.lastError);
        for (size_t k = 0; k < s.lines.size() && !options.noteKeys.empty(); ++k) {
            const std::string_view key = FirstWord(s.lines[k]);
            for (const std::string &noted : options.noteKeys)
                if (IsKey(key, noted.c_str())) w.notedLines.push_back({v->handle, s.lineNos[k], s.lines[k]});
        }
        v->classNamed = s.classNamed;
        // The ship's lines are not needed here again: kept by a passive
        // vessel, let go otherwise.
        if (s.plain && !v->exitFn) {
            v->keepLinesAsRead = true;
            v->frozen = s.frozen;
            v->linesAsRead = std::move(s.lines);
        }
        std::vector<std::string>().swap(s.lines);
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

}  // namespace

bool CheckScenario(const std::string &path, const LoadOptions &options, bool keep) {
    HeldScenario &held = Held();
    held = HeldScenario();
    ScenarioFile scn;
    std::string body;
    if (!ParseAndCheck(path, options, &scn, &body)) return false;
    if (keep) {
        held.held = true;
        held.path = path;
        held.options = options;
        held.scn = std::move(scn);
        held.body = body;
        held.warnings = W().loadWarnings;
    }
    return true;
}

bool LoadCheckedScenario() {
    HeldScenario held;
    std::swap(held, Held());
    if (!held.held) {
        W().lastError = "no checked scenario is held to be loaded";
        return false;
    }
    W().loadWarnings = held.warnings;
    return LoadParsed(held.path, held.options, held.scn, held.body);
}

bool LoadScenario(const std::string &path, const LoadOptions &options) {
    ScenarioFile scn;
    std::string body;
    ClassCacheScope classes;  // each class resolved once, for the check and the creation
    if (!ParseAndCheck(path, options, &scn, &body)) return false;
    return LoadParsed(path, options, scn, body);
}

const std::string &ScenarioEnvironmentLine(const std::string &key) {
    static const std::string empty;
    for (auto &kv : W().environment)
        if (kv.first == key) return kv.second;
    return empty;
}

namespace {

std::string Mjd() {
    char mjd[64];
    snprintf(mjd, sizeof mjd, "%.6f", MjdNow());
    return mjd;
}

// The environment as read, with the modelled values (date, body, flight
// model) as they are now; a date that is not a number stays as read (the
// clock then counts from the stand-in's epoch). A file without a date or a
// body gets the ones the stand-in played.
std::string EnvironmentSection(bool asRead) {
    WorldState &w = W();
    std::string out = "BEGIN_ENVIRONMENT\n";
    if (!asRead) {
        std::string system = ScenarioEnvironmentLine("System");
        out += "  System " + (system.empty() ? std::string("Sol") : system) + "\n";
        out += "  Date MJD " + Mjd() + "\n";
        out += std::string("  Body ") + BodyName() + "\n";
        out += "  FlightModel " + std::to_string(w.options.flightModel) + "\n";
    }
    bool date = false, body = false;
    for (auto &kv : w.environment) {
        if (kv.first == "MJD") {
            date = true;
            if (!asRead) continue;
            char *end = nullptr;
            strtod(kv.second.c_str(), &end);
            bool number = end != kv.second.c_str() && Trim(end).empty();
            // Before the clock moves the date is the one read, to all its digits.
            out += "  Date MJD " + (number && w.simt != 0 ? Mjd() : kv.second) + "\n";
            continue;
        }
        if (kv.first == "Body") {
            body = true;
            if (asRead) out += std::string("  Body ") + BodyName() + "\n";
            continue;
        }
        if (kv.first == "FlightModel") {
            if (asRead) out += "  FlightModel " + std::to_string(w.options.flightModel) + "\n";
            continue;
        }
        if (!asRead && kv.first == "System") continue;
        out += "  " + kv.first + (kv.second.empty() ? "" : " " + kv.second) + "\n";
    }
    if (asRead && !date) out += "  Date MJD " + Mjd() + "\n";
    if (asRead && !body) out += std::string("  Body ") + BodyName() + "\n";
    return out + "END_ENVIRONMENT\n";
}

std::string FocusSection() {
    HostVesselData *f = RecordOf(U32ToHandle(W().focus));
    return f ? "BEGIN_FOCUS\n  Ship " + f->name + "\nEND_FOCUS\n" : "";
}

std::string ShipsSection() {
    std::string out = "BEGIN_SHIPS\n";
    std::vector<uint32_t> order;
    for (HostVesselData *v : W().vessels) order.push_back(v->handle);
    for (uint32_t h : order) {
        HostVesselData *v = RecordOf(U32ToHandle(h));
        if (!v) continue;
        out += v->name + (v->classNamed ? ":" + v->className : std::string()) + "\n";
        for (const std::string &l : SaveVesselLines(U32ToHandle(h))) out += "  " + l + "\n";
        out += "END\n";
    }
    return out + "END_SHIPS\n";
}

// The whole file: in the loaded file's layout, the parts the stand-in does
// not read as they were; else the stand-in's own layout.
std::string ScenarioText() {
    WorldState &w = W();
    if (w.layout.empty()) {
        std::string focus = FocusSection();
        return EnvironmentSection(false) + "\n" + (focus.empty() ? "" : focus + "\n") + ShipsSection();
    }
    std::string out;
    bool env = false, focus = false;
    for (const ScenarioPart &p : w.layout) {
        env = env || p.kind == ScenarioPart::ENVIRONMENT;
        focus = focus || p.kind == ScenarioPart::FOCUS;
    }
    if (!env) out += EnvironmentSection(true) + "\n";
    for (const ScenarioPart &p : w.layout) {
        switch (p.kind) {
        case ScenarioPart::RAW:
            for (const std::string &l : p.lines) out += l + "\n";
            break;
        case ScenarioPart::ENVIRONMENT: out += EnvironmentSection(true); break;
        case ScenarioPart::FOCUS: out += FocusSection(); break;
        case ScenarioPart::SHIPS:
            if (!focus && !FocusSection().empty()) out += FocusSection() + "\n";
            focus = true;
            out += ShipsSection();
            break;
        }
    }
    return out;
}

}  // namespace

bool WriteFileReplacing(const std::string &path, const std::string &data, std::string *err) {
    WorldState &w = W();
    w.saveWarnings.clear();
    // The names a save writes into first, beside the target so that the
    // rename replaces it in one step. One still there is what a save cut
    // short (a killed run) left: it is removed and said, never written through.
    const int kTempNames = 100;
    auto tempName = [&path](int n) { return path + ".saving" + (n ? std::to_string(n) : std::string()); };
    for (int n = 0; n < kTempNames; ++n)
        if (platform::RemoveFile(tempName(n)))
            w.saveWarnings.push_back(tempName(n) + ": removed, left by a save that did not finish");
    std::string temp;
    FILE *f = nullptr;
    // Made new, never opened over a file or a link that is there: another
    // save of the same target may just have made one.
    for (int n = 0; !f && n < kTempNames; ++n) {
        temp = tempName(n);
        f = platform::CreateNewFile(temp);
        if (!f && errno != EEXIST) break;
    }
    if (!f) {
        *err = errno == EEXIST ? "no free name for the file beside it" : strerror(errno);
        return false;
    }
    size_t n = data.size();
    bool full = false;
    if (w.diskSpaceLeft >= 0 && (long long)n > w.diskSpaceLeft) {
        n = (size_t)w.diskSpaceLeft;
        full = true;
    }
    errno = 0;
    bool ok = fwrite(data.data(), 1, n, f) == n && !full;
    if (w.diskSpaceLeft >= 0) w.diskSpaceLeft -= (long long)n;
    // On the disk before it replaces the target: a crash after the rename
    // must not leave an empty file where the old one was.
    ok = ok && platform::SyncFile(f);
    int e = full ? ENOSPC : errno;
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        *err = strerror(e ? e : errno ? errno : EIO);
        platform::RemoveFile(temp);
        return false;
    }
    if (!platform::MoveFileOver(temp, path, err)) {
        platform::RemoveFile(temp);
        return false;
    }
    return true;
}

const std::vector<std::string> &SaveWarnings() { return W().saveWarnings; }

bool SaveScenario(const std::string &path, const std::string &label) {
    WorldState &w = W();
    std::string err;
    if (!WriteFileReplacing(path, ScenarioText(), &err)) {
        w.lastError = path + ": cannot write the scenario file: " + err;
        return false;
    }
    Transcript("saved", TranscriptPath(label.empty() ? path : label));
    return true;
}

}  // namespace sim
