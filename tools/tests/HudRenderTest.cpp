// The HUD frame as transcript lines and as an SVG picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/HudRender.h"

namespace {

sim::HudText Text(int x, int y, unsigned align, uint32_t color, const std::string &s, int bkMode = 1,
                   uint32_t bk = 0) {
    sim::HudText t{};
    t.x = x;
    t.y = y;
    t.align = align;
    t.color = color;
    t.text = s;
    t.bkMode = bkMode;
    t.bkColor = bk;
    return t;
}

size_t Count(const std::string &s, const std::string &what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
    return n;
}

}  // namespace

TEST(ToolsHudRender, AlignmentNamesFromTheHorizontalBits) {
    struct Case {
        unsigned align;
        const char *name;
    };
    // 24 is the baseline flag and 8 the bottom flag: vertical only.
    const Case cases[] = {{0, "left"}, {2, "right"}, {6, "center"}, {24, "left"}, {30, "center"}, {8 + 2, "right"}};
    for (const Case &c : cases) EXPECT_STREQ(HudAlignName(c.align), c.name) << c.align;
}

TEST(ToolsHudRender, ColoursFromWindowsOrder) {
    // 0x00BBGGRR: the low byte is red.
    struct Case {
        uint32_t bgr;
        const char *rgb;
    };
    const Case cases[] = {{0x008000, "#008000"}, {0x0000FF, "#FF0000"}, {0x00C8E4, "#E4C800"},
                          {0x0000C8, "#C80000"}, {0x000000, "#000000"}, {0xFF123456, "#563412"}};
    for (const Case &c : cases) EXPECT_EQ(HudColor(c.bgr), c.rgb);
}

TEST(ToolsHudRender, TranscriptLines) {
    EXPECT_EQ(HudTranscriptText("KOBA1", Text(512, 10, 6, 0x008000, "AIRLOCK CAMERA")),
              "KOBA1 512 10 center #008000 \"AIRLOCK CAMERA\"");
    EXPECT_EQ(HudTranscriptText("KOBA1", Text(512, 384, 6, 0x000000, " DESTROYED ", 2, 0x0000C8)),
              "KOBA1 512 384 center #000000 opaque #C80000 \" DESTROYED \"");
    // The degree sign, the one byte 0xB0 of the module's code page, is
    // U+00B0 in the line (C2 B0); quote and backslash are escaped.
    EXPECT_EQ(HudTranscriptText("K", Text(5, -3, 0, 0x0000FF, "T: 87.20C\xB0")),
              "K 5 -3 left #FF0000 \"T: 87.20C\xC2\xB0\"");
    EXPECT_EQ(HudTranscriptText("K", Text(5, 3, 0, 0, "Slot 1 \"Bob\" a\\b")), "K 5 3 left #000000 \"Slot 1 \\\"Bob\\\" a\\\\b\"");
    // A line break in a text must not break the transcript line.
    EXPECT_EQ(HudTranscriptText("K", Text(0, 0, 0, 0, std::string("a\nb\tc\x7F", 6))),
              "K 0 0 left #000000 \"a\\x0Ab\\x09c\\x7F\"");
}

