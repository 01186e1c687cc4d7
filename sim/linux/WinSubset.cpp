// The module and file-listing calls of the Windows subset on Linux.
#include <cstdio>
#include <cstring>
#include <set>

#include "sim/Platform.h"
#include "sim/WorldState.h"

namespace {

// Compares the handle with the address of each loaded module and does not read through it, so an
// unknown handle gives false. GetProcAddress relies on this before its cast.
bool IsModule(HMODULE m) {
    for (auto &e : sim::Modules())
        if (reinterpret_cast<HMODULE>(e.get()) == m) return true;
    return false;
}

// Windows file-name matching: '*' any run, '?' one character, case ignored.
bool Matches(const char *pattern, const char *name) {
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && tolower((unsigned char)*pattern) == tolower((unsigned char)*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Goes back to the last star and lets it take one character more: "*ab" on "aab" fails
            // at the second 'a', then matches from there.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

struct FindState {
    std::vector<sim::platform::DirEntry> entries;
    size_t next = 0;
};

// The handles now open. FindNextFileA and FindClose look here before they cast, so a closed or
// unknown handle is refused without being read.
std::set<const void *> &LiveFinds() {
    static std::set<const void *> live;
    return live;
}

bool Fill(FindState *f, WIN32_FIND_DATAA *data) {
    // At the end of the entries data is left as it was.
    if (f->next >= f->entries.size()) return false;
    const sim::platform::DirEntry &e = f->entries[f->next++];
    memset(data, 0, sizeof *data);
    data->dwFileAttributes = e.directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->nFileSizeLow = (DWORD)e.size;
    snprintf(data->cFileName, sizeof data->cFileName, "%s", e.name.c_str());
    return true;
}

}  // namespace

extern "C" {

KOBA_WINAPI_FUNC HMODULE GetModuleHandleA(const char *name) {
    if (!name) return nullptr;
    return reinterpret_cast<HMODULE>(sim::FindModuleByFileName(name));
}

KOBA_WINAPI_FUNC HMODULE LoadLibraryA(const char *path) {
    if (!path) return nullptr;
    // The error text is dropped here; the caller sees only the null handle.
    std::string err;
    return reinterpret_cast<HMODULE>(sim::LoadModuleByPath(path, &err));
}

KOBA_WINAPI_FUNC FARPROC GetProcAddress(HMODULE module, const char *name) {
    if (!module || !name || !IsModule(module)) return nullptr;
    return reinterpret_cast<FARPROC>(sim::ModuleSymbol(reinterpret_cast<sim::ModuleEntry *>(module), name));
}

KOBA_WINAPI_FUNC BOOL FreeLibrary(HMODULE module) {
    // Modules stay loaded for the life of the process.
    return module && IsModule(module) ? TRUE : FALSE;
}

KOBA_WINAPI_FUNC HANDLE FindFirstFileA(const char *pattern, WIN32_FIND_DATAA *data) {
    if (!pattern || !data) return INVALID_HANDLE_VALUE;
    std::string p = pattern;
    size_t cut = p.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? std::string() : p.substr(0, cut);
    std::string mask = cut == std::string::npos ? p : p.substr(cut + 1);
    if (mask.empty()) return INVALID_HANDLE_VALUE;
    std::string real;
    // A bare mask such as "*.cfg" has no folder: real stays empty, and ListDirectory then reads
    // the working folder.
    if (!dir.empty() && !sim::platform::ResolvePath(dir, false, &real)) return INVALID_HANDLE_VALUE;
    std::vector<sim::platform::DirEntry> all;
    if (!sim::platform::ListDirectory(real, &all)) return INVALID_HANDLE_VALUE;
    // Folders are listed only for the catch-all masks.
    bool folders = mask == "*" || mask == "*.*";
    FindState *f = new FindState();
    for (const auto &e : all) {
        if (e.directory && !folders) continue;
        // cFileName has MAX_PATH bytes including the ending zero; a longer name would be cut to
        // that of no existing file.
        if (e.name.size() >= MAX_PATH) continue;
        if (Matches(mask.c_str(), e.name.c_str())) f->entries.push_back(e);
    }
    // The first match is handed out at once. With none, the state is deleted before any handle to
    // it exists.
    if (!Fill(f, data)) {
        delete f;
        return INVALID_HANDLE_VALUE;
    }
    LiveFinds().insert(f);
    return f;
}

KOBA_WINAPI_FUNC BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA *data) {
    if (!data || !LiveFinds().count(find)) return FALSE;
    return Fill(static_cast<FindState *>(find), data) ? TRUE : FALSE;
}

KOBA_WINAPI_FUNC BOOL FindClose(HANDLE find) {
    if (!LiveFinds().count(find)) return FALSE;
    // Taken out of the set before the delete, so that closing the same handle again gives FALSE
    // and not a second delete.
    LiveFinds().erase(find);
    delete static_cast<FindState *>(find);
    return TRUE;
}

}  // extern "C"
