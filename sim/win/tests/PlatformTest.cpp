// The Windows seam under real Windows calls (run under Wine): the HUD canvas
// read back from its metafile records and played onto a bitmap, path
// resolution, folder listing, folder creation, library loading and the
// byte-exact standard streams.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/Platform.h"
#include "sim/World.h"

using sim::HudText;
namespace platform = sim::platform;

namespace {

std::vector<HudText> Frame(HDC dc) { return platform::CanvasTexts(dc); }

void Draw(HDC dc, int x, int y, const std::string &text) { TextOutA(dc, x, y, text.data(), (int)text.size()); }

// A fresh folder under the system's temporary folder, made current for the
// test and removed afterwards.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
        char name[MAX_PATH];
        ASSERT_NE(GetTempFileNameA(temp, "kob", 0, name), 0u);
        DeleteFileA(name);
        ASSERT_TRUE(CreateDirectoryA(name, nullptr));
        folder_ = name;
        GetCurrentDirectoryA(sizeof previous_, previous_);
        ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryA(previous_);
        std::string cmd = "cmd /c rmdir /s /q \"" + folder_ + "\" >nul 2>nul";
        (void)system(cmd.c_str());
    }
    static void MakeFile(const char *path, const char *content) {
        FILE *f = fopen(path, "wb");
        ASSERT_NE(f, nullptr) << path;
        fputs(content, f);
        fclose(f);
    }
    std::string folder_;
    char previous_[MAX_PATH] = {0};
};

// ---- HUD canvas ---------------------------------------------------------------------

TEST(Canvas, TextsCarryTheStateSetBeforeThem) {
    HDC dc = platform::CreateCanvas(1024, 768);
    ASSERT_NE(dc, nullptr);
    dc = platform::ClearCanvas(dc);
    Draw(dc, 1, 2, "defaults");
    SetTextColor(dc, RGB(0, 128, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER);
    Draw(dc, 512, 10, "AIRLOCK CAMERA");
    SetTextAlign(dc, TA_RIGHT);
    SetBkColor(dc, RGB(200, 0, 0));
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(228, 200, 0));
    Draw(dc, 5, 140, "last");
    std::vector<HudText> t = Frame(dc);
    ASSERT_EQ(t.size(), 3u);
    // GDI's defaults for a new device context: left, black on white, opaque.
    struct Want {
        int x, y;
        unsigned align;
        COLORREF color, bk;
        int bkMode;
        const char *text;
    } want[] = {
        {1, 2, TA_LEFT, 0x000000, 0xFFFFFF, OPAQUE, "defaults"},
        {512, 10, TA_CENTER, 0x008000, 0xFFFFFF, TRANSPARENT, "AIRLOCK CAMERA"},
        {5, 140, TA_RIGHT, 0x00C8E4, 0x0000C8, OPAQUE, "last"},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].x, want[i].x);
        EXPECT_EQ(t[i].y, want[i].y);
        EXPECT_EQ(t[i].align, want[i].align);
        EXPECT_EQ(t[i].color, want[i].color);
        EXPECT_EQ(t[i].bkColor, want[i].bk);
        EXPECT_EQ(t[i].bkMode, want[i].bkMode);
        EXPECT_EQ(t[i].text, want[i].text);
    }
    platform::ReleaseCanvas(dc);
}

TEST(Canvas, EachFrameStartsEmptyWithTheDeviceDefaults) {
    HDC dc = platform::CreateCanvas(800, 600);
    dc = platform::ClearCanvas(dc);
    SetTextColor(dc, RGB(255, 0, 0));
    SetTextAlign(dc, TA_CENTER);
    SetBkMode(dc, TRANSPARENT);
    Draw(dc, 400, 10, "first frame");
    ASSERT_EQ(Frame(dc).size(), 1u);
    // Reading a frame twice gives it twice, unchanged.
    ASSERT_EQ(Frame(dc).size(), 1u);

    dc = platform::ClearCanvas(dc);
    Draw(dc, 5, 20, "second frame");
    std::vector<HudText> t = Frame(dc);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "second frame");
    EXPECT_EQ(t[0].align, (unsigned)TA_LEFT);
    EXPECT_EQ(t[0].color, 0x000000u);
    EXPECT_EQ(t[0].bkMode, OPAQUE);

    // A frame in which nothing is drawn has no texts.
    dc = platform::ClearCanvas(dc);
    EXPECT_TRUE(Frame(dc).empty());
    platform::ReleaseCanvas(dc);
}

