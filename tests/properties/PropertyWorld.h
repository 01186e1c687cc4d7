// A world for the property tests: a copy of the runnable root (the crew
// add-on's module and class, the rescue ship) with the shelter's module of
// this process, and readers for where every person is.
#pragma once

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/world/ShelterWorld.h"
#include "vessel/ShuttlePB.h"

namespace prop {

const char *const SHELTER_CLASS = "KOBA_Prop";
const double SHELTER_BARE_MASS = testworld::SHELTER_BARE_MASS;

// A shared test world from a copy of the built root; false (with the reason)
// when the root or the add-ons are not there.
bool StartWorld(std::string *why, double dt = 0.05);

// An inflated shelter (door open), landed at (lng, lat) degrees, with the
// scenario lines given after the inflation.
ShuttlePB *MakeShelter(const std::string &name, double lng, const std::vector<std::string> &lines);

// The people of the world by name, each with every place it was found:
// "KOBA1" (a shelter's or the rescue ship's roster), "walker", "carrier". A
// carrier no scan takes in counts as the person it was made with, under its
// vessel name.
typedef std::map<std::string, std::vector<std::string>> Census;
Census TakeCensus();
// One line a person, with every place found, for a failure message.
std::string Places(const Census &c);
// Empty when every person of the population is found in exactly one place
// and nobody else is found; else what is wrong, and the places.
std::string EveryoneOnce(const std::set<std::string> &population);

// The crew add-on's exports.
OBJHANDLE SpawnWalker(const std::string &name, int age, int pulse, int weight, OBJHANDLE target);
int WalkTo(OBJHANDLE walker, OBJHANDLE target);

// Walkers (crew vessels that are not carriers), in creation order.
std::vector<OBJHANDLE> Walkers();

// A vessel's published airlock ("ZEmo" point): false when it has none.
struct Airlock {
    bool doorOpen;
    int freeSeats;
    bool HasRoom() const { return doorOpen && freeSeats >= 1; }
};
bool ReadAirlock(OBJHANDLE h, Airlock *out);

// A carrier some scan can still take in: two child-side points, addressed to
// a live vessel with an airlock; CarrierWaiting: one of them exists.
bool CarrierCanBeTakenIn(OBJHANDLE h);
bool CarrierWaiting();

// The module's own lines of a save.
std::vector<std::string> ModuleLines(OBJHANDLE v);

}  // namespace prop
