// Helpers for in-process tests (SimTestSupport.h).
#include <chrono>
#include <filesystem>
#include <fstream>

#include "sim/Platform.h"
#include "sim/SimTestSupport.h"
#include "sim/WorldState.h"

namespace sim {

std::string MakeTempRoot(const std::string &tag) {
    namespace fs = std::filesystem;
    static unsigned counter = 0;
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path dir = fs::temp_directory_path() /
                   ("kobasim-" + tag + "-" + std::to_string(stamp) + "-" + std::to_string(++counter));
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

bool WriteRootFile(const std::string &relPath, const std::string &content) {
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
