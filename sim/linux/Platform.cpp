// The world's seam to Linux: dlopen, directory listing, the case-blind path
// resolution and the recording HUD canvas.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

#include "sim/Platform.h"
#include "sim/World.h"

namespace sim {
namespace platform {

void *LoadLibraryFile(const std::string &realPath, std::string *err) {
    void *lib = dlopen(realPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char *e = dlerror();
        *err = e ? e : "dlopen failed";
    }
    return lib;
}

void *FindSymbol(void *library, const char *name) { return library ? dlsym(library, name) : nullptr; }

std::string CanonicalPath(const std::string &realPath) {
    char buf[PATH_MAX];
    if (realpath(realPath.c_str(), buf)) return buf;
    return realPath;
}

bool ListDirectory(const std::string &realPath, std::vector<DirEntry> *entries) {
    DIR *d = opendir(realPath.empty() ? "." : realPath.c_str());
    if (!d) return false;
    while (struct dirent *e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        std::string full = (realPath.empty() ? std::string(".") : realPath) + "/" + e->d_name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        DirEntry de;
        de.name = e->d_name;
        de.directory = S_ISDIR(st.st_mode);
        de.size = (unsigned long)st.st_size;
        entries->push_back(de);
    }
    closedir(d);
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return true;
}

namespace {

// The entry of folder dir (real path, empty for the working folder) whose
// name equals name without regard to case: of those that stat can read, the
// first in name order, as in ListDirectory. Only the names that match are
// looked at further.
std::string FindNoCase(const std::string &dir, const std::string &name) {
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::string();
    std::vector<std::string> matches;
    while (struct dirent *e = readdir(d)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
        if (strcasecmp(e->d_name, name.c_str()) == 0) matches.push_back(e->d_name);
    }
    closedir(d);
    std::sort(matches.begin(), matches.end());
    for (const std::string &m : matches) {
        std::string full = (dir.empty() ? std::string(".") : dir) + "/" + m;
        struct stat st;
        if (stat(full.c_str(), &st) == 0) return m;
    }
    return std::string();
}

// The resolution itself, part by part.
bool ResolveNow(const std::string &winPath, bool forCreate, std::string *realPath) {
    if (winPath.empty() || winPath[0] == '\\' || winPath[0] == '/') return false;
    if (winPath.size() >= 2 && winPath[1] == ':') return false;  // a drive
    std::vector<std::string> parts;
    parts.reserve(8);
    std::string cur;
    cur.reserve(winPath.size());
    for (size_t i = 0; i <= winPath.size(); ++i) {
        char c = i < winPath.size() ? winPath[i] : '\\';
        if (c == '\\' || c == '/') {
            if (cur == "..") return false;
            if (!cur.empty() && cur != ".") parts.push_back(cur);
            cur.clear();
        } else if (c == 0) {
            return false;
        } else {
            cur += c;
        }
    }
    if (parts.empty()) return false;
    // A matching name has the length of the part it matches: out never
    // outgrows the path given.
    std::string out, exact;
    out.reserve(winPath.size());
    exact.reserve(winPath.size() + 2);
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        exact.assign(out.empty() ? std::string(".") : out);
        exact += '/';
        exact += parts[i];
        struct stat st;
        std::string found;
        if (lstat(exact.c_str(), &st) == 0) {
            found = parts[i];
        } else {
            found = FindNoCase(out, parts[i]);
        }
        if (found.empty()) {
            if (!(last && forCreate)) return false;
            found = parts[i];
        }
        if (!out.empty()) out += '/';
        out += found;
        if (!last) {
            if (stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    *realPath = std::move(out);
    return true;
}


// Resolutions kept by KeepResolvedPaths.
struct Resolutions {
    bool keep = false;
    std::unordered_map<std::string, std::pair<bool, std::string>> found[2];  // by forCreate
    std::string cwd;  // the folder they were made in
};

Resolutions &Kept() {
    static Resolutions r;
    return r;
}

}  // namespace

void KeepResolvedPaths(bool keep) {
    ForgetResolvedPaths();
    Kept().keep = keep;
}

void ForgetResolvedPaths() {
    Resolutions &r = Kept();
    r.found[0].clear();
    r.found[1].clear();
}

bool ResolvePath(const std::string &winPath, bool forCreate, std::string *realPath) {
    Resolutions &r = Kept();
    if (!r.keep) return ResolveNow(winPath, forCreate, realPath);
    auto &m = r.found[forCreate ? 1 : 0];
    auto it = m.find(winPath);
    if (it == m.end()) {
        std::string real;
        const bool ok = ResolveNow(winPath, forCreate, &real);
        it = m.emplace(winPath, std::make_pair(ok, std::move(real))).first;
    }
    if (it->second.first) *realPath = it->second.second;
    return it->second.first;
}


bool ChangeDirectory(const std::string &realPath) {
    // Kept resolutions are relative to the folder they were made in.
    Resolutions &r = Kept();
    if (r.keep && realPath != r.cwd) {
        ForgetResolvedPaths();
        r.cwd = realPath;
    }
    return chdir(realPath.c_str()) == 0;
}

FILE *OpenFile(const std::string &realPath, const char *mode) {
    if (strpbrk(mode, "wa+")) ForgetResolvedPaths();
    return fopen(realPath.c_str(), mode);
}

FILE *CreateNewFile(const std::string &realPath) {
    ForgetResolvedPaths();
    const int fd = open(realPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        const int e = errno;
        close(fd);
        unlink(realPath.c_str());
        errno = e;
    }
    return f;
}

bool SyncFile(FILE *f) { return fflush(f) == 0 && fsync(fileno(f)) == 0; }

bool RemoveFile(const std::string &realPath) {
    ForgetResolvedPaths();
    return unlink(realPath.c_str()) == 0;
}

bool MoveFileOver(const std::string &from, const std::string &to, std::string *err) {
    ForgetResolvedPaths();
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    *err = strerror(errno);
    return false;
}

bool MakeDirectories(const std::string &realPath) {
    ForgetResolvedPaths();
    std::string cur;
    for (size_t i = 0; i <= realPath.size(); ++i) {
        if (i == realPath.size() || realPath[i] == '/') {
            if (!cur.empty() && mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
        if (i < realPath.size()) cur += realPath[i];
    }
    return true;
}

// ---- The HUD canvas ------------------------------------------------------------

struct Canvas {
    int w, h;
    UINT align;
    COLORREF color, bkColor;
    int bkMode;
    // The frame's texts are texts[0, used); the ones after are the last
    // frame's, written over in place by the next texts drawn, so that a frame
    // like the one before copies and allocates nothing. The frame is cut to
    // its own texts when it is read.
    std::vector<HudText> texts;
    size_t used = 0;
    // Strings of texts cut off an earlier frame, emptied, their room kept.
    std::vector<std::string> spare;
};

std::set<const void *> &LiveCanvases() {
    static std::set<const void *> live;
    return live;
}

// The canvas a text call found last: every call of a frame names the same one.
Canvas *lastCanvas = nullptr;

Canvas *CanvasOf(HDC dc) {
    if (!dc) return nullptr;
    if (reinterpret_cast<Canvas *>(dc) == lastCanvas) return lastCanvas;
    if (!LiveCanvases().count(dc)) return nullptr;
    lastCanvas = reinterpret_cast<Canvas *>(dc);
    return lastCanvas;
}

static void Defaults(Canvas *c) {
    // A fresh device context: left aligned, black text, opaque white background.
    c->align = TA_LEFT;
    c->color = RGB(0, 0, 0);
    c->bkColor = RGB(255, 255, 255);
    c->bkMode = OPAQUE;
}

HDC CreateCanvas(int w, int h) {
    Canvas *c = new Canvas();
    c->w = w;
    c->h = h;
    Defaults(c);
    HDC dc = reinterpret_cast<HDC>(c);
    LiveCanvases().insert(dc);
    return dc;
}

HDC ClearCanvas(HDC dc) {
    if (Canvas *c = CanvasOf(dc)) {
        c->used = 0;
        Defaults(c);
    }
    return dc;
}

const std::vector<HudText> &CanvasTexts(HDC dc) {
    static const std::vector<HudText> none;
    Canvas *c = CanvasOf(dc);
    if (!c) return none;
    while (c->texts.size() > c->used) {
        std::string &t = c->texts.back().text;
        t.clear();
        c->spare.push_back(std::move(t));
        c->texts.pop_back();
    }
    return c->texts;
}

// The recording canvas keeps the texts only.
bool CanvasPixels(HDC, std::vector<uint32_t> *, int *, int *) { return false; }

void ReleaseCanvas(HDC dc) {
    if (Canvas *c = CanvasOf(dc)) {
        LiveCanvases().erase(dc);
        if (c == lastCanvas) lastCanvas = nullptr;
        delete c;
    }
}

}  // namespace platform
}  // namespace sim

// The text calls of the Windows subset, on the canvas. Other device
// contexts are ignored.
using sim::platform::Canvas;
using sim::platform::CanvasOf;

extern "C" {

KOBA_WINAPI_FUNC UINT SetTextAlign(HDC dc, UINT align) {
    Canvas *c = CanvasOf(dc);
    if (!c) return 0;
    UINT old = c->align;
    c->align = align;
    return old;
}

KOBA_WINAPI_FUNC COLORREF SetTextColor(HDC dc, COLORREF color) {
    Canvas *c = CanvasOf(dc);
    if (!c) return 0;
    COLORREF old = c->color;
    c->color = color;
    return old;
}

KOBA_WINAPI_FUNC COLORREF SetBkColor(HDC dc, COLORREF color) {
    Canvas *c = CanvasOf(dc);
    if (!c) return 0;
    COLORREF old = c->bkColor;
    c->bkColor = color;
    return old;
}

KOBA_WINAPI_FUNC int SetBkMode(HDC dc, int mode) {
    Canvas *c = CanvasOf(dc);
    if (!c) return 0;
    int old = c->bkMode;
    c->bkMode = mode;
    return old;
}

KOBA_WINAPI_FUNC BOOL TextOutA(HDC dc, int x, int y, const char *text, int length) {
    Canvas *c = CanvasOf(dc);
    if (!c || length < 0 || (length > 0 && !text)) return FALSE;
    if (c->used == c->texts.size()) {
        c->texts.emplace_back();
        if (!c->spare.empty()) {
            c->texts.back().text.swap(c->spare.back());
            c->spare.pop_back();
        }
    }
    sim::HudText &t = c->texts[c->used++];
    t.x = x;
    t.y = y;
    t.align = c->align;
    t.color = c->color;
    t.bkColor = c->bkColor;
    t.bkMode = c->bkMode;
    // The same text as the last frame's in this place is there already.
    const size_t n = (size_t)length;
    if (t.text.size() != n || (n > 0 && memcmp(t.text.data(), text, n) != 0)) t.text.assign(text ? text : "", n);
    return TRUE;
}

}  // extern "C"
