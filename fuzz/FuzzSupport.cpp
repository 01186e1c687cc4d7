#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sound/SoundClient.h"

extern "C" VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel);
extern "C" void ovcExit(VESSEL *vessel);

namespace fuzz {

void Fail(const char *file, int line, const char *what) {
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    fflush(stderr);
    abort();
}

void Trace(const char *format, ...) {
    static const bool on = getenv("FUZZ_TRACE") != nullptr;
    if (!on) return;
    va_list ap;
    va_start(ap, format);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
}

uint8_t Input::Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

uint32_t Input::U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= (uint32_t)Byte() << (8 * i);
    return v;
}

int Input::Range(int lo, int hi) {
    uint32_t span = (uint32_t)(hi - lo) + 1;
    return lo + (int)(Byte() % span);
}

double Input::RawDouble() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; i++) bits |= (uint64_t)Byte() << (8 * i);
    double d;
    memcpy(&d, &bits, sizeof(d));
    return d;
}

std::string Input::Line() {
    std::string s;
    while (pos_ < size_ && data_[pos_] != '\n') s.push_back((char)data_[pos_++]);
    if (pos_ < size_) pos_++;  // the '\n'
    return s;
}

std::string Input::Bytes(size_t n) {
    if (n > Left()) n = Left();
    std::string s((const char *)data_ + pos_, n);
    pos_ += n;
    return s;
}

std::string Input::Rest() { return Bytes(Left()); }

std::vector<std::string> SplitLines(const std::string &text, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int TerminatedLength(const char *buffer, size_t size) {
    const void *z = memchr(buffer, 0, size);
    return z ? (int)((const char *)z - buffer) : -1;
}

// ---- The world -----------------------------------------------------------

namespace {

ActionAreaBlock g_block;
// The block was handed to an input to write as it likes since the last reset.
bool g_blockHandedOut = false;
ActionAreaBlock *GetBlock() { return &g_block; }

// Puts the block back to zero. Cleared whole (about 1 MB) only after an input
// wrote into it; otherwise only the module wrote, and the module writes a
// record only by taking it into use or while it is in use: the records left
// with inUse set and the fields after the records are all it can have changed.
void ResetBlock() {
    if (g_blockHandedOut) {
        memset(&g_block, 0, sizeof g_block);
        g_blockHandedOut = false;
        return;
    }
    for (ActionArea &a : g_block.records)
        if (a.inUse != 0) memset(&a, 0, sizeof a);
    memset(g_block.addonPrivate, 0, sizeof g_block.addonPrivate);
    g_block.usedCount = 0;
    g_block.eventVessel = 0;
    g_block.eventAreaId = 0;
}

std::string &RootPath() {
    static std::string root;
    return root;
}

}  // namespace

const std::string &Root() { return RootPath(); }

ActionAreaBlock &ActionBlock() {
    g_blockHandedOut = true;
    return g_block;
}

const ActionAreaBlock &ActionBlockSeen() { return g_block; }

bool WriteFile(const std::string &relPath, const std::string &content) {
    namespace fs = std::filesystem;
    sim::ForgetRootLookups();
    fs::path p = fs::path(Root()) / relPath;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::binary);
    if (!f) return false;
    f.write(content.data(), (std::streamsize)content.size());
    return (bool)f;
}

bool FileExists(const std::string &relPath) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(Root()) / relPath, ec);
}

