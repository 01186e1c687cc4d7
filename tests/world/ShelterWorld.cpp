#include "tests/world/ShelterWorld.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace testworld {

bool refuseCrewVessels = false;

bool ReadRecordFile(const char *winPath, TransferRecord *out) {
    FILE *f = HostOpenFile(winPath, "rb");
    if (!f) return false;
    bool ok = fread(out, sizeof(*out), 1, f) == 1;
    fclose(f);
    return ok;
}

void CrewVesselDouble::clbkSetClassCaps(FILEHANDLE) {
    sawEvaFile = ReadRecordFile(ZEMO_EVA_FILE, &evaFile);
    SetEmptyMass(80.0);
    SetSize(1.0);
    CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "ZEmoBody", false);
}

namespace {

VESSEL *InitCrewVessel(OBJHANDLE h, int fm) { return refuseCrewVessels ? nullptr : new CrewVesselDouble(h, fm); }
void ExitCrewVessel(VESSEL *v) { delete static_cast<CrewVesselDouble *>(v); }

bool SameBytes(const std::string &file, const std::string &bytes) {
    FILE *f = fopen(file.c_str(), "rb");
    if (!f) return false;
    std::string got(bytes.size() + 1, '\0');  // one more: a longer file differs
    size_t n = fread(&got[0], 1, got.size(), f);
    fclose(f);
    return n == bytes.size() && got.compare(0, n, bytes) == 0;
}

// A kept file that still has the time 0 its stamp gave it (see RootStamps)
// and its size has not been written since.
bool StillStampedFile(const std::string &file, const std::string &bytes) {
    struct stat st;
    return lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtim.tv_sec == 0 &&
           st.st_mtim.tv_nsec == 0 && (size_t)st.st_size == bytes.size();
}

// Writes the files under root that are not among `intact`; false with the
// reason when one cannot be written.
bool WriteRootFiles(const std::string &root, const std::vector<std::pair<std::string, std::string>> &files,
                    const std::set<std::string> &intact, std::string *why) {
    namespace fs = std::filesystem;
    for (const auto &f : files) {
        if (intact.count(f.first)) continue;
        fs::path p = fs::path(root) / f.first;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        FILE *out = fopen(p.string().c_str(), "wb");
        bool ok = out && fwrite(f.second.data(), 1, f.second.size(), out) == f.second.size();
        if (out && fclose(out) != 0) ok = false;
        if (!ok) {
            *why = "cannot write " + p.string();
            return false;
        }
    }
    return true;
}

// What of folder (rel: its path under the root, "" for the root) is not one
// of the wanted files with the same bytes or one of their folders goes into
// stale; the wanted files found intact into intact. Links are not followed.
// false when a folder cannot be read.
bool FindStale(const std::string &folder, const std::string &rel,
               const std::map<std::string, const std::string *> &wanted, const std::set<std::string> &folders,
               std::set<std::string> *intact, std::vector<std::string> *stale) {
    DIR *d = opendir(folder.c_str());
    if (!d) return false;
    bool ok = true;
    while (ok) {
        const struct dirent *e = readdir(d);
        if (!e) break;
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string name = rel.empty() ? std::string(e->d_name) : rel + "/" + e->d_name;
        std::string full = folder + "/" + e->d_name;
        bool isFolder = e->d_type == DT_DIR, isFile = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN) {  // a file system that does not say: ask
            struct stat st;
            if (lstat(full.c_str(), &st) != 0) {
                ok = false;
                break;
            }
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (isFolder && folders.count(name)) {
            ok = FindStale(full, name, wanted, folders, intact, stale);
            continue;
        }
        auto w = wanted.find(name);
        if (isFile && w != wanted.end() && (StillStampedFile(full, *w->second) || SameBytes(full, *w->second))) {
            intact->insert(name);
            continue;
        }
        stale->push_back(full);
    }
    closedir(d);
    return ok;
}

// A clean root's kept folders and files get the modification time 0 (1970).
// Whatever changes the tree afterwards sets the present time on what it
// changes: a file written, or the folder an entry is made in, removed from or
// renamed in. So while every kept folder and file still has time 0 (and each
// file its size), the root holds exactly the kept files, untouched.
class RootStamps {
public:
    // The stamps stand for these files in this root now; false when the file
    // system refuses them (then every start walks the root).
    bool Stamp(const std::string &root, const std::vector<std::pair<std::string, std::string>> &files) {
        Forget();
        rootFd_ = open(root.c_str(), O_RDONLY | O_DIRECTORY);
        if (rootFd_ < 0) return false;
        files_ = files;
        std::set<std::string> folders;
        for (const auto &f : files)
            for (size_t slash = f.first.find('/'); slash != std::string::npos; slash = f.first.find('/', slash + 1))
                folders.insert(f.first.substr(0, slash));
        kept_ = {{".", -1}};
        for (const std::string &f : folders) kept_.emplace_back(f, -1);
        for (const auto &f : files) kept_.emplace_back(f.first, (long long)f.second.size());
        const struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};  // access time left, modification time 0
        for (const auto &k : kept_) {
            if (utimensat(rootFd_, k.first.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
                Forget();
                return false;
            }
        }
        return true;
    }
    bool StillStamped(const std::vector<std::pair<std::string, std::string>> &files) const {
        if (rootFd_ < 0 || files != files_) return false;
        for (const auto &k : kept_) {
            struct stat st;
            if (fstatat(rootFd_, k.first.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
            if (st.st_mtim.tv_sec != 0 || st.st_mtim.tv_nsec != 0) return false;
            bool ok = k.second < 0 ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode) && st.st_size == k.second;
            if (!ok) return false;
        }
        return true;
    }
    void Forget() {
        if (rootFd_ >= 0) close(rootFd_);
        rootFd_ = -1;
        kept_.clear();
    }

private:
    int rootFd_ = -1;
    std::vector<std::pair<std::string, std::string>> files_;
    std::vector<std::pair<std::string, long long>> kept_;  // path under the root, a file's size or -1 (a folder)
};

// The process's one root brought back to holding exactly `files`: whatever
// else is in it is removed, and a file is written again only when it is
// missing or its bytes differ. A root still as the last call left it (all
// stamps in place) is not walked at all.
bool ReuseRoot(const std::string &root, const std::vector<std::pair<std::string, std::string>> &files,
               std::string *why) {
    // The world's file look-ups are kept while nothing changes the root:
    // an untouched root answers them as the last input's world found it.
    static bool keeping = false;
    if (!keeping) sim::KeepRootLookups(keeping = true);
    static RootStamps stamps;
    if (stamps.StillStamped(files)) return true;
    stamps.Forget();
    sim::ForgetRootLookups();

    std::map<std::string, const std::string *> wanted;  // path under the root -> bytes
    std::set<std::string> folders;                       // their folders
    for (const auto &f : files) {
        wanted[f.first] = &f.second;
        for (size_t slash = f.first.find('/'); slash != std::string::npos; slash = f.first.find('/', slash + 1))
            folders.insert(f.first.substr(0, slash));
    }
    std::set<std::string> intact;
    std::vector<std::string> stale;
    std::error_code ec;
    bool listed = FindStale(root, "", wanted, folders, &intact, &stale);
    for (const std::string &p : stale) {
        if (ec) break;
        std::filesystem::remove_all(p, ec);
    }
    if (!listed || ec) {
        *why = "cannot clear the root " + root + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    if (!WriteRootFiles(root, files, intact, why)) return false;
    stamps.Stamp(root, files);
    return true;
}

// The root for the next world: a fresh one, or the process's one cleared
// once the last world's vessels are gone (what they write as they leave is
// cleared with the rest).
std::string NextRoot(const WorldSetup &s, std::string *why) {
    namespace fs = std::filesystem;
    if (!s.reuseRoot) return sim::MakeTempRoot("test");
    static std::string root;
    if (root.empty()) root = fs::absolute(sim::MakeTempRoot("test")).string();
    sim::EndWorld();
    return ReuseRoot(root, s.rootFiles, why) ? root : std::string();
}

}  // namespace

bool StartShelterWorld(const WorldSetup &s, std::string *why) {
    namespace fs = std::filesystem;
    sim::WorldOptions o;
    o.root = NextRoot(s, why);
    if (o.root.empty()) return false;
    o.dt = s.dt;
    o.seed = s.seed;
    o.body = s.body;
    o.flightModel = s.flightModel;
    o.loadPlugins = s.loadPlugins;
    if (!s.builtRoot.empty()) {
        std::error_code ec;
        fs::copy(s.builtRoot, o.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *why = "cannot copy the root: " + ec.message();
            return false;
        }
        for (const char *f : {"Config/ZEmotmp.cfg", "Config/ZEmotmpT.cfg"}) fs::remove(fs::path(o.root) / f, ec);
    }
    if (!s.reuseRoot && !WriteRootFiles(o.root, s.rootFiles, {}, why)) return false;
    if (!sim::ResetWorld(o)) {
        *why = sim::LastError();
        return false;
    }
    if (s.quiet) sim::SetTranscriptSink([](const std::string &) {});
    if (!s.shelterClass.empty()) {
        sim::RegisterModule(s.shelterModule, ovcInit, ovcExit);
        sim::RegisterClass(s.shelterClass, s.shelterModule);
    }
    if (s.coverClasses) {
        sim::RegisterPlainClass(COVER_LEFT_CLASS, COVER_MASS, COVER_SIZE);
        sim::RegisterPlainClass(COVER_RIGHT_CLASS, COVER_MASS, COVER_SIZE);
        sim::RegisterPlainClass(PLAIN_CLASS, PLAIN_MASS, PLAIN_SIZE);
    }
    if (s.crewVesselClass) {
        sim::RegisterModule(CREW_VESSEL_MODULE, InitCrewVessel, ExitCrewVessel);
        sim::RegisterClass(ZEMO_CLASS_NAME, CREW_VESSEL_MODULE);
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> CrewAddonFiles(const char *version, const char *idConfigFile) {
    std::vector<std::pair<std::string, std::string>> files = {{"Modules/ZEmo.dll", "stand-in\n"}};
    if (version) files.emplace_back("Meshes/ZEmo/ver.dtf", std::string(version) + "\n");
    if (idConfigFile) files.emplace_back(std::string("Config/ZEMOIdConfig/") + idConfigFile, "");
    return files;
}

bool InstallCrewAddon(const char *version, const char *idConfigFile) {
    bool ok = true;
    for (const auto &f : CrewAddonFiles(version, idConfigFile)) ok = ok && sim::WriteRootFile(f.first, f.second);
    return ok;
}

}  // namespace testworld
