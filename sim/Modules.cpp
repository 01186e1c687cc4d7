// Modules and classes: libraries loaded once and kept, test doubles that
// stand for libraries, and the resolution of a class name to its module or
// to a passive vessel.
#include <cstdlib>
#include <cstring>
#include <map>

#include "sim/Platform.h"
#include "sim/WorldState.h"

namespace sim {

namespace {

// Turns a class name into what is needed to create a vessel: the entry points of a module, or the
// mass and size of a passive vessel. ResolveClass goes through an optional cache to
// ResolveClassNow, which reads the class lines and, when they name a module, asks
// ModuleEntryPoints for its functions. Modules come from the registered classes, from native
// doubles or from library files, and the last two share the list behind Modules(). Entries stay in
// that list once added; the loaded flag decides whether they are found.
std::string FileNamePart(const std::string &path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string TrimBoth(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Lines are appended without their line ends, so "A\r\nB" gives "A" and "B". A last line with no
// newline still counts, while an empty remainder adds nothing.
bool ReadTextFile(const std::string &realPath, std::vector<std::string> *lines) {
    FILE *f = fopen(realPath.c_str(), "rb");
    if (!f) return false;
    std::string cur;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines->push_back(cur);
            cur.clear();
        } else {
            cur += (char)c;
        }
    }
    if (!cur.empty()) lines->push_back(cur);
    fclose(f);
    return true;
}

// One list holds both modules and classes; the "module:" and "class:" prefixes the callers add
// keep equal names apart. Case is ignored.
const ClassInfo *Registered(const std::string &key) {
    for (const ClassInfo &c : RegisteredClasses())
        if (KOBA_STRICMP(c.name.c_str(), key.c_str()) == 0) return &c;
    return nullptr;
}

ModuleEntryAdapter entryAdapter = nullptr;

// The entry points of a module by its name: registered in the process, a
// native test double, or Modules/NAME.dll from the root.
bool ModuleEntryPoints(const std::string &module, ClassInfo *out, std::string *err) {
    if (const ClassInfo *m = Registered("module:" + module)) {
        out->init = m->init;
        out->exit = m->exit;
        return true;
    }
    std::string file = module;
    // "Probe" becomes "Probe.dll", while "Probe.DLL" stays as it is. The length test comes first
    // so that the pointer to the last four characters stays inside the string.
    if (file.size() < 4 || KOBA_STRICMP(file.c_str() + file.size() - 4, ".dll") != 0) file += ".dll";
    ModuleEntry *e = FindModuleByFileName(file);
    // Only a native double is accepted by its bare name. A library goes through LoadModuleByPath,
    // which compares canonical paths, so a file of the same name from another folder is not taken
    // for it.
    if (!e || !e->native) {
        std::string path = "Modules\\" + file;
        e = LoadModuleByPath(path, err);
        if (!e) return false;
    }
    out->init = reinterpret_cast<VesselInitFunc>(ModuleSymbol(e, "ovcInit"));
    out->exit = reinterpret_cast<VesselExitFunc>(ModuleSymbol(e, "ovcExit"));
    // The adapter may replace both pointers, so the check for a missing ovcInit comes after it. A
    // missing ovcExit is no error, and doubles are not adapted.
    if (out->init && entryAdapter && !e->native) entryAdapter(e->library, &out->init, &out->exit);
    if (!out->init) {
        *err = "module " + module + " has no ovcInit";
        return false;
    }
    return true;
}

}  // namespace

void SetModuleEntryAdapter(ModuleEntryAdapter adapter) { entryAdapter = adapter; }

void RegisterNativeModule(const std::string &fileName, const std::vector<std::pair<std::string, void *>> &symbols) {
    std::string name = FileNamePart(fileName);
    // Registering a name again swaps the symbols inside the existing entry, so pointers to that
    // entry remain valid, and an unregistered double becomes findable again.
    for (auto &m : Modules()) {
        if (m->native && KOBA_STRICMP(m->fileName.c_str(), name.c_str()) == 0) {
            m->symbols = symbols;
            m->loaded = true;
            return;
        }
    }
    std::unique_ptr<ModuleEntry> m(new ModuleEntry());
    m->fileName = name;
    m->native = true;
    m->symbols = symbols;
    Modules().push_back(std::move(m));
}

void UnregisterNativeModule(const std::string &fileName) {
    // Entries stay (a module may still hold the handle); they just stop
    // being found.
    std::string name = FileNamePart(fileName);
    for (auto &m : Modules())
        if (KOBA_STRICMP(m->fileName.c_str(), name.c_str()) == 0) m->loaded = false;
}

// Two passes let a double win over a library of the same name, whichever was added first.
ModuleEntry *FindModuleByFileName(const std::string &pathOrName) {
    std::string name = FileNamePart(pathOrName);
    if (name.empty()) return nullptr;
    for (auto &m : Modules())
        if (m->loaded && m->native && KOBA_STRICMP(m->fileName.c_str(), name.c_str()) == 0) return m.get();
    for (auto &m : Modules())
        if (m->loaded && !m->native && KOBA_STRICMP(m->fileName.c_str(), name.c_str()) == 0) return m.get();
    return nullptr;
}

ModuleEntry *LoadModuleByPath(const std::string &winPath, std::string *err) {
    for (auto &m : Modules())
        if (m->loaded && m->native && KOBA_STRICMP(m->fileName.c_str(), FileNamePart(winPath).c_str()) == 0)
            return m.get();
    std::string real;
    if (!platform::ResolvePath(winPath, false, &real)) {
        *err = "no module file " + winPath + " in the root";
        return nullptr;
    }
    std::string canonical = platform::CanonicalPath(real);
    for (auto &m : Modules()) {
        // The loaded flag is not tested here: an entry that was marked unloaded is revived with
        // the library it already holds instead of being loaded a second time.
        if (!m->native && m->canonical == canonical) {
            m->loaded = true;
            return m.get();
        }
    }
    std::string loadErr;
    void *lib = platform::LoadLibraryFile(canonical, &loadErr);
    if (!lib) {
        *err = "cannot load " + winPath + ": " + loadErr;
        return nullptr;
    }
    std::unique_ptr<ModuleEntry> m(new ModuleEntry());
    m->fileName = FileNamePart(real);
    m->canonical = canonical;
    m->library = lib;
    Modules().push_back(std::move(m));
    // The list owns the entry through a unique_ptr, so the returned pointer survives later growth
    // of the list.
    return Modules().back().get();
}

void *ModuleSymbol(ModuleEntry *m, const char *name) {
    if (!m || !m->loaded || !name) return nullptr;
    if (m->native) {
        for (auto &s : m->symbols)
            if (s.first == name) return s.second;
        return nullptr;
    }
    return platform::FindSymbol(m->library, name);
}

namespace {

struct CachedClass {
    bool ok;
    ClassInfo info;
    std::string err;
};
// Null unless a ClassCacheScope is alive; ResolveClass then looks up each class afresh.
std::map<std::string, CachedClass> *classCache = nullptr;

bool ResolveClassNow(const std::string &className, ClassInfo *out, std::string *err);

}  // namespace

// Scopes may nest: only the outermost one finds the pointer null, creates the cache and later
// deletes it, so inner scopes share its results.
ClassCacheScope::ClassCacheScope() : owner(classCache == nullptr) {
    if (owner) classCache = new std::map<std::string, CachedClass>();
}

ClassCacheScope::~ClassCacheScope() {
    if (!owner) return;
    delete classCache;
    classCache = nullptr;
}

bool ResolveClass(const std::string &className, ClassInfo *out, std::string *err) {
    if (!classCache) return ResolveClassNow(className, out, err);
    auto found = classCache->find(className);
    if (found == classCache->end()) {
        // Failures are stored with their error text too, so a class that did not resolve gives the
        // same answer until the cache goes. The key is the name exactly as spelled.
        CachedClass c;
        c.ok = ResolveClassNow(className, &c.info, &c.err);
        found = classCache->emplace(className, std::move(c)).first;
    }
    *out = found->second.info;
    if (!found->second.ok) *err = found->second.err;
    return found->second.ok;
}

namespace {

bool ResolveClassNow(const std::string &className, ClassInfo *out, std::string *err) {
    *out = ClassInfo();
    out->name = className;
    // A registered plain class is complete in itself. Another registered class supplies its lines
    // from memory in place of the Config file, and both kinds of lines are then parsed alike.
    if (const ClassInfo *c = Registered("class:" + className)) {
        if (c->plain) {
            *out = *c;
            out->name = className;
            return true;
        }
        out->cfgLines = c->cfgLines;
    } else {
        std::string real;
        if (className.empty() || !platform::ResolvePath("Config\\" + className + ".cfg", false, &real) ||
            !ReadTextFile(real, &out->cfgLines)) {
            out->cfgLines.clear();
            *err = "no class file Config\\" + className + ".cfg";
            return false;
        }
    }
    std::string module;
    // These values stand when the class has no Mass or Size line.
    double mass = 1000, size = 1;
    // "Mass = 500 ; dry" gives the key "Mass" and the value "500". Lines without "=" are skipped,
    // and when a key is repeated the last line wins.
    for (const std::string &l : out->cfgLines) {
        std::string t = TrimBoth(l);
        if (t.empty() || t[0] == ';') continue;
        size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string key = TrimBoth(t.substr(0, eq)), value = TrimBoth(t.substr(eq + 1));
        size_t comment = value.find(';');
        if (comment != std::string::npos) value = TrimBoth(value.substr(0, comment));
        if (KOBA_STRICMP(key.c_str(), "Module") == 0) module = value;
        if (KOBA_STRICMP(key.c_str(), "Mass") == 0) mass = atof(value.c_str());
        if (KOBA_STRICMP(key.c_str(), "Size") == 0) size = atof(value.c_str());
    }
    // Without a module there is no code to run, so the class becomes a passive vessel with just a
    // mass and a size.
    if (module.empty()) {
        out->plain = true;
        out->mass = mass;
        out->size = size;
        return true;
    }
    if (!ModuleEntryPoints(module, out, err)) {
        *err = "class " + className + ": " + *err;
        return false;
    }
    return true;
}

}  // namespace

}  // namespace sim