TEST(Canvas, TextBytesComeBackExactly) {
    HDC dc = platform::CreateCanvas(1024, 768);
    dc = platform::ClearCanvas(dc);
    // Every byte but the terminator, the degree sign 0xB0 among them, and the
    // empty text the module may draw for an empty message.
    std::string all;
    for (int b = 1; b < 256; ++b) all += (char)b;
    Draw(dc, 5, 1, all);
    Draw(dc, 5, 2, "");
    Draw(dc, 5, 3, "Reentry temperature warning: 1200.50C\xB0");
    // A length shorter than the string: only that many bytes.
    TextOutA(dc, 5, 4, "KOBA INFLATING", 4);
    std::vector<HudText> t = Frame(dc);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].text, all);
    EXPECT_EQ(t[1].text, "");
    EXPECT_EQ(t[2].text, "Reentry temperature warning: 1200.50C\xB0");
    EXPECT_EQ(t[3].text, "KOBA");
    platform::ReleaseCanvas(dc);
}

TEST(Canvas, UnknownDeviceContextGivesNoTexts) {
    HDC dc = platform::CreateCanvas(640, 480);
    dc = platform::ClearCanvas(dc);
    Draw(dc, 5, 5, "on the canvas");
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(platform::CanvasTexts(other).empty());
    EXPECT_EQ(Frame(dc).size(), 1u);
    DeleteDC(other);
    platform::ReleaseCanvas(dc);
}

// ---- HUD pixels ------------------------------------------------------------------------

struct Pixels {
    std::vector<uint32_t> p;
    int w = 0, h = 0;
    uint32_t At(int x, int y) const { return p[(size_t)y * (size_t)w + (size_t)x]; }
};

Pixels Play(HDC dc) {
    Pixels px;
    EXPECT_TRUE(platform::CanvasPixels(dc, &px.p, &px.w, &px.h));
    return px;
}

TEST(CanvasPixels, AnEmptyFrameIsTheCameraView) {
    HDC dc = platform::CreateCanvas(1024, 768);
    dc = platform::ClearCanvas(dc);
    Pixels px = Play(dc);
    ASSERT_EQ(px.w, 1024);
    ASSERT_EQ(px.h, 768);
    ASSERT_EQ(px.p.size(), 1024u * 768u);
    // The sky runs from #05070A (top) to #0B0E13 at 62 % of the height, the
    // ground from #1B1C1E at 63 % to #2A2A2C (bottom), each row taken at its
    // middle, t = (row + 0.5) / 768:
    //   row 0:   t 0.00065, f = t / 0.62 = 0.001            -> 05 07 0A
    //   row 400: t 0.52148, f 0.84110: 5+6f 10.0, 7+7f 12.9, 10+9f 17.6 -> 0A 0D 12
    //   row 470: t 0.61263, f 0.98811: 10.9, 13.9, 18.9     -> 0B 0E 13
    //   row 480: t 0.62565, between the stops, f 0.5651:
    //            11+16f 20.0, 14+14f 21.9, 19+11f 25.2       -> 14 16 19
    //   row 490: t 0.63867, f = (t - 0.63) / 0.37 = 0.02344 -> 1B 1C 1E
    //   row 767: t 0.99935, f 0.99824: 27+15f 42.0, 28+14f 42.0, 30+14f 44.0 -> 2A 2A 2C
    struct Row {
        int y;
        uint32_t color;
    } rows[] = {{0, 0x05070A}, {400, 0x0A0D12}, {470, 0x0B0E13}, {480, 0x141619}, {490, 0x1B1C1E}, {767, 0x2A2A2C}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.y);
        for (int x : {0, 511, 1023}) EXPECT_EQ(px.At(x, r.y), r.color) << "x " << x;
    }
    platform::ReleaseCanvas(dc);
}

