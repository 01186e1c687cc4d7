/*
 * Finds an executable by walking the PATH, then runs it in a child process and waits, so the
 * caller blocks until the picture is done or has failed.
 */
#include "tools/SvgToPng.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string FindRsvgConvert() {
#if defined(_WIN32)
    return "";
#else
    const char *path = getenv("PATH");
    if (!path) return "";
    std::string all = path;
    size_t from = 0;
    while (from <= all.size()) {
        size_t colon = all.find(':', from);
        std::string dir = all.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        // An empty entry, which a shell takes as the current directory, is skipped.
        if (!dir.empty()) {
            std::string exe = (fs::path(dir) / "rsvg-convert").string();
            if (access(exe.c_str(), X_OK) == 0) return exe;
        }
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return "";
#endif
}

bool SvgToPng(const std::string &converter, const std::string &svg, const std::string &png) {
#if defined(_WIN32)
    (void)converter;
    (void)svg;
    (void)png;
    return false;
#else
    if (converter.empty()) return false;
    // Text still buffered goes out before anything the converter prints.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const char *argv[] = {converter.c_str(), svg.c_str(), "-o", png.c_str(), nullptr};
        execv(converter.c_str(), const_cast<char *const *>(argv));
        // Reached only when execv fails: _exit skips the exit handlers inherited from the parent,
        // and 127 makes the parent return false.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; retrying still collects the child's status.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}
