// The "AIRLOCK CAMERA" HUD: its pages, positions, colours, the remaining-time
// line and the message line with its countdown.
#include <math.h>

#include <sstream>

#include "cockpit/tests/CockpitFixture.h"

namespace cockpit_test {
namespace {

struct Expected {
    int x, y;
    unsigned int align;
    COLORREF color;
    const std::string text;
};

std::string Describe(const sim::HudText &t) {
    std::ostringstream s;
    s << "(" << t.x << ", " << t.y << ") align " << t.align << " colour " << std::hex << t.color
      << std::dec << " bk " << t.bkMode << " \"" << t.text << "\"";
    return s.str();
}

// Every text of a normal page is drawn on a transparent background.
void ExpectTexts(const std::vector<sim::HudText> &got, const std::vector<Expected> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(Describe(got[i]));
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].align, want[i].align) << i;
        EXPECT_EQ(got[i].color, want[i].color) << i;
        EXPECT_EQ(got[i].bkMode, TRANSPARENT) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
    }
}

void ExpectLeftGreenTransparent(const sim::HudText &probe) {
    EXPECT_EQ(probe.align, (unsigned)TA_LEFT);
    EXPECT_EQ(probe.color, kGreen);
    EXPECT_EQ(probe.bkMode, TRANSPARENT);
}

const char *const kInstr[5] = {
    "Attention crew:,",
    "The transponder has been activated and rescue ships are on the way.",
    "Everything looks good, so stay calm.",
    "If all members to be rescued are aboard consider launching the cryogenic program",
    "the sooner as possible. The more you wait the less reserve you'll have.",
};
const char *const kPress = "PRESS KEY '5' TO LAUNCH CRYOGENIC PROGRAM!";
const char *const kHelp = "(help: E=EVA, 1/2=select S=info M=Add crew)";
const char *const kIngress = "INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)";

// Positions worked out by hand from L = H / 60 (truncated). Index [0] is a page
// without the reentry warning, [1] with it (one line lower from the oxygen on).
struct Layout {
    int w, h;
    int cx, count, reentry, inflate, ingress, banner;
    int oxygen[2], remaining[2], instr[2], press[2], help[2], msgAfterInstr[2];
    int cryo[2], msgAfterCryo[2];
};

const Layout kLayouts[] = {
    // H 600: L = 10. Status page: y = 10 + 2L = 30, + 10L = 130 oxygen, 140 time,
    // + L + 2L = 170 instructions (170..210), press 230, help 250, y = 260,
    // message at y + L = 270. Cryogenic: 170, y = 180, message 190.
    {800, 600, 400, 20, 30, 140, 130, 300, {130, 140}, {140, 150}, {170, 180}, {230, 240},
     {250, 260}, {270, 280}, {170, 180}, {190, 200}},
    // H 768: L = 12. y = 34 + 120 = 154, 166; instructions from 154 + 24 + 24 = 202,
    // press 202 + 72 = 274, help 202 + 96 = 298, message 202 + 108 + 12 = 322;
    // cryogenic 202, message 202 + 12 + 12 = 226.
    {1024, 768, 512, 22, 34, 168, 156, 384, {154, 166}, {166, 178}, {202, 214}, {274, 286},
     {298, 310}, {322, 334}, {202, 214}, {226, 238}},
    // H 1199: L = 19. y = 48 + 190 = 238, 257; instructions 257 + 19 + 38 = 314,
    // press 314 + 114 = 428, help 314 + 152 = 466, message 314 + 171 + 19 = 504;
    // cryogenic 314, message 352. W 1919 centres at 959.
    {1919, 1199, 959, 29, 48, 266, 247, 599, {238, 257}, {257, 276}, {314, 333}, {428, 447},
     {466, 485}, {504, 523}, {314, 333}, {352, 371}},
    // H 59: L = 0, every line of a column on one row.
    {100, 59, 50, 10, 10, 0, 0, 29, {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10},
     {10, 10}, {10, 10}},
    // H 60: L = 1.
    {61, 60, 30, 11, 12, 14, 13, 30, {22, 23}, {23, 24}, {26, 27}, {32, 33}, {34, 35}, {36, 37},
     {26, 27}, {28, 29}},
};