TEST(CanvasPixels, TextsAreDrawnInTheirColoursInsideTheirBoxes) {
    HDC dc = platform::CreateCanvas(1024, 768);
    dc = platform::ClearCanvas(dc);
    Pixels view = Play(dc);
    dc = platform::ClearCanvas(dc);

    // The canvas's font is fixed pitch and one line of the HUD (768 / 60 = 12
    // pixels) tall: its cell is at least that and well below two lines.
    SIZE narrow, wide;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "iiii", 4, &narrow));
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "WWWW", 4, &wide));
    EXPECT_EQ(narrow.cx, wide.cx);
    EXPECT_GE(wide.cy, 12);
    EXPECT_LE(wide.cy, 20);

    // Near the top left, near the bottom right (right-aligned), and one with
    // an opaque red background in the middle. Colours are 0x00BBGGRR as
    // drawn; the pixels 0x00RRGGBB.
    struct Text {
        int x, y;
        UINT align;
        COLORREF color;
        int bkMode;
        const char *text;
        uint32_t ink, bk;
        RECT box;
    } texts[] = {
        {8, 4, TA_LEFT, RGB(255, 160, 0), TRANSPARENT, "KOBA HUD", 0xFFA000, 0, {}},
        {1016, 740, TA_RIGHT, RGB(0, 200, 255), TRANSPARENT, "AIRLOCK", 0x00C8FF, 0, {}},
        {300, 400, TA_LEFT, RGB(255, 255, 255), OPAQUE, "WARNING", 0xFFFFFF, 0xC80000, {}},
    };
    SetBkColor(dc, RGB(200, 0, 0));
    for (Text &t : texts) {
        SetTextAlign(dc, t.align);
        SetTextColor(dc, t.color);
        SetBkMode(dc, t.bkMode);
        Draw(dc, t.x, t.y, t.text);
        SIZE e;
        ASSERT_TRUE(GetTextExtentPoint32A(dc, t.text, (int)strlen(t.text), &e));
        int left = t.align == TA_RIGHT ? t.x - e.cx : t.x;
        // A pixel of slack for glyphs reaching past their cell.
        t.box = {left - 1, t.y - 1, left + e.cx + 1, t.y + e.cy + 1};
    }
    ASSERT_EQ(Frame(dc).size(), 3u);
    Pixels px = Play(dc);
    ASSERT_EQ(px.p.size(), view.p.size());

    size_t outside = 0;
    for (int y = 0; y < px.h; ++y)
        for (int x = 0; x < px.w; ++x) {
            if (px.At(x, y) == view.At(x, y)) continue;
            bool inBox = false;
            for (const Text &t : texts)
                inBox = inBox || (x >= t.box.left && x < t.box.right && y >= t.box.top && y < t.box.bottom);
            if (!inBox && outside++ < 3) ADD_FAILURE() << "drawn outside every text's box at " << x << "," << y;
        }
    EXPECT_EQ(outside, 0u);
    for (const Text &t : texts) {
        SCOPED_TRACE(t.text);
        bool ink = false, bk = t.bkMode != OPAQUE;
        for (int y = t.box.top; y < t.box.bottom; ++y)
            for (int x = t.box.left; x < t.box.right; ++x) {
                ink = ink || px.At(x, y) == t.ink;
                bk = bk || px.At(x, y) == t.bk;
            }
        EXPECT_TRUE(ink) << "no pixel of the text's colour";
        EXPECT_TRUE(bk) << "no pixel of the opaque background";
    }
    platform::ReleaseCanvas(dc);
}

