// The file layer. The module names files the Windows way, relative to the
// simulator's root folder (its working directory): "config\\ZEmotmp.cfg".
// On Windows these are the C library's calls. Elsewhere the stand-in resolves
// the path in the root with "\\" as separator and letters matched without
// regard to case, as Windows does, and then calls the C library.
#pragma once

#include <stdio.h>

#include "host/HostTypes.h"

#if defined(_WIN32)

inline FILE *HostOpenFile(const char *path, const char *mode) { return fopen(path, mode); }
inline int HostRemoveFile(const char *path) { return remove(path); }

#else

extern "C" {
// fopen of a Windows-style relative path; a file that does not exist yet is
// created in the folder that matches, with the last part of the name as given.
OAPIFUNC FILE *HostOpenFile(const char *path, const char *mode);
// remove of a Windows-style relative path; 0 on success.
OAPIFUNC int HostRemoveFile(const char *path);
}

#endif