TEST(ToolsHudRender, Cp1252BecomesEscapedUtf8) {
    EXPECT_EQ(Cp1252ToXmlText("87.2C\xB0"), "87.2C\xC2\xB0");
    EXPECT_EQ(Cp1252ToXmlText("\x80"), "\xE2\x82\xAC");      // euro sign
    EXPECT_EQ(Cp1252ToXmlText("\x93x\x94"), "\xE2\x80\x9Cx\xE2\x80\x9D");
    EXPECT_EQ(Cp1252ToXmlText("\x81"), "\xEF\xBF\xBD");      // not defined in the code page
    EXPECT_EQ(Cp1252ToXmlText("\xA7\xFF"), "\xC2\xA7\xC3\xBF");
    EXPECT_EQ(Cp1252ToXmlText("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");
    EXPECT_EQ(Cp1252ToXmlText(std::string("\x01", 1)), "\xEF\xBF\xBD");  // not allowed in XML
}

// A transcript line or a path is UTF-8 already: kept, only escaped for XML.
TEST(ToolsHudRender, Utf8StaysUtf8InXml) {
    EXPECT_EQ(Utf8ToXmlText("M\xC3\xBC-\xE6\x9C\x88 <&>"), "M\xC3\xBC-\xE6\x9C\x88 &lt;&amp;&gt;");
    EXPECT_EQ(Utf8ToXmlText("a\xE9z"), "a\xEF\xBF\xBDz");                   // a lone 0xE9 is no UTF-8
    EXPECT_EQ(Utf8ToXmlText(std::string("\x01\"'", 3)), "\xEF\xBF\xBD&quot;&apos;");
}

TEST(ToolsHudRender, SvgPlacesTextsLikeTheHud) {
    // 1024 x 600: the font is one line height, 600 / 60 = 10 px; the text's top
    // is at y, so its baseline is 0.8 x 10 = 8 px lower.
    std::vector<sim::HudText> frame = {Text(512, 10, 6, 0x008000, "AIRLOCK CAMERA"),
                                        Text(5, 140, 0, 0x008000, "KOBA INFLATING PLEASE WAIT 37%"),
                                        Text(1000, 20, 2, 0x0000FF, "x<y")};
    std::string svg = HudFrameSvg(frame, 1024, 600, "KOBA1 at 12.00 s");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"1024\" height=\"600\""), std::string::npos);
    EXPECT_NE(svg.find("font-size=\"10.0\""), std::string::npos);
    EXPECT_NE(svg.find("monospace"), std::string::npos);
    EXPECT_NE(svg.find("<text x=\"512\" y=\"18.0\" text-anchor=\"middle\" fill=\"#008000\">AIRLOCK CAMERA</text>"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<text x=\"5\" y=\"148.0\" text-anchor=\"start\" fill=\"#008000\">KOBA INFLATING PLEASE "
                       "WAIT 37%</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<text x=\"1000\" y=\"28.0\" text-anchor=\"end\" fill=\"#FF0000\">x&lt;y</text>"),
              std::string::npos);
    EXPECT_NE(svg.find("<title>KOBA1 at 12.00 s</title>"), std::string::npos);
    EXPECT_EQ(Count(svg, "<text "), 3u);
    EXPECT_NE(svg.find("xml:space=\"preserve\""), std::string::npos);  // the banner's blanks count
    EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

TEST(ToolsHudRender, EachPictureShowsItsOwnRowsAndSize) {
    // Rows and sizes come back from picture to picture and are kept between
    // them: pictures of many rows, of other rows, and of other sizes, drawn
    // by turns, each show their own. 1024 x 600: baseline = y + 8 px; 1024 x
    // 1200: a 20 px font, baseline = y + 16 px.
    auto rows = [](int first, int count) {
        std::vector<sim::HudText> frame;
        for (int i = 0; i < count; ++i) frame.push_back(Text(5, first + 3 * i, 0, 0x008000, "r"));
        return frame;
    };
    struct Case {
        int first, count, height, baseline;
        const char *size;
    };
    const Case cases[] = {{0, 200, 600, 8, "font-size=\"10.0\""},   {1000, 50, 600, 8, "font-size=\"10.0\""},
                          {0, 200, 1200, 16, "font-size=\"20.0\""}, {0, 200, 600, 8, "font-size=\"10.0\""},
                          {-40, 20, 600, 8, "font-size=\"10.0\""}};
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases) {
            const std::string svg = HudFrameSvg(rows(c.first, c.count), 1024, c.height, "K");
            EXPECT_NE(svg.find("height=\"" + std::to_string(c.height) + "\""), std::string::npos);
            EXPECT_NE(svg.find(c.size), std::string::npos);
            EXPECT_EQ(Count(svg, "<text "), (size_t)c.count);
            for (int i = 0; i < c.count; ++i) {
                const std::string y = "y=\"" + std::to_string(c.first + 3 * i + c.baseline) + ".0\"";
                EXPECT_NE(svg.find("<text x=\"5\" " + y + " "), std::string::npos) << c.first << " row " << i;
            }
        }
    }
}

