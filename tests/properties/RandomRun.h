// A seeded random run over two shelters, walkers and a rescue ship: EVA and
// transfers, walkers walking in, new walkers, the add-crew dialog, the
// rescue ship sending its crew, docking changes, sleep, deaths by heat, and
// time. After every action the run calls the test's check.
#pragma once

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/properties/PropertyWorld.h"

namespace prop {

class RandomRun {
public:
    explicit RandomRun(unsigned seed) : rng_(seed) {}
    // Builds the world; false with the reason.
    bool Start(std::string *why);
    // n actions; check(action) after each, with a short text of what was done.
    void Run(int n, const std::function<void(const std::string &)> &check);

    std::vector<OBJHANDLE> shelters;  // KOBA1, KOBA2
    OBJHANDLE rescue = 0;
    std::set<std::string> population;  // every person who exists

private:
    int Pick(int n) { return (int)(rng_() % (unsigned)n); }
    std::string NewName();
    void Eva(OBJHANDLE s);
    void Dialog(OBJHANDLE s);
    void Redock();

    std::mt19937 rng_;
    int names_ = 0;
};

}  // namespace prop
