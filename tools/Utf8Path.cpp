#include "tools/Utf8Path.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

FILE *OpenUtf8(const std::string &path, const char *mode) {
#if defined(_WIN32)
    std::wstring wmode;
    for (const char *m = mode; *m; ++m) wmode += (wchar_t)*m;
    return _wfopen(PathOf(path).c_str(), wmode.c_str());
#else
    return fopen(path.c_str(), mode);
#endif
}

std::vector<std::string> Utf8Arguments(int argc, char **argv) {
    std::vector<std::string> out;
#if defined(_WIN32)
    int n = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &n);
    if (wide && n == argc) {
        for (int i = 0; i < n; ++i) out.push_back(TextOf(std::filesystem::path(wide[i])));
        LocalFree(wide);
        return out;
    }
    if (wide) LocalFree(wide);
#endif
    for (int i = 0; i < argc; ++i) out.push_back(argv[i]);
    return out;
}