// One person breathing of two aboard, 50 percent left, at the normal rate in
// 0.05 s steps: T = 50 / 6.667e-5 = 750000 s = 8 days.
const char *const kEightDays = "8 days O2 remaining (1 crews aboard)";

class CockpitHud : public ShelterTest {
protected:
    void StatusState(double reentry, int cryo) {
        Inflate();
        ship->crewAboard = 2;
        ship->crewAlive = 1;
        ship->o2Level = 50;
        ship->lastStepDt = 0.05;
        ship->o2StepUse = (0.0004 / 6.0) * 0.05;
        ship->reentryTemp = reentry;
        ship->cryoActive = cryo;
        snprintf(ship->MessageLine(), sizeof ship->message, "hello crew");
    }
};

TEST_F(CockpitHud, EveryPageAtEveryHeight) {
    for (const Layout &l : kLayouts) {
        SCOPED_TRACE(testing::Message() << "HUD " << l.w << " x " << l.h);
        sim::HudText probe;

        // A new vessel: folded, nobody aboard, inflation text at 14L with 0
        // percent (no message: the status page of the layout before left one).
        ship->inflateLevel = -0.2;
        ship->crewAboard = 0;
        ship->reentryTemp = 0;
        ship->messageTimer = 0;
        {
            SCOPED_TRACE("inflating");
            ExpectTexts(DrawHud(l.w, l.h, &probe),
                        {{l.cx, 10, TA_CENTER, kGreen, "AIRLOCK CAMERA"},
                         {l.cx, l.count, TA_CENTER, kGreen, "0 crews aboard"},
                         {5, l.inflate, TA_LEFT, kGreen, "KOBA INFLATING PLEASE WAIT 0%"}});
            ExpectLeftGreenTransparent(probe);
        }
        // The warning line does not move the inflation text.
        ship->reentryTemp = 87.2;
        {
            SCOPED_TRACE("inflating, hot");
            ExpectTexts(DrawHud(l.w, l.h),
                        {{l.cx, 10, TA_CENTER, kGreen, "AIRLOCK CAMERA"},
                         {l.cx, l.count, TA_CENTER, kGreen, "0 crews aboard"},
                         {l.cx, l.reentry, TA_CENTER, kRed, "Reentry temperature warning: 87.20C\xB0"},
                         {5, l.inflate, TA_LEFT, kGreen, "KOBA INFLATING PLEASE WAIT 0%"}});
        }
        // Inflated, nobody aboard: the ingress text keeps its row 13L.
        Inflate();
        for (double reentry : {0.0, -3.5}) {
            SCOPED_TRACE(testing::Message() << "ingress, reentry " << reentry);
            ship->reentryTemp = reentry;
            std::vector<Expected> want = {{l.cx, 10, TA_CENTER, kGreen, "AIRLOCK CAMERA"},
                                          {l.cx, l.count, TA_CENTER, kGreen, "0 crews aboard"}};
            if (reentry != 0)
                want.push_back({l.cx, l.reentry, TA_CENTER, kRed,
                                "Reentry temperature warning: -3.50C\xB0"});
            want.push_back({5, l.ingress, TA_LEFT, kGreen, kIngress});
            ExpectTexts(DrawHud(l.w, l.h, &probe), want);
            ExpectLeftGreenTransparent(probe);
        }

        for (int hot = 0; hot < 2; ++hot) {
            for (int cryo = 0; cryo < 2; ++cryo) {
                SCOPED_TRACE(testing::Message() << "status, hot " << hot << " cryo " << cryo);
                StatusState(hot ? 1234.5 : 0.0, cryo);
                std::vector<Expected> want = {{l.cx, 10, TA_CENTER, kGreen, "AIRLOCK CAMERA"},
                                              {l.cx, l.count, TA_CENTER, kGreen, "2 crews aboard"}};
                if (hot)
                    want.push_back({l.cx, l.reentry, TA_CENTER, kRed,
                                    "Reentry temperature warning: 1234.50C\xB0"});
                want.push_back({5, l.oxygen[hot], TA_LEFT, kGreen, "Oxygen tank level: 50.00%"});
                want.push_back({5, l.remaining[hot], TA_LEFT, kGreen, kEightDays});
                if (cryo) {
                    want.push_back({5, l.cryo[hot], TA_LEFT, kYellow, "CRYOGENIC IN FUNCTION!"});
                    want.push_back({5, l.msgAfterCryo[hot], TA_LEFT, kGreen, "hello crew"});
                } else {
                    for (int i = 0; i < 5; ++i)
                        want.push_back({5, l.instr[hot] + i * (l.h / 60), TA_LEFT, kGreen, kInstr[i]});
                    want.push_back({5, l.press[hot], TA_LEFT, kYellow, kPress});
                    want.push_back({5, l.help[hot], TA_LEFT, kGreen, kHelp});
                    want.push_back({5, l.msgAfterInstr[hot], TA_LEFT, kGreen, "hello crew"});
                }
                ExpectTexts(DrawHud(l.w, l.h, &probe), want);
                ExpectLeftGreenTransparent(probe);
            }
        }
    }
}

