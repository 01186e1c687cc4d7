// Helpers for in-process tests (SimTestSupport.h).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/Platform.h"
#include "sim/SimTestSupport.h"
#include "sim/WorldState.h"

namespace sim {

namespace {

// Every root of the process lies in one folder of its own under the system's
// temporary folder, removed with all it holds when the process ends (kept
// when KOBA_KEEP_TEST_ROOTS is set, for a look after a failure). Whatever a
// test writes beside its root stays inside that folder too.
class ProcessFolder {
public:
    const std::filesystem::path &Path() {
        namespace fs = std::filesystem;
        // A name no other process has taken: create_directory fails when
        // the folder exists.
        for (unsigned attempt = 0; path_.empty() && attempt < 1000; ++attempt) {
            auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            fs::path p = fs::temp_directory_path() / ("kobasim-" + std::to_string(stamp) + "-" + std::to_string(attempt));
            std::error_code ec;
            if (fs::create_directory(p, ec)) path_ = p;
        }
        return path_;
    }
    ~ProcessFolder() {
        const char *keep = getenv("KOBA_KEEP_TEST_ROOTS");
        if (path_.empty() || (keep && keep[0])) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

ProcessFolder g_folder;

}  // namespace

std::string MakeTempRoot(const std::string &tag) {
    namespace fs = std::filesystem;
    static unsigned counter = 0;
    fs::path dir = g_folder.Path() / (tag + "-" + std::to_string(++counter));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir.string();
}

bool ResetTestWorld(double dt, uint64_t seed, const std::string &body, int flightModel) {
    WorldOptions o;
    o.root = MakeTempRoot("test");
    o.dt = dt;
    o.seed = seed;
    o.body = body;
    o.flightModel = flightModel;
    return ResetWorld(o);
}

void EndWorld() { DeleteAllVessels(); }

void KeepRootLookups(bool keep) {
#if !defined(_WIN32)
    platform::KeepResolvedPaths(keep);
#else
    (void)keep;
#endif
}

void ForgetRootLookups() {
#if !defined(_WIN32)
    platform::ForgetResolvedPaths();
#endif
}

bool WriteRootFile(const std::string &relPath, const std::string &content) {
    ForgetRootLookups();
    namespace fs = std::filesystem;
    fs::path p(relPath);
    std::error_code ec;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::binary);
    if (!f) return false;
    f.write(content.data(), (std::streamsize)content.size());
    return (bool)f;
}

std::vector<std::string> &CaptureTranscript() {
    static std::vector<std::string> lines;
    lines.clear();
    SetTranscriptSink([](const std::string &line) { lines.push_back(line); });
    return lines;
}

HDC StartHudFrame(HUDPAINTSPEC *hps) {
    WorldState &w = W();
    *hps = HudPaintSpec();
    if (!w.canvas) return nullptr;
    w.canvas = platform::ClearCanvas(w.canvas);
    return w.canvas;
}

void SetDiskSpaceLeft(long long bytes) { W().diskSpaceLeft = bytes; }

}  // namespace sim
