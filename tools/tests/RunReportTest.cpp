// The report page of a run, and the thinned series that keep a long run's
// frames and samples to a size a browser opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/RunReport.h"
#include "tools/ThinnedSeries.h"

namespace {

size_t Count(const std::string &s, const std::string &what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
    return n;
}

}  // namespace

TEST(ToolsThinnedSeries, KeepsEveryStrideThItemAndDoublesTheStrideWhenFull) {
    ThinnedSeries<int> s(4);
    std::vector<int> kept;
    for (int i = 0; i < 10; i++)
        if (s.Offer(i)) kept.push_back(i);
    // 0..3 fill it; at 4 it halves to 0 2 (stride 2) and keeps 4; 6 fills it;
    // at 8 it halves to 0 4 (stride 4) and keeps 8.
    EXPECT_EQ(kept, (std::vector<int>{0, 1, 2, 3, 4, 6, 8}));
    EXPECT_EQ(s.Items(), (std::vector<int>{0, 4, 8}));
}

TEST(ToolsRunReport, OnePageWithTheFramesTheStoryAndThePlot) {
    RunReport r(10, 10, 3);
    r.AddFrame(1.0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg><text>A</text></svg>\n");
    r.AddFrame(2.0, "");  // no vessel drew: nothing to show
    r.AddFrame(12.0, "<svg><text>B</text></svg>\n");
    r.AddSample({12.0, 99.5, 3, 3});
    r.AddSample({13.0, 99.25, 4, 3});
    r.AddStoryLine("[      1.00] hud KOBA1 512 10 center #008000 \"<AIRLOCK>\"");
    r.AddStoryLine("[     12.00] hud KOBA1 512 30 center #008000 \"20\xC2\xB0" "C\"");
    r.AddStoryLine("[     12.00] focus KOBA1");
    r.AddStoryLine("[     13.00] timeaccel 10");
    r.AddStoryLine("[     14.00] timeaccel 1");
    const std::string h = r.Html("koba-sim: Rescue & more \xC3\x9C");

    EXPECT_EQ(h.compare(0, 15, "<!DOCTYPE html>"), 0);
    // The title is a scenario's path: UTF-8 already (U+00DC is C3 9C).
    EXPECT_NE(h.find("<title>koba-sim: Rescue &amp; more \xC3\x9C</title>"), std::string::npos);
    // Two frames, each a template at its time, without the XML declaration.
    EXPECT_EQ(Count(h, "<template "), 2u);
    EXPECT_NE(h.find("<template data-t=\"1.00\"><svg><text>A</text></svg>"), std::string::npos);
    EXPECT_NE(h.find("<template data-t=\"12.00\"><svg><text>B</text></svg>"), std::string::npos);
    EXPECT_EQ(h.find("<?xml"), std::string::npos);
    // The story escaped, its UTF-8 as the transcript has it (the degree
    // sign C2 B0 once, not converted again); the first three lines, then
    // how many were left out.
    EXPECT_NE(h.find("&quot;&lt;AIRLOCK&gt;&quot;"), std::string::npos);
    EXPECT_NE(h.find("20\xC2\xB0" "C"), std::string::npos);
    EXPECT_EQ(h.find("\xC3\x82"), std::string::npos);
    EXPECT_NE(h.find("<span data-t=\"12.00\">[     12.00] focus KOBA1"), std::string::npos);
    EXPECT_EQ(h.find("timeaccel"), std::string::npos);
    EXPECT_NE(h.find("... and 2 more lines"), std::string::npos);
    EXPECT_NE(h.find("const kobaSamples = [[12.00,99.50,3,3],[13.00,99.25,4,3]];"), std::string::npos);
    // Self-contained: no file named to be fetched, and a policy that fetches nothing.
    EXPECT_EQ(h.find(" src="), std::string::npos);
    EXPECT_EQ(h.find(" href="), std::string::npos);
    EXPECT_NE(h.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(h.find("function kobaPlot("), std::string::npos);
}

TEST(ToolsRunReport, ALongRunKeepsItsFramesToTheLimit) {
    RunReport r(4, 4, 10);
    for (int i = 0; i < 10; i++) r.AddFrame(i, "<svg></svg>");
    // As the series above: the frames of 0, 4 and 8 s.
    EXPECT_EQ(r.Frames(), 3u);
    const std::string h = r.Html("x");
    EXPECT_NE(h.find("data-t=\"4.00\""), std::string::npos);
    EXPECT_EQ(h.find("data-t=\"6.00\""), std::string::npos);
}