TEST(CanvasPixels, AreThoseOfTheLastFrame) {
    HDC dc = platform::CreateCanvas(640, 480);
    dc = platform::ClearCanvas(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 255, 0));
    Draw(dc, 20, 100, "FIRST FRAME");
    Frame(dc);
    Pixels first = Play(dc);
    // Played twice, the same frame gives the same pixels.
    EXPECT_EQ(Play(dc).p, first.p);

    dc = platform::ClearCanvas(dc);
    Pixels second = Play(dc);
    bool green = false;
    for (uint32_t p : first.p) green = green || p == 0x00FF00;
    EXPECT_TRUE(green);
    for (uint32_t p : second.p) ASSERT_NE(p, 0x00FF00u) << "the last frame's text is still there";

    std::vector<uint32_t> none;
    int w = -1, h = -1;
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(platform::CanvasPixels(other, &none, &w, &h));
    EXPECT_EQ(w, -1);
    DeleteDC(other);
    platform::ReleaseCanvas(dc);
    EXPECT_FALSE(platform::CanvasPixels(dc, &none, &w, &h));
}

// ---- Paths ------------------------------------------------------------------------------

class Paths : public TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        ASSERT_TRUE(CreateDirectoryA("Config", nullptr));
        ASSERT_TRUE(CreateDirectoryA("Config\\ZEMOIdConfig", nullptr));
        MakeFile("Config\\ZEMOIdConfig\\zemoSCI-geologist-Geo.cfg", "x");
        MakeFile("Config\\KOBA.cfg", "Module = TarnKoba\n");
    }
};

