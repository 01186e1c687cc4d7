// koba-sim holds every path as UTF-8 text, on Windows too, where the narrow
// strings of std::filesystem and fopen are in the system's code page and
// cannot name every file: these are the ways between the text and the file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

inline std::filesystem::path PathOf(const std::string &utf8) { return std::filesystem::u8path(utf8); }
inline std::string TextOf(const std::filesystem::path &p) { return p.u8string(); }

// Whether a path names a place inside the folder it is taken in: relative,
// with no root or drive, and no ".." that leads out of it.
bool IsPathInsideFolder(const std::string &path);

// fopen of a UTF-8 path.
FILE *OpenUtf8(const std::string &path, const char *mode);
// A new file of a UTF-8 path, open for writing ("wb"): null (errno EEXIST)
// when anything, a file or a link, has the name already; a link is never
// followed.
FILE *CreateNewUtf8(const std::string &path);

// The program's arguments as UTF-8: argv itself, except on Windows, where
// they are read from the wide command line.
std::vector<std::string> Utf8Arguments(int argc, char **argv);