namespace {

bool g_checkStart = false;

// Every file under the root (path under it, '/' between folders) with its
// bytes, and every folder (its path and '/'), in name order.
std::vector<std::pair<std::string, std::string>> RootTree() {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> tree;
    if (Root().empty()) return tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(Root(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string rel = it->path().lexically_relative(Root()).generic_string();
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            tree.emplace_back(rel + "/", "");
        } else {
            std::ifstream f(it->path(), std::ios::binary);
            tree.emplace_back(rel, std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
        }
    }
    FUZZ_CHECK(!ec);
    std::sort(tree.begin(), tree.end());
    return tree;
}

// The clean world StartWorld must have made.
void CheckCleanStart(const std::vector<std::pair<std::string, std::string>> &files) {
    FUZZ_CHECK(sim::Vessels().empty());
    FUZZ_CHECK(sim::SimTime() == 0);
    static const ActionAreaBlock zero = {};
    FUZZ_CHECK(memcmp(&g_block, &zero, sizeof zero) == 0);
    std::vector<std::pair<std::string, std::string>> want;
    for (const auto &f : files) {
        want.push_back(f);
        for (size_t slash = f.first.find('/'); slash != std::string::npos; slash = f.first.find('/', slash + 1))
            want.emplace_back(f.first.substr(0, slash + 1), "");
    }
    std::sort(want.begin(), want.end());
    want.erase(std::unique(want.begin(), want.end()), want.end());
    std::vector<std::pair<std::string, std::string>> got = RootTree();
    if (got != want) {
        for (const auto &f : got) fprintf(stderr, "in the root: %s (%zu bytes)\n", f.first.c_str(), f.second.size());
        Fail(__FILE__, __LINE__, "the root does not hold exactly the add-on's files");
    }
}

}  // namespace

void SetCheckStart(bool on) { g_checkStart = on; }

std::string WorldDigest() {
    std::string d = "time " + std::to_string(sim::SimTime()) + "\n";
    for (OBJHANDLE h : sim::Vessels()) {
        d += "vessel " + std::string(sim::Interface(h)->GetName()) + " " + sim::Interface(h)->GetClassName() + "\n";
        for (const std::string &l : sim::SaveVesselLines(h)) d += "  " + l + "\n";
    }
    // The sound client writes its log only so many times in a process, by
    // design: whether an input writes it depends on the inputs before it, so
    // the log is left out (the clean start still requires it gone).
    for (const auto &f : RootTree())
        if (f.first != SOUND_LOG_FILE) d += "file " + f.first + " " + f.second + "\n";
    return d;
}

void StartWorld(AddonVersion version) {
    static bool registered = false;
    // The root holds the add-on's files and nothing else of the last input.
    static testworld::WorldSetup setups[3];  // by version, made once
    testworld::WorldSetup &s = setups[version];
    if (!s.reuseRoot) {
        const char *versionText = version == VERSION_OLD ? "1.5" : version == VERSION_CURRENT ? "2.0" : nullptr;
        s.reuseRoot = true;
        s.rootFiles = testworld::CrewAddonFiles(versionText, "readme.txt");
        s.loadPlugins = false;
        s.quiet = true;
        s.shelterClass = SHELTER_CLASS;
        s.shelterModule = "TarnKobaFuzz";
        s.coverClasses = true;
        s.crewVesselClass = true;
    }
    std::string why;
    if (!testworld::StartShelterWorld(s, &why)) Fail(__FILE__, __LINE__, why.c_str());
    // Once the last input's vessels are gone: what they wrote as they left is
    // cleared too.
    ResetBlock();
    if (RootPath().empty()) RootPath() = std::filesystem::absolute(".").string();
    if (!registered) {
        sim::RegisterNativeModule("Zemo.dll", {{ZEMO_ACTION_EXPORT, (void *)&GetBlock}});
        registered = true;
    }
    if (g_checkStart) CheckCleanStart(s.rootFiles);
}

ShuttlePB *CreateShelter(const std::string &name, const std::vector<std::string> &lines) {
    sim::CreateOptions o;
    o.landed = false;
    o.altitude = 100000;
    o.lines = lines;
    OBJHANDLE h = sim::CreateVessel(name, SHELTER_CLASS, o);
    return h ? sim::As<ShuttlePB>(h) : nullptr;
}

OBJHANDLE CreateCrewVessel(const std::string &name, OBJHANDLE ref, const VECTOR3 &offset,
                           const VECTOR3 &agePulseWeight) {
    OBJHANDLE h = sim::CreateVesselNear(name, ZEMO_CLASS_NAME, ref, offset);
    if (!h) return 0;
    sim::Interface(h)->CreateAttachment(true, agePulseWeight, _V(0, 0, 1), _V(0, 1, 0), ZEMO_WALKER_ID, false);
    return h;
}

void Steps(int n) { sim::Step(n); }

void CheckShelter(ShuttlePB *v) {
    FUZZ_CHECK(v != nullptr);
    const CrewManager &c = v->crewManager;
    FUZZ_CHECK(TerminatedLength(v->message, sizeof(v->message)) >= 0);
    FUZZ_CHECK(TerminatedLength(v->addCrewInput.addCrewName, sizeof(v->addCrewInput.addCrewName)) >= 0);
    FUZZ_CHECK(TerminatedLength(v->addCrewInput.addCrewAge, sizeof(v->addCrewInput.addCrewAge)) >= 0);
    FUZZ_CHECK(TerminatedLength(v->addCrewInput.addCrewFunction, sizeof(v->addCrewInput.addCrewFunction)) >= 0);
    FUZZ_CHECK(TerminatedLength(c.lastArrivedName, sizeof(c.lastArrivedName)) >= 0);
    FUZZ_CHECK(TerminatedLength(c.lastDepartedName, sizeof(c.lastDepartedName)) >= 0);
    FUZZ_CHECK(c.crewCount >= 0 && c.crewCount <= c.maxSeats && c.maxSeats <= CREW_MAX_MEMBERS);

    double weights = 0;
    for (int i = 0; i < c.crewCount; i++) {
        const CrewMember &m = c.members[i];
        int len = TerminatedLength(m.name, sizeof(m.name));
        FUZZ_CHECK(len >= 0 && len <= 25);
        for (int k = 0; k < len; k++) {
            char ch = m.name[k];
            FUZZ_CHECK(ch == ' ' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= 'a' && ch <= 'z'));
        }
        int codeLen = TerminatedLength(m.functionCode, sizeof(m.functionCode));
        FUZZ_CHECK(codeLen >= 0 && codeLen <= 4);
        FUZZ_CHECK(m.age >= 1 && m.age <= 140);
        FUZZ_CHECK(m.pulse >= 0 && m.pulse <= 180);
        FUZZ_CHECK(m.weight >= 5 && m.weight <= 300);
        weights += m.weight;
    }
    // Whole kilograms add up exactly.
    FUZZ_CHECK(c.crewMass == weights);
    if (c.addCrewMass == 1) FUZZ_CHECK(v->GetEmptyMass() == SHELTER_BARE_MASS + weights);
}

