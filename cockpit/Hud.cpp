// The "AIRLOCK CAMERA" head-up display: status, instructions and the message
// line, drawn as text over the simulator's HUD. It also runs the message
// line's display time down.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "cockpit/CockpitText.h"
#include "state/BoundedText.h"
#include "state/LineBuilder.h"
#include "vessel/ShuttlePB.h"

namespace {

const COLORREF kGreen = 0x008000;
const COLORREF kRed = 0x0000FF;
const COLORREF kYellow = 0x00C8E4;
const COLORREF kBannerRed = 0x0000C8;
const COLORREF kBlack = 0x000000;

const int kLeftX = 5;
const int kTop = 10;

const int kHudBufferSize = 512;

// Draws the first `formatted` bytes of buf (what a formatting call reported);
// a cut text is drawn as far as the buffer holds it.
void Draw(HDC hDC, int x, int y, const char *buf, int formatted) {
    int length = formatted;
    if (length < 0) length = 0;
    if (length > kHudBufferSize - 1) length = kHudBufferSize - 1;
    TextOutA(hDC, x, y, buf, length);
}

// A line that never changes, drawn as it is.
template <int N>
void DrawConstant(HDC hDC, int x, int y, const char (&text)[N]) {
    TextOutA(hDC, x, y, text, N - 1);
}

// Whole units of T / divisor truncated toward zero, when they fit in an int.
// Every double-to-int conversion on this page goes through here, so that a
// non-finite or huge estimate can never reach the conversion.
bool Units(double t, double divisor, int *out) {
    const double q = t / divisor;
    // Below 2^31 the truncated value is at most INT_MAX.
    if (!(q >= 0.0) || !(q < 2147483648.0)) return false;
    *out = (int)q;
    return true;
}

}  // namespace

int cockpit::FormatRemainingTime(char *buf, int size, int crewAlive, double o2Level,
                                 double o2StepUse, double lastStepDt) {
    LineBuilder line(buf, size);
    if (crewAlive <= 0) return line.Text("No one aboard - no consumption").Length();

    // Without a measured consumption (no step yet, or the living count grew
    // after the last step's consumption was computed) there is no estimate;
    // an estimate beyond what the line can count is treated the same way.
    double t = -1.0;
    if (lastStepDt > 0.0 && o2StepUse > 0.0) {
        const double rate = (1.0 / lastStepDt) * o2StepUse;
        if (rate > 0.0 && isfinite(rate)) t = o2Level / rate;
    }
    int months = 0;
    if (!Units(t, 2592000.0, &months)) {
        return line.Text("O2 remaining not yet known (").Int(crewAlive).Text(" crews aboard)").Length();
    }

    // A month counts 30 days. Only the quotients of the form that is shown are
    // converted; every smaller unit of a shown form fits once months does.
    const int years = months / 12;
    if (years >= 1) {
        line.Int(years).Text(" years ");
        if (months - 12 * years != 0) line.Int(months - 12 * years).Text(" month ");
        return line.Text("O2 remaining (").Int(crewAlive).Text(" crews aboard)").Length();
    }
    // Below a year: T < 12 x 2592000 s, so every quotient below fits.
    int totalDays = 0, totalHours = 0, totalMinutes = 0;
    Units(t, 86400.0, &totalDays);
    Units(t, 3600.0, &totalHours);
    Units(t, 60.0, &totalMinutes);
    const int days = totalDays - 30 * months;
    const int hours = totalHours - 24 * totalDays;
    const int minutes = totalMinutes - 60 * totalHours;
    if (months >= 1)
        line.Int(months).Text(" month ").Int(days).Text(" days ");
    else if (days >= 1)
        line.Int(days).Text(" days ");
    else
        line.Int2(hours).Text(":").Int2(minutes).Text(" hours ");
    return line.Text("O2 remaining (").Int(crewAlive).Text(" crews aboard)").Length();
}

