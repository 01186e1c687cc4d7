// Files of a simulator root as the simulator finds them: relative paths with
// "/" or "\" between their parts, letters matched regardless of case when no
// exact match exists, as on Windows.
#pragma once

#include <string>

// The real path of root/rel, or "" when there is no such file or folder, or
// rel leaves the root (".." parts). Among names that differ only by case the
// exact one wins, then the smallest.
std::string RootFileNoCase(const std::string &root, const std::string &rel);

// The "Module = NAME" of the class file Config/CLASS.cfg ("" for a plain
// class, or when there is no class file). ";" starts a comment.
std::string ClassModule(const std::string &root, const std::string &className);
// The value of any KEY = VALUE line of the class file (key's case ignored),
// such as the "MeshName" of a plain class; "" when there is none.
std::string ClassValue(const std::string &root, const std::string &className, const char *key);