TEST(ToolsHudRender, OpaqueTextSitsOnItsBackground) {
    // The destroyed banner: 27 blanks, "DESTROYED !!!!", 32 blanks = 73
    // characters, centred at x 512 of a 1024 x 600 HUD. A monospace character
    // is 0.6 x 10 = 6 px wide: 438 px, from 512 - 219 = 293.
    std::string banner = std::string(27, ' ') + "DESTROYED !!!!" + std::string(32, ' ');
    std::string svg = HudFrameSvg({Text(512, 300, 6, 0x000000, banner, 2, 0x0000C8)}, 1024, 600, "K");
    EXPECT_NE(svg.find("<rect x=\"293.0\" y=\"300\" width=\"438.0\" height=\"11.5\" fill=\"#C80000\"/>"),
              std::string::npos)
        << svg;
    size_t rect = svg.find("fill=\"#C80000\""), text = svg.find("DESTROYED");
    EXPECT_LT(rect, text) << "the background is drawn before the text";
    // Transparent texts get no background box: only the camera view's rect.
    std::string plain = HudFrameSvg({Text(5, 5, 0, 0x008000, "x")}, 1024, 600, "K");
    EXPECT_EQ(Count(plain, "<rect "), 1u);
}

TEST(ToolsHudRender, SmallHudsAreDrawnLargerWithoutOverlappingLines) {
    struct Case {
        int w, h;
        const char *size, *font;
    };
    // The font is the line height L = H / 60, so lines never overlap; below
    // 10 px the picture is drawn k times larger, k the least with k L >= 10:
    // 360 / 60 = 6 -> k 2 (12 px); 300 / 60 = 5 -> 2 (10 px); 180 / 60 = 3 -> 4 (12 px).
    const Case cases[] = {{1024, 768, "width=\"1024\" height=\"768\"", "font-size=\"12.0\""},
                          {1024, 600, "width=\"1024\" height=\"600\"", "font-size=\"10.0\""},
                          {640, 360, "width=\"1280\" height=\"720\"", "font-size=\"6.0\""},
                          {400, 300, "width=\"800\" height=\"600\"", "font-size=\"5.0\""},
                          {320, 180, "width=\"1280\" height=\"720\"", "font-size=\"3.0\""}};
    for (const Case &c : cases) {
        std::string svg = HudFrameSvg({Text(5, 5, 0, 0x008000, "x")}, c.w, c.h, "K");
        EXPECT_NE(svg.find(c.size), std::string::npos) << c.w << "x" << c.h;
        EXPECT_NE(svg.find(c.font), std::string::npos) << c.w << "x" << c.h;
        std::string box = "viewBox=\"0 0 " + std::to_string(c.w) + " " + std::to_string(c.h) + "\"";
        EXPECT_NE(svg.find(box), std::string::npos) << "the HUD's own coordinates";
    }
}

TEST(ToolsHudRender, FrameFileNamesSortByTime) {
    EXPECT_EQ(HudFrameNameWidth(0.5), 1);
    EXPECT_EQ(HudFrameNameWidth(90), 2);
    EXPECT_EQ(HudFrameNameWidth(100), 3);
    EXPECT_EQ(HudFrameNameWidth(11700000), 8);
    EXPECT_EQ(HudFrameFileName(0.05, 2, "svg"), "hud-00.05.svg");
    EXPECT_EQ(HudFrameFileName(12, 2, "png"), "hud-12.00.png");
    EXPECT_EQ(HudFrameFileName(10510000.05, 8, "svg"), "hud-10510000.05.svg");
    EXPECT_EQ(HudFrameFileName(5000.05, 8, "bmp"), "hud-00005000.05.bmp");
    EXPECT_TRUE(IsHudFrameFileName("hud-00.05.svg"));
    EXPECT_TRUE(IsHudFrameFileName("hud-10510000.05.bmp"));
    EXPECT_FALSE(IsHudFrameFileName("hud-000012.svg.bak"));
    EXPECT_TRUE(IsHudFrameFileName("hud-000012.svg"));  // whole seconds, as earlier versions named them
    EXPECT_FALSE(IsHudFrameFileName("notes.svg"));
    EXPECT_FALSE(IsHudFrameFileName("hud-.05.svg"));
}
