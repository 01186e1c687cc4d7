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

// fopen of a UTF-8 path.
FILE *OpenUtf8(const std::string &path, const char *mode);

// The program's arguments as UTF-8: argv itself, except on Windows, where
// they are read from the wide command line.
std::vector<std::string> Utf8Arguments(int argc, char **argv);
