// The progress line of long runs, on standard error: a run that has taken
// more than a few seconds of wall time reports the simulated time reached,
// the share of the run done, its speed over real time and the time left,
// once a second (on a terminal the line is rewritten in place).
#pragma once

#include <string>

class ProgressLine {
public:
    // delay: wall seconds before the first report; interval: between reports
    // (0: a report at every call).
    explicit ProgressLine(double delay = 3.0, double interval = 1.0) : delay_(delay), interval_(interval) {}

    // True when a report is due at wall time wall (seconds since the run
    // started); the caller then prints Text(). Marks the report as made.
    bool Due(double wall);

    // "koba-sim: 1234.50 s simulated, 412x real time"; with the run's end
    // (until above 0) also the share done and the wall time left:
    // "koba-sim: 1234.50 of 5000.00 s simulated (25%), 412x real time, 9 s left"
    static std::string Text(double simTime, double wall, double until = 0);

private:
    double delay_, interval_;
    double next_ = -1;
};
