#include "tools/OutputPaths.h"

#include "tools/HudRender.h"
#include "tools/Utf8Path.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// One spelling for one file, whether it exists yet or not (links and ".."
// resolved as far as the path exists).
std::string Canonical(const std::string &path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(PathOf(path), ec);
    return ec ? TextOf(PathOf(path).lexically_normal()) : TextOf(p);
}

// What the checks need of a path, found once: a run may name a thousand
// outputs, and comparing each with each other must not ask the file system
// each time.
struct PathFacts {
    std::string canonical;
    bool exists = false;
    // Two names of one file show the same size and time; only paths that
    // agree on these are asked whether they are the same file.
    std::uintmax_t size = 0;
    fs::file_time_type::rep time = 0;
};

PathFacts FactsOf(const RunPath &p) {
    PathFacts f;
    std::error_code ec;
    f.exists = fs::exists(PathOf(p.path), ec);
    f.canonical = Canonical(p.path);
    if (f.exists) {
        f.size = fs::file_size(PathOf(p.path), ec);
        if (ec) f.size = 0;
        f.time = fs::last_write_time(PathOf(p.path), ec).time_since_epoch().count();
        if (ec) f.time = 0;
    }
    return f;
}

// Two existing files are the same when the file system says so (links, a
// name in another case); otherwise when their spellings resolve alike.
bool SameFile(const RunPath &a, const PathFacts &fa, const RunPath &b, const PathFacts &fb) {
    std::error_code ec;
    if (fa.exists && fb.exists)
        return fa.size == fb.size && fa.time == fb.time && fs::equivalent(PathOf(a.path), PathOf(b.path), ec);
    return fa.canonical == fb.canonical;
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
    std::vector<PathFacts> in(inputs.size()), out(outputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) in[i] = FactsOf(inputs[i]);
    for (size_t i = 0; i < outputs.size(); ++i) out[i] = FactsOf(outputs[i]);
    // Earlier file outputs by spelling (missing and existing ones apart) and
    // existing ones by size and time; earlier folders and files in the order
    // given, for the HUD picture test, which looks at a file's folder.
    std::unordered_map<std::string, size_t> missingBySpelling, existingBySpelling;
    std::map<std::pair<std::uintmax_t, fs::file_time_type::rep>, std::vector<size_t>> existingByStamp;
    std::unordered_map<std::string, std::string> folderSpelling;
    auto folderOf = [&folderSpelling](const RunPath &file) -> const std::string & {
        std::string folder = TextOf(PathOf(file.path).parent_path());
        auto it = folderSpelling.find(folder);
        if (it == folderSpelling.end()) it = folderSpelling.emplace(folder, Canonical(folder)).first;
        return it->second;
    };
    std::vector<size_t> folders, files;
    // First what would be overwritten, then what can be written: a refused
    // run makes no folder. Of several clashes the first output that has one
    // is named, with the first earlier path it clashes with.
    for (size_t i = 0; i < outputs.size(); ++i) {
        const RunPath &o = outputs[i];
        const PathFacts &f = out[i];
        for (size_t k = 0; k < inputs.size(); ++k) {
            if (!o.folder && SameFile(o, f, inputs[k], in[k]))
                return o.what + ": expected a file of its own, " + Got(o) + ", which is " + inputs[k].what;
            // The run's pictures would replace an input of a picture's name.
            if (o.folder && AmongHudPictures(inputs[k], o))
                return o.what + ": expected a folder without " + inputs[k].what + " among its pictures, " + Got(o);
        }
        size_t same = i, picture = i;
        if (!o.folder) {
            auto first = [&same](const std::unordered_map<std::string, size_t> &m, const std::string &key) {
                auto it = m.find(key);
                if (it != m.end() && it->second < same) same = it->second;
            };
            first(missingBySpelling, f.canonical);
            if (f.exists) {
                auto it = existingByStamp.find({f.size, f.time});
                if (it != existingByStamp.end())
                    for (size_t k : it->second)
                        if (k < same && SameFile(o, f, outputs[k], out[k])) same = k;
            } else {
                first(existingBySpelling, f.canonical);
            }
            if (IsHudFrameFileName(TextOf(PathOf(o.path).filename())))
                for (size_t k : folders)
                    if (k < picture && folderOf(o) == out[k].canonical) picture = k;
        } else {
            for (size_t k : files)
                if (k < picture && IsHudFrameFileName(TextOf(PathOf(outputs[k].path).filename())) &&
                    folderOf(outputs[k]) == f.canonical)
                    picture = k;
        }
        if (same < i && same < picture)
            return o.what + ": expected a file of its own, " + Got(o) + ", which " + outputs[same].what + " writes too";
        if (picture < i) {
            const RunPath &file = o.folder ? outputs[picture] : o, &dir = o.folder ? o : outputs[picture];
            return file.what + ": expected a file of its own, " + Got(file) + ", a HUD picture of " + dir.what;
        }
        if (o.folder) {
            folders.push_back(i);
        } else {
            files.push_back(i);
            (f.exists ? existingBySpelling : missingBySpelling).emplace(f.canonical, i);
            if (f.exists) existingByStamp[{f.size, f.time}].push_back(i);
        }
    }
    std::error_code ec;
    for (const RunPath &o : outputs) {
        if (o.folder ? fs::exists(PathOf(o.path), ec) && !fs::is_directory(PathOf(o.path), ec)
                     : fs::is_directory(PathOf(o.path), ec))
            return o.what + (o.folder ? ": expected a folder, got the file '" : ": expected a file, got the folder '") +
                   o.shown + "'";
    }
    // A folder that took a file takes the next output's too.
    std::unordered_set<std::string> writable;
    for (const RunPath &o : outputs) {
        fs::path folder = o.folder ? PathOf(o.path) : PathOf(o.path).parent_path();
        if (writable.count(TextOf(folder))) continue;
        const char *kind = o.folder ? "a folder" : "a file in a folder";
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec)) return o.what + ": expected " + kind + " that can be made, " + Got(o);
        if (!FolderTakesFiles(folder)) return o.what + ": expected " + kind + " that files can be written into, " + Got(o);
        writable.insert(TextOf(folder));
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
