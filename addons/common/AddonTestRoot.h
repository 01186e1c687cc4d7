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

inline std::string BuiltRoot() {
    const char *r = std::getenv("KOBA_ROOT");
    return r ? r : "";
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
