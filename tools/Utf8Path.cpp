/*
 * Opens files, reads arguments and checks paths held as UTF-8 text, going through wide-character
 * calls on Windows.
 */
#include "tools/Utf8Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

bool IsPathInsideFolder(const std::string &path) {
    const std::filesystem::path p = PathOf(path);
    if (path.empty() || p.has_root_name() || p.has_root_directory()) return false;
    // Works on the text alone, without the disk: "a/../b" becomes "b" and passes, "a/../../b"
    // becomes "../b" and fails, and "a/.." becomes ".", the folder itself, and fails too.
    const std::filesystem::path n = p.lexically_normal();
    return !n.empty() && *n.begin() != ".." && n != ".";
}

FILE *OpenUtf8(const std::string &path, const char *mode) {
#if defined(_WIN32)
    std::wstring wmode;
    for (const char *m = mode; *m; ++m) wmode += (wchar_t)*m;
    return _wfopen(PathOf(path).c_str(), wmode.c_str());
#else
    return fopen(path.c_str(), mode);
#endif
}

FILE *CreateNewUtf8(const std::string &path) {
#if defined(_WIN32)
    const int fd = _wopen(PathOf(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    FILE *f = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (fd >= 0 && !f) _close(fd);
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    FILE *f = fd < 0 ? nullptr : fdopen(fd, "wb");
    // A failed fdopen leaves the descriptor open, so it is closed here; after a success the FILE
    // owns it.
    if (fd >= 0 && !f) close(fd);
#endif
    return f;
}

std::vector<std::string> Utf8Arguments(int argc, char **argv) {
    std::vector<std::string> out;
#if defined(_WIN32)
    int n = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &n);
    // If the wide command line is split into another number of arguments than argc, argv is used
    // as it stands.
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