TEST_F(Paths, ResolvesCaseInsensitivelyToTheSpellingOnDisk) {
    struct Case {
        const char *path;
        bool forCreate;
        bool ok;
        const char *real;
    } cases[] = {
        {"Config\\KOBA.cfg", false, true, "Config\\KOBA.cfg"},
        {"config\\koba.CFG", false, true, "Config\\KOBA.cfg"},
        {"CONFIG/zemoidconfig\\ZEMOSCI-GEOLOGIST-GEO.CFG", false, true,
         "Config\\ZEMOIdConfig\\zemoSCI-geologist-Geo.cfg"},
        {".\\Config\\\\KOBA.cfg", false, true, "Config\\KOBA.cfg"},
        {"config\\ZEmotmp.cfg", false, false, ""},                     // not there
        {"config\\ZEmotmp.cfg", true, true, "Config\\ZEmotmp.cfg"},    // created as named
        {"config\\Missing\\ZEmotmp.cfg", true, false, ""},             // no such folder
        {"config\\KOBA.cfg\\x", true, false, ""},                      // a file is no folder
        {"config\\..\\Config\\KOBA.cfg", false, false, ""},            // never outside the root
        {"..\\KOBA.cfg", true, false, ""},
        {"\\Config\\KOBA.cfg", false, false, ""},                      // absolute
        {"C:\\Config\\KOBA.cfg", false, false, ""},
        {"C:Config\\KOBA.cfg", false, false, ""},                      // relative to a drive
        {"\\\\server\\share\\x", false, false, ""},
        {"config\\*.cfg", false, false, ""},                           // no wildcards
        {"", true, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        std::string real = "unchanged";
        EXPECT_EQ(platform::ResolvePath(c.path, c.forCreate, &real), c.ok);
        if (c.ok) {
            EXPECT_EQ(real, c.real);
        }
    }
}

TEST_F(Paths, ListsAFolderSortedWithoutDotEntries) {
    MakeFile("Config\\ZEMOIdConfig\\a.cfg", "12345");
    MakeFile("Config\\ZEMOIdConfig\\B.cfg", "");
    ASSERT_TRUE(CreateDirectoryA("Config\\ZEMOIdConfig\\sub", nullptr));
    std::vector<platform::DirEntry> e;
    ASSERT_TRUE(platform::ListDirectory("Config\\ZEMOIdConfig", &e));
    // Sorted by bytes, as on Linux: upper case before lower case.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].name, "B.cfg");
    EXPECT_EQ(e[1].name, "a.cfg");
    EXPECT_EQ(e[1].size, 5u);
    EXPECT_FALSE(e[1].directory);
    EXPECT_EQ(e[2].name, "sub");
    EXPECT_TRUE(e[2].directory);
    EXPECT_EQ(e[3].name, "zemoSCI-geologist-Geo.cfg");

    ASSERT_TRUE(CreateDirectoryA("empty", nullptr));
    EXPECT_TRUE(platform::ListDirectory("empty", &e));
    EXPECT_TRUE(e.empty());
    EXPECT_FALSE(platform::ListDirectory("no such folder", &e));
}

TEST_F(Paths, MakesNestedFoldersOnce) {
    EXPECT_TRUE(platform::MakeDirectories("out\\hud/frames"));
    DWORD a = GetFileAttributesA("out\\hud\\frames");
    ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(a & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(platform::MakeDirectories("out\\hud"));  // already there
    // A file in the way is no folder.
    EXPECT_FALSE(platform::MakeDirectories("Config\\KOBA.cfg\\sub"));
    // An absolute path as the user gives it for --hud-dir.
    std::string absolute = folder_ + "\\abs\\one";
    EXPECT_TRUE(platform::MakeDirectories(absolute));
    EXPECT_NE(GetFileAttributesA(absolute.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Paths, ChangesIntoAFolder) {
    EXPECT_TRUE(platform::ChangeDirectory("Config"));
    EXPECT_NE(GetFileAttributesA("KOBA.cfg"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(platform::ChangeDirectory("no such folder"));
}

TEST_F(Paths, CanonicalPathIsTheSameForEverySpellingOfAFile) {
    std::string a = platform::CanonicalPath("Config\\KOBA.cfg");
    EXPECT_EQ(platform::CanonicalPath("config/koba.cfg"), a);
    EXPECT_EQ(platform::CanonicalPath(".\\CONFIG\\ZEMOIdConfig\\..\\KOBA.cfg"), a);
    EXPECT_EQ(platform::CanonicalPath(folder_ + "\\Config\\KOBA.cfg"), a);
    EXPECT_NE(platform::CanonicalPath("Config\\ZEMOIdConfig"), a);
}

// ---- Libraries ---------------------------------------------------------------------------

TEST(Libraries, LoadsByPathAndFindsExports) {
    char system[MAX_PATH];
    ASSERT_GT(GetSystemDirectoryA(system, sizeof system), 0u);
    std::string err;
    void *lib = platform::LoadLibraryFile(std::string(system) + "\\kernel32.dll", &err);
    ASSERT_NE(lib, nullptr) << err;
    // The very module the process already holds, as LoadLibraryA would give it.
    EXPECT_EQ(lib, (void *)GetModuleHandleA("kernel32.dll"));
    EXPECT_NE(platform::FindSymbol(lib, "GetProcAddress"), nullptr);
    EXPECT_EQ(platform::FindSymbol(lib, "NoSuchExportAnywhere"), nullptr);
    EXPECT_EQ(platform::FindSymbol(nullptr, "GetProcAddress"), nullptr);
}

TEST(Libraries, AMissingFileIsAnErrorNamingIt) {
    std::string err;
    EXPECT_EQ(platform::LoadLibraryFile("Modules\\NoSuchModule.dll", &err), nullptr);
    EXPECT_NE(err.find("Modules\\NoSuchModule.dll"), std::string::npos) << err;
}

// ---- Standard streams ----------------------------------------------------------------------

TEST(Streams, StandardOutputIsBinary) {
    // The transcript's line ends are "\n" on every platform: text mode would
    // write "\r\n". _setmode returns the mode it replaces.
    EXPECT_EQ(_setmode(_fileno(stdout), _O_BINARY), _O_BINARY);
    EXPECT_EQ(_setmode(_fileno(stderr), _O_BINARY), _O_BINARY);
}

}  // namespace