TEST_F(CockpitHud, DestroyedBannerAndItsMessage) {
    StatusState(900.0, 1);
    ship->destroyed = 1;
    for (const Layout &l : kLayouts) {
        SCOPED_TRACE(testing::Message() << "HUD " << l.w << " x " << l.h);
        ship->messageTimer = 5.0;
        sim::HudText probe;
        std::vector<sim::HudText> got = DrawHud(l.w, l.h, &probe);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].x, l.cx);
        EXPECT_EQ(got[0].y, l.banner);
        EXPECT_EQ(got[0].align, (unsigned)TA_CENTER);
        EXPECT_EQ(got[0].color, kBlack);
        EXPECT_EQ(got[0].bkColor, kBannerRed);
        EXPECT_EQ(got[0].bkMode, OPAQUE);
        EXPECT_EQ(got[0].text, std::string(27, ' ') + "DESTROYED !!!!" + std::string(32, ' '));
        // The message two lines below the banner, green on the HUD.
        EXPECT_EQ(got[1].x, 5);
        EXPECT_EQ(got[1].y, l.banner + 2 * (l.h / 60));
        EXPECT_EQ(got[1].align, (unsigned)TA_LEFT);
        EXPECT_EQ(got[1].color, kGreen);
        EXPECT_EQ(got[1].bkMode, TRANSPARENT);
        EXPECT_EQ(got[1].text, "hello crew");
        ExpectLeftGreenTransparent(probe);
        // Once its time has run out, the banner alone.
        ship->messageTimer = 0;
        got = DrawHud(l.w, l.h);
        ASSERT_EQ(got.size(), 1u);
    }
}

// Key 5 refused while the shelter inflates or is a wreck: the answer is on
// the HUD at once, not first when the status page comes.
TEST_F(CockpitHud, KeyFivesRefusalIsSeenWhenGiven) {
    struct Case {
        const char *what;
        double level;
        int destroyed;
        const char *refusal;
    };
    const Case cases[] = {
        {"inflating", 0.5, 0, "Error, KOBA still inflating, cryogenic program unavailable"},
        {"folded", -0.2, 0, "Error, KOBA still inflating, cryogenic program unavailable"},
        {"a wreck", 2.0, 1, "Error, KOBA destroyed, cryogenic program unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StatusState(0.0, 0);
        ship->messageTimer = 0;
        ship->inflateLevel = c.level;
        ship->destroyed = c.destroyed;
        char kstate[256] = {0};
        EXPECT_EQ(ship->clbkConsumeBufferedKey(0x06, true, kstate), 1);
        const std::vector<sim::HudText> got = DrawHud(800, 600);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().text, c.refusal);
        EXPECT_EQ(got.back().y, c.destroyed ? 320 : 160);
        EXPECT_EQ(ship->cryoActive, 0);
    }
}

