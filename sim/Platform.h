// The world's seam to the operating system. sim/linux/ implements it with
// dlopen, directory listing and a recording canvas; sim/win/ with the Windows
// calls. Everything else in sim/ is portable.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/Host.h"

namespace sim {
struct HudText;

namespace platform {

// A shared library by a real path: an opaque handle, null with err filled.
void *LoadLibraryFile(const std::string &realPath, std::string *err);
void *FindSymbol(void *library, const char *name);
// A canonical form of a real path (the same file gives the same string).
std::string CanonicalPath(const std::string &realPath);

struct DirEntry {
    std::string name;
    bool directory;
    unsigned long size;
};
// The entries of a real folder ("." and ".." left out), sorted by name; false
// when it cannot be read.
bool ListDirectory(const std::string &realPath, std::vector<DirEntry> *entries);

// Resolves a Windows-style relative path against the current folder, letters
// matched without regard to case (an exact match preferred). With forCreate,
// a last part that does not exist yet is kept as given. false for absolute
// paths, ".." parts and folders that do not exist.
bool ResolvePath(const std::string &winPath, bool forCreate, std::string *realPath);
// Resolutions kept while the files are known not to change (a fuzz world's
// root between inputs; Linux): every change made through this layer forgets
// them, and whoever changes the root otherwise calls ForgetResolvedPaths.
void KeepResolvedPaths(bool keep);
void ForgetResolvedPaths();

// A real file, opened as fopen does. On Windows a path that is UTF-8 is
// opened by its Unicode name, so that a name in any script can be opened.
FILE *OpenFile(const std::string &realPath, const char *mode);
// A file that did not exist, made for writing ("wb"): null (errno set) when
// anything, a file or a link, already has the name; a link is never followed.
FILE *CreateNewFile(const std::string &realPath);
// The file's written bytes flushed from the C library and from the system's
// cache onto the disk; false (errno set) when either fails.
bool SyncFile(FILE *f);
// Renames the file from over the file to (replacing it at once); false with
// err filled.
bool MoveFileOver(const std::string &from, const std::string &to, std::string *err);
// Removes a real file, or a link itself, never a folder (a UTF-8 path on
// Windows as OpenFile takes it); false when nothing was removed.
bool RemoveFile(const std::string &realPath);

bool ChangeDirectory(const std::string &realPath);
bool MakeDirectories(const std::string &realPath);

// A HUD canvas of W x H pixels, as the device context the module draws on.
HDC CreateCanvas(int w, int h);
// Starts a frame: forgets the texts and restores the device defaults. Returns
// the device context to draw the frame on: a recording device context of the
// real GDI cannot be emptied, so on Windows each frame has a new one.
HDC ClearCanvas(HDC dc);
// The texts of the frame drawn on dc (none for a device context that is not a
// canvas), valid until the canvas is cleared or released.
const std::vector<HudText> &CanvasTexts(HDC dc);
// The last frame as W x H pixels 0x00RRGGBB, rows from the top, drawn over
// the dark camera view; false where the platform draws no pixels (Linux only
// records the texts).
bool CanvasPixels(HDC dc, std::vector<uint32_t> *pixels, int *width, int *height);
void ReleaseCanvas(HDC dc);

}  // namespace platform
}  // namespace sim
