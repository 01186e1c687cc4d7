// The file layer on Linux: Windows-style relative paths, resolved in the
// root without regard to case.
#include <cstdio>
#include <cstring>

#include "host/HostFiles.h"
#include "sim/Platform.h"

extern "C" {

OAPIFUNC FILE *HostOpenFile(const char *path, const char *mode) {
    if (!path || !mode) return nullptr;
    bool create = strchr(mode, 'w') || strchr(mode, 'a');
    std::string real;
    if (!sim::platform::ResolvePath(path, create, &real)) return nullptr;
    if (create || strchr(mode, '+')) sim::platform::ForgetResolvedPaths();
    return fopen(real.c_str(), mode);
}

OAPIFUNC int HostRemoveFile(const char *path) {
    if (!path) return -1;
    std::string real;
    if (!sim::platform::ResolvePath(path, false, &real)) return -1;
    sim::platform::ForgetResolvedPaths();
    return remove(real.c_str());
}

}  // extern "C"
