// For the add-ons' tests: a fresh simulator root holding the add-on
// libraries as the build installed them, so that a test loads and runs the
// very files a user gets, by their class files and names.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"

namespace addontest {

// Copies a file of the build's root (KOBA_ROOT) or any real path into the
// current root at relPath.
inline bool CopyIntoRoot(const std::string &from, const std::string &relPath) {
    FILE *in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    std::string content;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) content.append(buf, n);
    std::fclose(in);
    return sim::WriteRootFile(relPath, content);
}

// The build's root: from the environment when it is set, else as the build
// configured it (KOBA_ROOT_PATH, compiled into every test).
inline std::string BuiltRoot() {
    const char *r = std::getenv("KOBA_ROOT");
    if (r && r[0]) return r;
#if defined(KOBA_ROOT_PATH)
    return KOBA_ROOT_PATH;
#else
    return "";
#endif
}

// A new world in a fresh root with the given files of the built root
// ("Modules/Zemo.dll", ...) and class files ("ZEmo" -> "Module = Zemo").
inline bool StartWorld(const std::string &tag, const std::vector<std::string> &builtFiles,
                       const std::vector<std::pair<std::string, std::string>> &classes, double dt = 0.05,
                       bool plugins = false) {
    sim::WorldOptions o;
    o.root = sim::MakeTempRoot(tag);
    o.dt = dt;
    o.loadPlugins = false;
    if (!sim::ResetWorld(o)) return false;  // enters the root: the files below land in it
    for (const std::string &f : builtFiles)
        if (!CopyIntoRoot(BuiltRoot() + "/" + f, f)) return false;
    for (const auto &c : classes)
        if (!sim::WriteRootFile("Config/" + c.first + ".cfg", "ClassName = " + c.first + "\nModule = " + c.second + "\n"))
            return false;
    if (!plugins) return true;
    o.loadPlugins = true;  // now that the root holds them
    return sim::ResetWorld(o);
}

}  // namespace addontest

namespace addontest {

// A test name from a case's description: letters and digits, the rest "_".
inline std::string CaseName(const std::string &why) {
    std::string out;
    for (char c : why) out += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? c : '_';
    return out.empty() ? "case" : out;
}

}  // namespace addontest

// Names the cases of a parameterised suite by their `why` field.
#define ADDON_CASE_NAMES [](const auto &info) { return addontest::CaseName(info.param.why); }

#include <filesystem>

namespace addontest {

// A new world in a fresh root that is a copy of the whole built root (the
// shelter module, class files, the add-ons), without transfer files that
// earlier runs in the built root may have left.
inline bool StartWorldFromBuiltRoot(const std::string &tag, double dt = 0.05) {
    namespace fs = std::filesystem;
    sim::WorldOptions o;
    o.root = sim::MakeTempRoot(tag);
    o.dt = dt;
    std::error_code ec;
    fs::copy(BuiltRoot(), o.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    for (const char *f : {"Config/ZEmotmp.cfg", "Config/ZEmotmpT.cfg"}) fs::remove(fs::path(o.root) / f, ec);
    return sim::ResetWorld(o);
}

}  // namespace addontest
