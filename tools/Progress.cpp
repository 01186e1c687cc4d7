/*
 * Decides when a progress report is due and formats its text. The schedule lives in next_,
 * negative until the first call sets it to the delay; the text depends on its arguments alone.
 */
#include "tools/Progress.h"

#include <cstdio>

bool ProgressLine::Due(double wall) {
    if (next_ < 0) next_ = delay_;
    // With delay 3 and interval 1, a first call at 5.4 reports once and moves next_ from 3 to 6.
    if (wall < next_) return false;
    // Skip reports that a stalled step made us miss rather than catching up.
    // An interval of 0 reports at every call.
    if (interval_ <= 0) return true;
    while (next_ <= wall) next_ += interval_;
    return true;
}

std::string ProgressLine::Text(double simTime, double wall, double until) {
    char buf[192];
    double speed = wall > 0 ? simTime / wall : 0;
    char rate[48];
    snprintf(rate, sizeof rate, speed >= 100 ? "%.0fx real time" : "%.1fx real time", speed);
    if (!(until > 0)) {
        snprintf(buf, sizeof buf, "koba-sim: %.2f s simulated, %s", simTime, rate);
        return buf;
    }
    double done = simTime / until;
    if (done > 1) done = 1;
    char left[48] = "";
    if (speed > 0) {
        double s = (until - simTime) / speed;
        if (s < 0) s = 0;
        // Rounded before the unit is chosen: 59.6 s becomes 60 and shows as "1 min 00 s", not "60
        // s".
        long long whole = (long long)(s + 0.5);
        if (whole < 60)
            snprintf(left, sizeof left, ", %lld s left", whole);
        else if (whole < 3600)
            snprintf(left, sizeof left, ", %lld min %02lld s left", whole / 60, whole % 60);
        else
            snprintf(left, sizeof left, ", %lld h %02lld min left", whole / 3600, whole / 60 % 60);
    }
    snprintf(buf, sizeof buf, "koba-sim: %.2f of %.2f s simulated (%.0f%%), %s%s", simTime, until, done * 100, rate, left);
    return buf;
}
