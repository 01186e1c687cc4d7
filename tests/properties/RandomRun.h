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

#include "sim/World.h"
#include "tests/properties/PropertyWorld.h"

namespace prop {

class RandomRun {
public:
    // With liveness, a tenth of the actions become the ones that once left
    // people waiting for ever: leftover carriers, crowds at one shelter, and
    // the whole world saved and loaded again.
    explicit RandomRun(unsigned seed, bool liveness = false) : rng_(seed), liveness_(liveness) {}
    // Builds the world; false with the reason.
    bool Start(std::string *why);
    // n actions; check(action) after each, with a short text of what was done.
    void Run(int n, const std::function<void(const std::string &)> &check);

    // Frees seats and gives time: everything undocked, sleeping shelters
    // woken by a docking, shelters with more than two aboard emptied to two
    // by EVA, then the given simulated seconds in steps of 1 s.
    void Settle(double seconds);
    // The world saved to a file of the root and loaded again; handles renewed.
    bool Reload(std::string *why);

    std::vector<OBJHANDLE> shelters;  // KOBA1, KOBA2
    OBJHANDLE rescue = 0;
    std::set<std::string> population;  // every person who exists

private:
    int Pick(int n) { return (int)(rng_() % (unsigned)n); }
    std::string NewName();
    void Eva(OBJHANDLE s);
    void Dialog(OBJHANDLE s);
    void Redock();
    std::string Leftover();
    std::string Crowd(OBJHANDLE s);

    std::mt19937 rng_;
    bool liveness_;
    int names_ = 0;
    int leftovers_ = 0;
    int reloads_ = 0;
};

}  // namespace prop
