#include "tools/Progress.h"

#include <cstdio>

bool ProgressLine::Due(double wall) {
    if (next_ < 0) next_ = delay_;
    if (wall < next_) return false;
    // Skip reports that a stalled step made us miss rather than catching up.
    // An interval of 0 reports at every call.
    if (interval_ <= 0) return true;
    while (next_ <= wall) next_ += interval_;
    return true;
}

std::string ProgressLine::Text(double simTime, double wall) {
    char buf[128];
    double speed = wall > 0 ? simTime / wall : 0;
    if (speed >= 100)
        snprintf(buf, sizeof buf, "koba-sim: %.2f s simulated, %.0fx real time", simTime, speed);
    else
        snprintf(buf, sizeof buf, "koba-sim: %.2f s simulated, %.1fx real time", simTime, speed);
    return buf;
}