TEST_F(CockpitHud, InflationPercentRoundsAndStopsAtOne) {
    struct {
        double level;
        const char *text;  // null: the ingress page
    } cases[] = {
        {-0.2, "KOBA INFLATING PLEASE WAIT 0%"},  {0.0, "KOBA INFLATING PLEASE WAIT 0%"},
        {0.004, "KOBA INFLATING PLEASE WAIT 0%"}, {0.5, "KOBA INFLATING PLEASE WAIT 50%"},
        {0.994, "KOBA INFLATING PLEASE WAIT 99%"}, {0.996, "KOBA INFLATING PLEASE WAIT 100%"},
        {0.9999, "KOBA INFLATING PLEASE WAIT 100%"}, {1.0, nullptr}, {2.05, nullptr},
    };
    ship->messageTimer = 0;  // the inflation text alone
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        ship->inflateLevel = c.level;
        const std::vector<sim::HudText> got = DrawHud(800, 600);
        ASSERT_EQ(got.size(), 3u);
        if (c.text) {
            EXPECT_EQ(got[2].text, c.text);
            EXPECT_EQ(got[2].y, 140);
        } else {
            EXPECT_EQ(got[2].text, kIngress);
            EXPECT_EQ(got[2].y, 130);
        }
    }
}

TEST_F(CockpitHud, LowOxygenLinesInRed) {
    struct {
        double level;
        COLORREF color;
        const char *text;
    } cases[] = {
        {4.99, kRed, "Oxygen tank level: 4.99%"},
        {0.0, kRed, "Oxygen tank level: 0.00%"},
        {5.0, kGreen, "Oxygen tank level: 5.00%"},
        {100.0, kGreen, "Oxygen tank level: 100.00%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        StatusState(0.0, 0);
        ship->o2Level = c.level;
        const std::vector<sim::HudText> got = DrawHud(800, 600);
        ASSERT_GE(got.size(), 5u);
        EXPECT_EQ(got[2].text, c.text);
        EXPECT_EQ(got[2].color, c.color);
        EXPECT_EQ(got[3].color, c.color);  // the remaining time
        EXPECT_EQ(got[4].text, kInstr[0]);
        EXPECT_EQ(got[4].color, kGreen);   // back to green below them
    }
}

TEST_F(CockpitHud, RemainingTimeLine) {
    struct {
        int alive;
        double level, use, dt;
        const char *text;
    } cases[] = {
        {1, 50.0, (0.0004 / 6.0) * 0.05, 0.05, kEightDays},
        // The cryogenic rate, four asleep, 1 s steps: 4 x 0.00001285 / 6 = 8.567e-6
        // percent per second; 100 / 8.567e-6 = 11673152 s = 4.5 months: 4 months,
        // 135 days - 120 = 15 days.
        {4, 100.0, 4 * 0.00001285 / 6.0, 1.0, "4 month 15 days O2 remaining (4 crews aboard)"},
        {0, 50.0, 0.0, 0.05, "No one aboard - no consumption"},
        // Before the first step, and after a member came aboard in a step that
        // consumed nothing: no estimate yet.
        {1, 100.0, 0.0, 0.0, "O2 remaining not yet known (1 crews aboard)"},
        {2, 100.0, 0.0, 0.05, "O2 remaining not yet known (2 crews aboard)"},
        {1, NAN, 1e-6, 0.05, "O2 remaining not yet known (1 crews aboard)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        StatusState(0.0, 0);
        ship->crewAlive = c.alive;
        ship->o2Level = c.level;
        ship->o2StepUse = c.use;
        ship->lastStepDt = c.dt;
        const std::vector<sim::HudText> got = DrawHud(800, 600);
        ASSERT_GE(got.size(), 4u);
        EXPECT_EQ(got[1].text, "2 crews aboard");  // everybody aboard, dead or alive
        EXPECT_EQ(got[3].text, c.text);
        EXPECT_EQ(got[3].y, 140);
    }
}

TEST_F(CockpitHud, NothingWithoutDeviceContextOrPaintSpec) {
    StatusState(0.0, 0);
    const double timer = ship->messageTimer;
    HUDPAINTSPEC hps = {800, 600, 400, 300, 1.0, 10};
    ship->clbkDrawHUD(0, &hps, nullptr);
    HDC dc = sim::platform::CreateCanvas(800, 600);
    ship->clbkDrawHUD(0, nullptr, dc);
    std::vector<sim::HudText> texts = sim::platform::CanvasTexts(dc);
    sim::platform::ReleaseCanvas(dc);
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(ship->messageTimer, timer);
}

TEST_F(CockpitHud, MessageOfAFullBufferStopsAtItsEnd) {
    StatusState(0.0, 1);
    // All 256 bytes used, no terminator: the line shows the first 255.
    memset(ship->message, 'a', sizeof ship->message);
    // Title, count, oxygen, time, cryogenic line, message.
    const std::vector<sim::HudText> got = DrawHud(800, 600);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[5].text, std::string(255, 'a'));
}

class CockpitMessageCountdown : public CockpitHud {
protected:
    // One world step so that oapiGetSimStep reports the step length; no
    // message is set yet, so the world's own HUD frame runs no timer.
    void StepOnce(double warp) {
        sim::SetTimeAcceleration(warp);
        sim::Step(1);
        ASSERT_DOUBLE_EQ(oapiGetSimStep(), 0.05 * warp);
    }
    bool MessageShown() {
        const std::vector<sim::HudText> got = DrawHud(800, 600);
        return !got.empty() && got.back().text == "hello crew";
    }
};

TEST_F(CockpitMessageCountdown, RunsDownBySimulationStepOnTheStatusPage) {
    StepOnce(1.0);
    StatusState(0.0, 0);
    ship->messageTimer = 0.12;
    // 0.12 -> 0.07 -> 0.02 -> (-0.03) 0, then no more message.
    EXPECT_TRUE(MessageShown());
    EXPECT_NEAR(ship->messageTimer, 0.07, 1e-12);
    EXPECT_TRUE(MessageShown());
    EXPECT_NEAR(ship->messageTimer, 0.02, 1e-12);
    EXPECT_TRUE(MessageShown());
    EXPECT_EQ(ship->messageTimer, 0.0);
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(ship->messageTimer, 0.0);
}

TEST_F(CockpitMessageCountdown, TimeAccelerationShortensIt) {
    StepOnce(10.0);
    StatusState(0.0, 0);
    EXPECT_EQ(ship->messageTimer, 5.0);
    EXPECT_TRUE(MessageShown());
    EXPECT_NEAR(ship->messageTimer, 4.5, 1e-12);  // a 0.5 s step
}

TEST_F(CockpitMessageCountdown, RunsWhileInflatingAndWaitsWhileEmpty) {
    StepOnce(1.0);
    StatusState(0.0, 0);
    ship->inflateLevel = 0.5;
    EXPECT_TRUE(MessageShown());
    EXPECT_NEAR(ship->messageTimer, 4.95, 1e-12);
    ship->inflateLevel = 2.0;
    ship->crewAboard = 0;
    EXPECT_FALSE(MessageShown());
    EXPECT_NEAR(ship->messageTimer, 4.95, 1e-12);
    // Once the status page is drawn it shows the rest of its time.
    ship->crewAboard = 1;
    EXPECT_TRUE(MessageShown());
    EXPECT_NEAR(ship->messageTimer, 4.90, 1e-12);
}

}  // namespace
}  // namespace cockpit_test