std::vector<std::string> ModuleLines(const std::vector<std::string> &saved) {
    std::vector<std::string> out;
    for (const std::string &l : saved)
        if (l.compare(0, 8, "ZEMOCREW") == 0 || l.compare(0, 7, "O2_TANK") == 0 || l.compare(0, 7, "SAVEVAR") == 0)
            out.push_back(l);
    return out;
}

namespace {

// A member line the reader refuses by design: five fields with an empty name
// or a pulse of 0. Any other form is kept, so that a line the writer made
// ambiguous shows up as a difference.
bool RefusedByDesign(const std::string &line) {
    if (line.compare(0, 9, "ZEMOCREW ") != 0) return false;
    std::vector<std::string> f;
    size_t start = 9;
    for (;;) {
        size_t dash = line.find('-', start);
        f.push_back(line.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    return f.size() == 5 && (f[1].empty() || f[3] == "0");
}

int copies = 0;

}  // namespace

void CheckSaveRoundTrip(ShuttlePB *v) {
    std::vector<std::string> first = sim::SaveVesselLines(v->GetHandle());
    for (const std::string &l : first) FUZZ_CHECK(l.find('\n') == std::string::npos);
    std::vector<std::string> expected;
    for (const std::string &l : ModuleLines(first))
        if (!RefusedByDesign(l)) expected.push_back(l);

    ShuttlePB *copy = CreateShelter("Copy" + std::to_string(++copies), first);
    FUZZ_CHECK(copy != nullptr);
    CheckShelter(copy);
    std::vector<std::string> second = sim::SaveVesselLines(copy->GetHandle());
    // A numbered double of 1e70 or more has more digits in two-decimal form
    // than one item can hold: the registry leaves it out, and the value
    // comes back as the set-up value. Only loaded files hold such values;
    // for them the second save need only be a fixed point.
    bool representable = !(std::fabs(v->inflateLevel) >= 1e70) || std::isinf(v->inflateLevel);
    if (representable && ModuleLines(second) != expected) {
        for (const std::string &l : ModuleLines(first)) fprintf(stderr, "first:  %s\n", l.c_str());
        for (const std::string &l : ModuleLines(second)) fprintf(stderr, "second: %s\n", l.c_str());
        Fail(__FILE__, __LINE__, "a saved shelter loads back into other lines");
    }
    ShuttlePB *third = CreateShelter("Copy" + std::to_string(++copies), second);
    FUZZ_CHECK(third != nullptr);
    FUZZ_CHECK(ModuleLines(sim::SaveVesselLines(third->GetHandle())) == ModuleLines(second));
    sim::DeleteVessel(copy->GetHandle());
    sim::DeleteVessel(third->GetHandle());
}

}  // namespace fuzz
