// The one world of the in-process tests, fuzz targets and benchmarks: a fresh
// temporary root (removed when the process ends), the shelter's module of this
// process under a class name of the caller's, its cover classes, the crew
// add-on's files, and a stand-in for the add-on's crew vessel class. No test
// framework here, so that fuzz targets and benchmarks use it as well.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/CrewAddon.h"
#include "sim/SimTestSupport.h"
#include "sim/VesselRecord.h"

// The shelter module's entry points, linked into this process.
extern "C" VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel);
extern "C" void ovcExit(VESSEL *vessel);

namespace testworld {

const char *const COVER_LEFT_CLASS = "TARN\\Bin\\KOBA_CargoLeft";
const char *const COVER_RIGHT_CLASS = "TARN\\Bin\\KOBA_CargoRight";
const double COVER_MASS = 20.0;  // kg
const double COVER_SIZE = 1.5;   // m
const char *const PLAIN_CLASS = "Plain";
const double PLAIN_MASS = 1000.0;  // kg
const double PLAIN_SIZE = 2.0;     // m
const double SHELTER_BARE_MASS = 546.0;  // kg, the shelter's own empty mass, no crew aboard

// The saved variables of a shelter that is up with its door open, as its
// scenario block holds them.
const char *const INFLATED_LINE = "SAVEVAR00 0\xA7" "2.00,1\xA7" "0,2\xA7" "0,";

struct WorldSetup {
    double dt = 0.05;  // s, real time of one step
    uint64_t seed = 1;
    std::string body = "Moon";
    int flightModel = 1;
    bool quiet = false;       // the transcript goes nowhere
    bool loadPlugins = true;  // the sound add-on, when the root has it
    // A built root copied into the fresh one first ("" none), without the
    // transfer files earlier runs in it may have left.
    std::string builtRoot;
    // One root for the process instead of a fresh root each time (a fuzz
    // target starts a world for every input): at each start the last world's
    // vessels are deleted first, then everything in the root that is not one
    // of rootFiles with the same bytes is removed, and only the missing or
    // changed ones of rootFiles are written again.
    bool reuseRoot = false;
    // Files the root holds when the world starts (path under the root with
    // '/' between folders, bytes), written before the world starts.
    std::vector<std::pair<std::string, std::string>> rootFiles;
    std::string shelterClass;   // class of the shelter's module ("" none)
    std::string shelterModule;  // the name it is registered under
    bool coverClasses = false;  // the two cover classes and "Plain"
    bool crewVesselClass = false;  // "ZEmo" runs CrewVesselDouble
};

// A new world as set up; false with the reason when it cannot be made.
bool StartShelterWorld(const WorldSetup &setup, std::string *why);

// The crew add-on in the current root: its module file (the add-on counts as
// installed), its version file with `version` (null: none) and, when
// idConfigFile is given, that file in its crew configuration folder.
bool InstallCrewAddon(const char *version = nullptr, const char *idConfigFile = nullptr);
// The same files (path under the root, bytes), for WorldSetup::rootFiles.
std::vector<std::pair<std::string, std::string>> CrewAddonFiles(const char *version = nullptr,
                                                                const char *idConfigFile = nullptr);

// The add-on's walking crew vessel as far as the shelter sees it: its own
// child-side point, to which a test adds the "Z-Em" point. Like the add-on's
// walkers it reads the EVA file when it is created.
class CrewVesselDouble final : public VESSEL2 {
public:
    CrewVesselDouble(OBJHANDLE h, int fm) : VESSEL2(h, fm) {}
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    bool sawEvaFile = false;
    TransferRecord evaFile = {};
};

// The module the "ZEmo" class runs; other classes may be registered for it.
const char *const CREW_VESSEL_MODULE = "CrewVesselDouble";

// While set, the "ZEmo" class creates no vessel (the host refuses).
extern bool refuseCrewVessels;

// Reads a whole transfer file of the root; false when it cannot be read.
bool ReadRecordFile(const char *winPath, TransferRecord *out);

}  // namespace testworld
