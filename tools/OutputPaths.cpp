#include "tools/OutputPaths.h"

#include "tools/HudRender.h"
#include "tools/Utf8Path.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// One spelling for one file, whether it exists yet or not (links and ".."
// resolved as far as the path exists).
std::string Canonical(const std::string &path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(PathOf(path), ec);
    return ec ? TextOf(PathOf(path).lexically_normal()) : TextOf(p);
}

bool SameFile(const RunPath &a, const RunPath &b) {
    std::error_code ec;
    if (fs::exists(PathOf(a.path), ec) && fs::exists(PathOf(b.path), ec))
        return fs::equivalent(PathOf(a.path), PathOf(b.path), ec);
    return Canonical(a.path) == Canonical(b.path);
}

std::string Got(const RunPath &p) { return "got '" + p.shown + "'"; }

// Whether a new file can be made in the folder: one is made and removed.
bool FolderTakesFiles(const fs::path &folder) {
    fs::path probe = folder / ".koba-sim-write-test";
    FILE *f = OpenUtf8(TextOf(probe), "wb");
    if (!f) return false;
    fclose(f);
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

}  // namespace

std::string CheckRunPaths(const std::vector<RunPath> &inputs, const std::vector<RunPath> &outputs) {
    // First what would be overwritten, then what can be written: a refused
    // run makes no folder.
    for (size_t i = 0; i < outputs.size(); ++i) {
        const RunPath &o = outputs[i];
        for (const RunPath &in : inputs)
            if (!o.folder && SameFile(o, in))
                return o.what + ": expected a file of its own, " + Got(o) + ", which is " + in.what;
        for (size_t k = 0; k < i; ++k) {
            const RunPath &other = outputs[k];
            if (!o.folder && !other.folder && SameFile(o, other))
                return o.what + ": expected a file of its own, " + Got(o) + ", which " + other.what + " writes too";
            // A file among the HUD pictures would be overwritten by one.
            const RunPath &file = o.folder ? other : o, &dir = o.folder ? o : other;
            if (o.folder != other.folder && Canonical(TextOf(PathOf(file.path).parent_path())) == Canonical(dir.path) &&
                IsHudFrameFileName(TextOf(PathOf(file.path).filename())))
                return file.what + ": expected a file of its own, " + Got(file) + ", a HUD picture of " + dir.what;
        }
    }
    std::error_code ec;
    for (const RunPath &o : outputs) {
        if (o.folder ? fs::exists(PathOf(o.path), ec) && !fs::is_directory(PathOf(o.path), ec)
                     : fs::is_directory(PathOf(o.path), ec))
            return o.what + (o.folder ? ": expected a folder, got the file '" : ": expected a file, got the folder '") +
                   o.shown + "'";
    }
    for (const RunPath &o : outputs) {
        fs::path folder = o.folder ? PathOf(o.path) : PathOf(o.path).parent_path();
        const char *kind = o.folder ? "a folder" : "a file in a folder";
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) return o.what + ": expected " + kind + " that can be made, " + Got(o);
        if (!FolderTakesFiles(folder)) return o.what + ": expected " + kind + " that files can be written into, " + Got(o);
    }
    return "";
}
