// The measured operations of the shelter, each set up once and then run as
// often as asked: by Google Benchmark for times, and through one
// never-inlined function each for instruction counts under callgrind.
// Before every run Reset() puts back what a run changes (oxygen, the message
// timer, the canvas, the vessel list), so that the thousandth run measures
// the same thing as the first, and a run never drifts into an empty tank.
#pragma once

#include <string>
#include <vector>

namespace bench {

// The case names, as SetUp takes them; see BenchCases.cpp for what each is.
const std::vector<std::string> &CaseNames();
bool SetUp(const std::string &name, std::string *why);
// Puts back what the last run changed; not part of what is measured.
void Reset();
// One run of the case that SetUp prepared.
void RunOnce();

}  // namespace bench
