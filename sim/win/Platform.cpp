// The world's seam to Windows: modules through LoadLibrary/GetProcAddress,
// folders through FindFirstFile, and the HUD drawn with real GDI on an
// enhanced-metafile device context whose records are read back as texts.
//
// The Windows names the shelter module calls (GetModuleHandleA, LoadLibraryA,
// FindFirstFileA, the GDI text calls, fopen) are the system's own here: the
// stand-in only has to load the libraries the same way, so that the module
// finds them by name.
#include "sim/Platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "sim/World.h"

namespace sim {
namespace platform {
namespace {

// The transcript is a byte stream that must read the same on every platform:
// the C library's text mode would turn each "\n" into "\r\n".
struct BinaryStandardStreams {
    BinaryStandardStreams() {
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};
const BinaryStandardStreams binaryStandardStreams;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string LastErrorText() {
    DWORD code = GetLastError();
    char text[256] = {0};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.'))
        text[--n] = 0;
    if (n == 0) snprintf(text, sizeof text, "Windows error %lu", (unsigned long)code);
    return text;
}

// The parts of a path between separators; "." and empty parts dropped.
// prefix gets what makes it absolute ("C:\", "\", "\\server\share\"), if anything.
void SplitPath(const std::string &path, std::string *prefix, std::vector<std::string> *parts) {
    size_t i = 0;
    prefix->clear();
    if (path.size() >= 2 && path[1] == ':') {
        i = 2;
        *prefix = path.substr(0, 2);
        if (i < path.size() && IsSeparator(path[i])) {
            *prefix += '\\';
            ++i;
        }
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        *prefix = "\\\\";
        i = 2;
    } else if (!path.empty() && IsSeparator(path[0])) {
        *prefix = "\\";
        i = 1;
    }
    parts->clear();
    std::string part;
    for (; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (!part.empty() && part != ".") parts->push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
}

// The entry of folder (a real path, "" for the current one) whose name
// matches name without regard to case, in its spelling on disk.
bool FindEntry(const std::string &folder, const std::string &name, std::string *onDisk, bool *directory) {
    // Wildcards would match other names than the one asked for.
    if (name.find_first_of("*?") != std::string::npos) return false;
    std::string pattern = folder.empty() ? name : folder + "\\" + name;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    *onDisk = data.cFileName;
    *directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

// ---- The HUD canvas --------------------------------------------------------------

// A recording device context cannot be emptied: each frame gets a new
// metafile, and the canvas handed to the world stays this record. The last
// frame's picture is kept until the next frame starts, so that it can still
// be played onto a bitmap.
struct Canvas {
    HDC dc = nullptr;
    int width = 0, height = 0;
    RECT frame = {0, 0, 0, 0};    // the W x H picture, in 0.01 mm of the reference device
    HFONT font = nullptr;         // selected into every frame before the module draws
    UINT codePage = CP_ACP;       // of that font
    std::vector<HudText> texts;   // the last frame, once read back
    HENHMETAFILE picture = nullptr;
    bool readBack = false;
};
std::vector<Canvas> canvases;

Canvas *FindCanvas(HDC dc) {
    for (Canvas &c : canvases)
        if (c.dc == dc) return &c;
    return nullptr;
}

// Each frame's metafile, of the canvas's size, with the canvas's font. The
// frame is given (the reference device was asked once, for the canvas): GDI
// would otherwise make it the bounds of what was drawn, and playing the
// picture would stretch those over the whole bitmap.
HDC NewMetafileDC(const Canvas &c) {
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &c.frame, "KOBA HUD\0frame\0");
    if (dc && c.font) SelectObject(dc, c.font);
    return dc;
}

// The HUD font: fixed pitch, one line of the shelter's (H / 60, at least 8
// pixels) tall, plain Western characters, drawn without smoothing so that the
// text's pixels are exactly its colour.
HFONT NewHudFont(int height) {
    LOGFONTA f;
    memset(&f, 0, sizeof f);
    f.lfHeight = -std::max(8, height / 60);
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = ANSI_CHARSET;
    f.lfOutPrecision = OUT_DEFAULT_PRECIS;
    f.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    f.lfQuality = NONANTIALIASED_QUALITY;
    f.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", "Courier New");
    return CreateFontIndirectA(&f);
}

// The code page GDI turns the module's bytes into text with: that of the
// font the device context holds.
UINT FontCodePage(HDC dc) {
    CHARSETINFO info;
    int charset = GetTextCharset(dc);
    if (charset >= 0 && TranslateCharsetInfo((DWORD *)(UINT_PTR)charset, &info, TCI_SRCCHARSET)) return info.ciACP;
    return CP_ACP;
}

// The device state the records change, from the device defaults on.
struct TextState {
    UINT align = TA_LEFT;
    COLORREF color = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
};

struct ReadBack {
    TextState state;
    std::vector<HudText> *texts;
    UINT codePage;
};

// The text of an EMR_EXTTEXTOUTA/W record, as the bytes the module gave.
// GDI keeps ANSI text as UTF-16 in the record; the module's bytes are the
// code page of the device context's font, which maps every byte to one
// character and back.
bool RecordText(const ENHMETARECORD *record, UINT codePage, std::string *text) {
    const EMREXTTEXTOUTA *t = reinterpret_cast<const EMREXTTEXTOUTA *>(record);
    size_t n = t->emrtext.nChars, offset = t->emrtext.offString;
    bool wide = record->iType == EMR_EXTTEXTOUTW;
    size_t bytes = n * (wide ? 2 : 1);
    if (n == 0) {
        text->clear();
        return true;
    }
    // The record's own size bounds what may be read.
    if (offset < sizeof(EMREXTTEXTOUTA) || offset > record->nSize || bytes > record->nSize - offset)
        return false;
    const char *start = reinterpret_cast<const char *>(record) + offset;
    if (!wide) {
        text->assign(start, n);
        return true;
    }
    std::vector<wchar_t> wideText(n);
    memcpy(wideText.data(), start, bytes);
    int size = WideCharToMultiByte(codePage, 0, wideText.data(), (int)n, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    text->assign((size_t)size, '\0');
    WideCharToMultiByte(codePage, 0, wideText.data(), (int)n, &(*text)[0], size, nullptr, nullptr);
    return true;
}

int CALLBACK OnRecord(HDC, HANDLETABLE *, const ENHMETARECORD *record, int, LPARAM param) {
    ReadBack *rb = reinterpret_cast<ReadBack *>(param);
    switch (record->iType) {
    case EMR_SETTEXTALIGN:
        rb->state.align = reinterpret_cast<const EMRSETTEXTALIGN *>(record)->iMode;
        break;
    case EMR_SETTEXTCOLOR:
        rb->state.color = reinterpret_cast<const EMRSETTEXTCOLOR *>(record)->crColor;
        break;
    case EMR_SETBKCOLOR:
        rb->state.bkColor = reinterpret_cast<const EMRSETBKCOLOR *>(record)->crColor;
        break;
    case EMR_SETBKMODE:
        rb->state.bkMode = (int)reinterpret_cast<const EMRSETBKMODE *>(record)->iMode;
        break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: {
        const EMREXTTEXTOUTA *t = reinterpret_cast<const EMREXTTEXTOUTA *>(record);
        HudText h;
        h.x = t->emrtext.ptlReference.x;
        h.y = t->emrtext.ptlReference.y;
        h.align = rb->state.align;
        h.color = rb->state.color;
        h.bkColor = rb->state.bkColor;
        h.bkMode = rb->state.bkMode;
        if (RecordText(record, rb->codePage, &h.text)) rb->texts->push_back(h);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Ends the frame being drawn on c and reads its texts; the canvas then has no
// device context until the next frame starts. The picture stays for
// CanvasPixels.
void FinishFrame(Canvas *c) {
    if (c->readBack) return;
    c->readBack = true;
    c->texts.clear();
    c->picture = CloseEnhMetaFile(c->dc);
    if (!c->picture) return;
    ReadBack rb;
    rb.texts = &c->texts;
    rb.codePage = c->codePage;
    EnumEnhMetaFile(nullptr, c->picture, OnRecord, &rb, nullptr);
}

void DropPicture(Canvas *c) {
    if (c->picture) DeleteEnhMetaFile(c->picture);
    c->picture = nullptr;
}

// The camera view behind the HUD, as in the SVG pictures: a dark sky (#05070A
// at the top to #0B0E13 at 62 % of the height) over a dark grey ground
// (#1B1C1E at 63 % to #2A2A2C at the bottom), taken at each row's middle.
uint32_t ViewColor(int row, int height) {
    struct Stop {
        double at;
        int r, g, b;
    };
    static const Stop stops[] = {
        {0.0, 0x05, 0x07, 0x0A}, {0.62, 0x0B, 0x0E, 0x13}, {0.63, 0x1B, 0x1C, 0x1E}, {1.0, 0x2A, 0x2A, 0x2C}};
    double t = (row + 0.5) / height;
    size_t i = 0;
    while (i + 2 < sizeof stops / sizeof stops[0] && t > stops[i + 1].at) ++i;
    const Stop &a = stops[i], &b = stops[i + 1];
    double f = (t - a.at) / (b.at - a.at);
    f = std::min(1.0, std::max(0.0, f));
    auto mix = [f](int x, int y) { return (uint32_t)std::lround(x + (y - x) * f); };
    return (mix(a.r, b.r) << 16) | (mix(a.g, b.g) << 8) | mix(a.b, b.b);
}

// Plays the last frame's picture onto a 32-bit bitmap of the canvas's size
// over the camera view: 0x00RRGGBB, rows from the top.
bool PlayFrame(const Canvas &c, std::vector<uint32_t> *pixels) {
    if (!c.picture || c.width <= 0 || c.height <= 0) return false;
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = -c.height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    uint32_t *p = static_cast<uint32_t *>(bits);
    const size_t w = (size_t)c.width;
    for (int y = 0; y < c.height; ++y) std::fill(p + w * (size_t)y, p + w * (size_t)(y + 1), ViewColor(y, c.height));
    RECT all = {0, 0, c.width, c.height};
    bool ok = PlayEnhMetaFile(dc, c.picture, &all) != 0;
    GdiFlush();
    if (ok) {
        pixels->assign(p, p + w * (size_t)c.height);
        // GDI leaves the fourth byte as it finds it: it means nothing here.
        for (uint32_t &px : *pixels) px &= 0x00FFFFFFu;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return ok;
}

}  // namespace

// ---- Modules ----------------------------------------------------------------------

void *LoadLibraryFile(const std::string &realPath, std::string *err) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(realPath.c_str(), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) {
        if (err) *err = "cannot load " + realPath + ": the path is too long";
        return nullptr;
    }
    // The folder of the library is searched for the libraries it needs.
    HMODULE m = LoadLibraryExA(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m) {
        if (err) *err = "cannot load " + realPath + ": " + LastErrorText();
        return nullptr;
    }
    return (void *)m;
}

void *FindSymbol(void *library, const char *name) {
    if (!library || !name) return nullptr;
    return (void *)GetProcAddress((HMODULE)library, name);
}

std::string CanonicalPath(const std::string &realPath) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(realPath.c_str(), sizeof full, full, nullptr);
    std::string out = (n > 0 && n < sizeof full) ? std::string(full, n) : realPath;
    char longName[MAX_PATH];
    n = GetLongPathNameA(out.c_str(), longName, sizeof longName);
    if (n > 0 && n < sizeof longName) out.assign(longName, n);
    // Windows matches file names without regard to case.
    for (char &ch : out) {
        if (ch == '/') ch = '\\';
        if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
    }
    return out;
}

// ---- Folders and paths --------------------------------------------------------------

bool ListDirectory(const std::string &realPath, std::vector<DirEntry> *entries) {
    entries->clear();
    std::string pattern = realPath.empty() ? std::string("*") : realPath;
    if (!realPath.empty() && !IsSeparator(pattern.back())) pattern += '\\';
    if (!realPath.empty()) pattern += '*';
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        // An empty folder still has "." and ".."; failing here means no folder.
        return false;
    }
    do {
        if (strcmp(data.cFileName, ".") == 0 || strcmp(data.cFileName, "..") == 0) continue;
        DirEntry e;
        e.name = data.cFileName;
        e.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.size = data.nFileSizeLow;
        entries->push_back(e);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return true;
}

bool ResolvePath(const std::string &winPath, bool forCreate, std::string *realPath) {
    std::string prefix;
    std::vector<std::string> parts;
    SplitPath(winPath, &prefix, &parts);
    if (!prefix.empty() || parts.empty()) return false;
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string &p = parts[i];
        if (p == "..") return false;
        bool last = i + 1 == parts.size();
        std::string onDisk;
        bool directory = false;
        if (FindEntry(out, p, &onDisk, &directory)) {
            if (!last && !directory) return false;
        } else if (last && forCreate) {
            onDisk = p;
        } else {
            return false;
        }
        out = out.empty() ? onDisk : out + "\\" + onDisk;
    }
    *realPath = out;
    return true;
}

bool ChangeDirectory(const std::string &realPath) { return SetCurrentDirectoryA(realPath.c_str()) != 0; }

namespace {

// The UTF-16 form of a UTF-8 text; false when it is not UTF-8 or is plain
// ASCII (then the ANSI calls take it as it is).
bool Utf8ToWide(const std::string &text, std::wstring *out) {
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii || text.empty()) return false;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), (int)text.size(), nullptr, 0);
    if (n <= 0) return false;
    out->assign((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), (int)text.size(), &(*out)[0], n);
    return true;
}

}  // namespace

FILE *OpenFile(const std::string &realPath, const char *mode) {
    std::wstring wide, wmode;
    if (!Utf8ToWide(realPath, &wide)) return fopen(realPath.c_str(), mode);
    for (const char *m = mode; *m; ++m) wmode += (wchar_t)*m;
    return _wfopen(wide.c_str(), wmode.c_str());
}

FILE *CreateNewFile(const std::string &realPath) {
    // _O_EXCL fails on any name that exists, a link included.
    const int flags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
    std::wstring wide;
    const int fd = Utf8ToWide(realPath, &wide) ? _wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE)
                                               : _open(realPath.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE *f = _fdopen(fd, "wb");
    if (!f) {
        _close(fd);
        RemoveFile(realPath);
    }
    return f;
}

bool SyncFile(FILE *f) { return fflush(f) == 0 && _commit(_fileno(f)) == 0; }

bool RemoveFile(const std::string &realPath) {
    std::wstring wide;
    if (Utf8ToWide(realPath, &wide)) return _wremove(wide.c_str()) == 0;
    return remove(realPath.c_str()) == 0;
}

bool MoveFileOver(const std::string &from, const std::string &to, std::string *err) {
    std::wstring wf, wt;
    BOOL ok;
    // Both names are looked at: a save's temporary name and its target are
    // both Unicode, and the target must not be taken byte by byte.
    const bool wideFrom = Utf8ToWide(from, &wf);
    const bool wideTo = Utf8ToWide(to, &wt);
    if (wideFrom || wideTo) {
        if (!wideFrom)
            for (unsigned char c : from) wf += (wchar_t)c;
        if (!wideTo)
            for (unsigned char c : to) wt += (wchar_t)c;
        ok = MoveFileExW(wf.c_str(), wt.c_str(), MOVEFILE_REPLACE_EXISTING);
    } else {
        ok = MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (ok) return true;
    *err = LastErrorText();
    return false;
}

bool MakeDirectories(const std::string &realPath) {
    std::string prefix;
    std::vector<std::string> parts;
    SplitPath(realPath, &prefix, &parts);
    std::string path = prefix;
    if (prefix == "\\\\") {
        // \\server\share is not a folder to make.
        if (parts.size() < 2) return false;
        path += parts[0] + "\\" + parts[1];
        parts.erase(parts.begin(), parts.begin() + 2);
    }
    for (const std::string &p : parts) {
        if (!path.empty() && !IsSeparator(path.back())) path += '\\';
        path += p;
        if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    }
    return true;
}

// ---- The HUD canvas --------------------------------------------------------------------

HDC CreateCanvas(int w, int h) {
    Canvas c;
    c.width = w;
    c.height = h;
    // The reference device (the display) in millimetres and pixels, asked
    // once through a metafile of its own: the frame of every picture is W x H
    // of its pixels.
    HDC probe = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    if (!probe) return nullptr;
    const int mmX = GetDeviceCaps(probe, HORZSIZE), mmY = GetDeviceCaps(probe, VERTSIZE);
    const int pxX = GetDeviceCaps(probe, HORZRES), pxY = GetDeviceCaps(probe, VERTRES);
    DeleteEnhMetaFile(CloseEnhMetaFile(probe));
    if (mmX <= 0 || mmY <= 0 || pxX <= 0 || pxY <= 0) return nullptr;
    c.frame.right = (LONG)std::lround(100.0 * w * mmX / pxX);
    c.frame.bottom = (LONG)std::lround(100.0 * h * mmY / pxY);
    c.font = NewHudFont(h);
    c.dc = NewMetafileDC(c);
    if (!c.dc) {
        if (c.font) DeleteObject(c.font);
        return nullptr;
    }
    c.codePage = FontCodePage(c.dc);
    canvases.push_back(c);
    return canvases.back().dc;
}

HDC ClearCanvas(HDC dc) {
    Canvas *c = FindCanvas(dc);
    if (!c) return dc;
    FinishFrame(c);
    DropPicture(c);
    c->texts.clear();
    c->readBack = false;
    c->dc = NewMetafileDC(*c);
    return c->dc;
}

const std::vector<HudText> &CanvasTexts(HDC dc) {
    static const std::vector<HudText> none;
    Canvas *c = FindCanvas(dc);
    if (!c) return none;
    FinishFrame(c);
    return c->texts;
}

bool CanvasPixels(HDC dc, std::vector<uint32_t> *pixels, int *width, int *height) {
    Canvas *c = FindCanvas(dc);
    if (!c) return false;
    FinishFrame(c);
    if (!PlayFrame(*c, pixels)) return false;
    *width = c->width;
    *height = c->height;
    return true;
}

void ReleaseCanvas(HDC dc) {
    for (size_t i = 0; i < canvases.size(); ++i) {
        Canvas &c = canvases[i];
        if (c.dc != dc) continue;
        if (!c.readBack) c.picture = CloseEnhMetaFile(c.dc);
        DropPicture(&c);
        if (c.font) DeleteObject(c.font);
        canvases.erase(canvases.begin() + (long)i);
        return;
    }
}

}  // namespace platform
}  // namespace sim
