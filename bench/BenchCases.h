// The measured operations of the shelter, each set up once and then run as
// often as asked: by Google Benchmark for times, and through one
// never-inlined function each for instruction counts under callgrind.
#pragma once

#include <string>

namespace bench {

// The cases, by name: post-step, scan-10, scan-100, scan-1000, scan-10000,
// hud, save, load.
bool SetUp(const std::string &name, std::string *why);
// One run of the case that SetUp prepared.
void RunOnce();
// The number of vessels the scan case looks at (0 for the other cases).
int ScanVessels();

// The long wait (four asleep until the oxygen is gone) at the given time
// acceleration, 60 steps a second; returns the simulated seconds played and
// fills the steps made.
double LongWait(double warp, long *steps, std::string *why);

}  // namespace bench