namespace {

// A destroyed shelter's page: one red banner. The device context is left in
// the state every other page leaves it.
void DrawDestroyed(HDC hDC, int cx, int cy) {
    SetTextAlign(hDC, TA_CENTER);
    SetBkColor(hDC, kBannerRed);
    SetTextColor(hDC, kBlack);
    SetBkMode(hDC, OPAQUE);
    DrawConstant(hDC, cx, cy, "                           DESTROYED !!!!                                ");
    SetBkMode(hDC, TRANSPARENT);
    SetTextAlign(hDC, TA_LEFT);
    SetTextColor(hDC, kGreen);
}

// The title, the crew count and the reentry warning, centred; returns the
// line below them.
int DrawHeader(const ShuttlePB &v, HDC hDC, int cx, int L) {
    char buf[kHudBufferSize];
    SetTextColor(hDC, kGreen);
    SetBkMode(hDC, TRANSPARENT);
    SetTextAlign(hDC, TA_CENTER);

    DrawConstant(hDC, cx, kTop, "AIRLOCK CAMERA");
    int n = LineBuilder(buf, sizeof buf).Int(v.crewAboard).Text(" crews aboard").Length();
    Draw(hDC, cx, kTop + L, buf, n);

    int y = kTop + 2 * L;
    if (v.reentryTemp != 0) {
        SetTextColor(hDC, kRed);
        n = LineBuilder(buf, sizeof buf)
                .Text("Reentry temperature warning: ")
                .Fixed2(v.reentryTemp)
                .Text("C\xB0")
                .Length();
        Draw(hDC, cx, kTop + 2 * L, buf, n);
        SetTextColor(hDC, kGreen);
        y = kTop + 3 * L;
    }
    SetTextAlign(hDC, TA_LEFT);
    return y;
}

// While the shelter inflates: how far it is. A folded shelter below 0 shows
// 0 percent; the text rounds, so 0.996 already reads 100.
void DrawInflating(const ShuttlePB &v, HDC hDC, int L) {
    char buf[kHudBufferSize];
    const double percent = v.inflateLevel > 0.0 ? 100.0 * v.inflateLevel : 0.0;
    int n = snprintf(buf, sizeof buf, "KOBA INFLATING PLEASE WAIT %.0f%%", percent);
    Draw(hDC, kLeftX, 14 * L, buf, n);
}

// The oxygen level (red below 5 %) and the time it lasts; returns the line
// below them.
int DrawOxygen(const ShuttlePB &v, HDC hDC, int y, int L) {
    char buf[kHudBufferSize];
    const bool lowOxygen = v.o2Level < 5;
    if (lowOxygen) SetTextColor(hDC, kRed);
    int n = LineBuilder(buf, sizeof buf).Text("Oxygen tank level: ").Fixed2(v.o2Level).Text("%").Length();
    Draw(hDC, kLeftX, y, buf, n);
    y += L;
    n = cockpit::FormatRemainingTime(buf, (int)sizeof buf, v.crewAlive, v.o2Level, v.o2StepUse, v.lastStepDt);
    Draw(hDC, kLeftX, y, buf, n);
    y += L;
    if (lowOxygen) SetTextColor(hDC, kGreen);
    return y;
}

// The cryogenic notice while the crew sleeps, else the crew's instructions;
// returns the line below them.
int DrawCrewNotice(const ShuttlePB &v, HDC hDC, int y, int L) {
    if (v.cryoActive != 0) {
        SetTextColor(hDC, kYellow);
        DrawConstant(hDC, kLeftX, y, "CRYOGENIC IN FUNCTION!");
        SetTextColor(hDC, kGreen);
        return y + L;
    }
    static const char *const kInstructions[5] = {
        "Attention crew:,",
        "The transponder has been activated and rescue ships are on the way.",
        "Everything looks good, so stay calm.",
        "If all members to be rescued are aboard consider launching the cryogenic program",
        "the sooner as possible. The more you wait the less reserve you'll have.",
    };
    for (int i = 0; i < 5; ++i) Draw(hDC, kLeftX, y + i * L, kInstructions[i], (int)strlen(kInstructions[i]));
    SetTextColor(hDC, kYellow);
    DrawConstant(hDC, kLeftX, y + 6 * L, "PRESS KEY '5' TO LAUNCH CRYOGENIC PROGRAM!");
    SetTextColor(hDC, kGreen);
    DrawConstant(hDC, kLeftX, y + 8 * L, "(help: E=EVA, 1/2=select S=info M=Add crew)");
    return y + 9 * L;
}

// The message line, below the notice of the status page, the inflation text
// or the wreck's banner, so that an answer such as key 5's refusal is seen
// when it is given; its time runs only where it is drawn (a message given to
// a shelter nobody is in waits for the status page).
void DrawMessage(ShuttlePB &v, HDC hDC, int y, bool statusPage) {
    if (!(v.messageTimer > 0)) return;
    // Only the status page has always drawn its row, empty or not.
    if (!statusPage && v.message[0] == '\0') return;
    Draw(hDC, kLeftX, y, v.message, BoundedLength(v.message, (int)sizeof v.message - 1));
    v.messageTimer -= oapiGetSimStep();
    if (v.messageTimer < 0) v.messageTimer = 0;
}

}  // namespace

void ShuttlePB::clbkDrawHUD(int /*mode*/, const HUDPAINTSPEC *hps, HDC hDC) {
    if (hDC == 0 || hps == 0) return;
    const int L = hps->H / 60;  // line height, px
    const int cx = hps->W / 2;

    if (destroyed == 1) {
        DrawDestroyed(hDC, cx, hps->H / 2);
        DrawMessage(*this, hDC, hps->H / 2 + 2 * L, false);
        return;
    }
    int y = DrawHeader(*this, hDC, cx, L);
    if (!(inflateLevel >= 1.0)) {
        DrawInflating(*this, hDC, L);
        DrawMessage(*this, hDC, 16 * L, false);
        return;
    }
    if (crewAboard < 1) {
        DrawConstant(hDC, kLeftX, 13 * L, "INGRESS CREW TO RESCUE (up to 3, max 4 not recommended)");
        return;
    }
    // The status page.
    y = DrawOxygen(*this, hDC, y + 10 * L, L);
    y = DrawCrewNotice(*this, hDC, y + 2 * L, L);
    DrawMessage(*this, hDC, y + L, true);
}
