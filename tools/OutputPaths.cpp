#include "tools/OutputPaths.h"

#include "tools/HudRender.h"
#include "tools/Utf8Path.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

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

// Whether a new file can be made in the folder: one of a fresh name is made
// and removed. Nothing that is there is opened or removed, a link neither.
bool FolderTakesFiles(const fs::path &folder) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path probe = folder / (".koba-sim-write-test-" + std::to_string(random()));
        errno = 0;
        FILE *f = CreateNewUtf8(TextOf(probe));
        if (!f) {
            if (errno == EEXIST) continue;
            return false;
        }
        fclose(f);
        std::error_code ec;
        fs::remove(probe, ec);
        return true;
    }
    return false;
}

// The HUD folder is one output, a file another (or an input): whether the
// file is among the folder's pictures.
bool AmongHudPictures(const RunPath &file, const RunPath &dir) {
    return Canonical(TextOf(PathOf(file.path).parent_path())) == Canonical(dir.path) &&
           IsHudFrameFileName(TextOf(PathOf(file.path).filename()));
}

}  // namespace

std::string CheckInsideFolder(const RunPath &o, const std::string &folder) {
    // A link in the folder may lead out of it.
    const fs::path inside = PathOf(Canonical(o.path)).lexically_relative(PathOf(Canonical(folder)));
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        return o.what + ": expected a file inside the output folder, " + Got(o) + ", which leads out of it";
    return "";
}

std::string CheckRunPaths(const std::vector<RunPath> &inputs, const std::vector<RunPath> &outputs) {
    // First what would be overwritten, then what can be written: a refused
    // run makes no folder.
    for (size_t i = 0; i < outputs.size(); ++i) {
        const RunPath &o = outputs[i];
        for (const RunPath &in : inputs) {
            if (!o.folder && SameFile(o, in))
                return o.what + ": expected a file of its own, " + Got(o) + ", which is " + in.what;
            // The run's pictures would replace an input of a picture's name.
            if (o.folder && AmongHudPictures(in, o))
                return o.what + ": expected a folder without " + in.what + " among its pictures, " + Got(o);
        }
        for (size_t k = 0; k < i; ++k) {
            const RunPath &other = outputs[k];
            if (!o.folder && !other.folder && SameFile(o, other))
                return o.what + ": expected a file of its own, " + Got(o) + ", which " + other.what + " writes too";
            // A file among the HUD pictures would be overwritten by one.
            const RunPath &file = o.folder ? other : o, &dir = o.folder ? o : other;
            if (o.folder != other.folder && AmongHudPictures(file, dir))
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

std::string ClearHudFolder(const RunPath &hudDir) {
    // Only what koba-sim can tell it wrote goes; a file of a picture's name
    // that it did not write would be replaced by a picture: refused.
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(PathOf(hudDir.path), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (!IsHudFrameFileName(TextOf(p.filename()))) continue;
        if (!it->is_regular_file(ec) || it->is_symlink(ec) || !IsHudFrameFile(TextOf(p)))
            return hudDir.what + ": expected a folder whose pictures koba-sim wrote, " + Got(hudDir) + " with '" +
                   TextOf(p.filename()) + "', which it did not";
        stale.push_back(p);
    }
    if (ec) return hudDir.what + ": expected a folder that can be read, " + Got(hudDir);
    for (const fs::path &p : stale) fs::remove(p, ec);
    return "";
}
