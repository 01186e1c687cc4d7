#include "bench/BenchCases.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "crew/CrewAirlock.h"
#include "crew/CrewInternal.h"
#include "sim/SimTestSupport.h"
#include "vessel/ShuttlePB.h"

extern "C" VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel);
extern "C" void ovcExit(VESSEL *vessel);

namespace bench {

namespace {

const char *const SHELTER_CLASS = "KOBA_Bench";
const char *const INFLATED = "SAVEVAR00 0\xA7" "2.00,1\xA7" "0,2\xA7" "0,";
const std::vector<std::string> FOUR = {"ZEMOCREW Capt-Ann_Lee-42-70-70", "ZEMOCREW -Bob-35-70-80",
                                       "ZEMOCREW -Carla-29-72-62", "ZEMOCREW Geo-Dan-51-66-85"};

enum Case { NONE, POST_STEP, SCAN, HUD, SAVE, LOAD };
Case current = NONE;
ShuttlePB *shelter = nullptr;
CrewAirlock *airlock = nullptr;
int scanVessels = 0;
HUDPAINTSPEC hps = {1024, 768, 512, 384, 1.0, 10};
HDC hudDc = nullptr;
std::vector<std::string> block;
int loads = 0;

bool StartWorld(std::string *why) {
    static bool registered = false;
    if (!sim::ResetTestWorld(0.05)) {
        *why = sim::LastError();
        return false;
    }
    sim::SetTranscriptSink([](const std::string &) {});
    if (!registered) {
        sim::RegisterModule("TarnKobaBench", ovcInit, ovcExit);
        sim::RegisterClass(SHELTER_CLASS, "TarnKobaBench");
        sim::RegisterPlainClass("TARN\\Bin\\KOBA_CargoLeft", 20.0, 1.5);
        sim::RegisterPlainClass("TARN\\Bin\\KOBA_CargoRight", 20.0, 1.5);
        sim::RegisterPlainClass("Plain", 1000.0, 2.0);
        registered = true;
    }
    // The crew add-on installed and current; no sound add-on.
    return sim::WriteRootFile("Modules/ZEmo.dll", "stand-in\n") && sim::WriteRootFile("Meshes/ZEmo/ver.dtf", "2.0\n");
}

// An inflated shelter with four people aboard, awake, after its first steps.
ShuttlePB *FourAboard() {
    sim::CreateOptions o;
    o.lines = FOUR;
    o.lines.push_back("O2_TANK 80.00");
    o.lines.push_back(INFLATED);
    OBJHANDLE h = sim::CreateVessel("KOBA1", SHELTER_CLASS, o);
    if (!h) return nullptr;
    sim::SetFocus(h);
    sim::Step(20);
    return sim::As<ShuttlePB>(h);
}

}  // namespace

bool SetUp(const std::string &name, std::string *why) {
    if (!StartWorld(why)) return false;
    shelter = FourAboard();
    if (!shelter || shelter->crewAboard != 4) {
        *why = "no shelter with four aboard: " + sim::LastError();
        return false;
    }
    airlock = AirlockOf(shelter->crewManager);
    scanVessels = 0;
    if (name == "post-step") {
        current = POST_STEP;
        // A step without a scan: the scan timer never reaches its interval.
        airlock->scanTimer = -1e12;
    } else if (name.compare(0, 5, "scan-") == 0) {
        current = SCAN;
        int n = atoi(name.c_str() + 5);
        // The world holds n vessels: the shelter, its two covers and plain ones.
        for (int i = (int)sim::Vessels().size(); i < n; i++) {
            sim::CreateOptions o;
            o.lng = 0.0001 * i;
            if (!sim::CreateVessel("V" + std::to_string(i), "Plain", o)) {
                *why = sim::LastError();
                return false;
            }
        }
        scanVessels = (int)sim::Vessels().size();
    } else if (name == "hud") {
        current = HUD;
        hudDc = (HDC)1;  // whatever the stand-in takes; the canvas calls are subtracted
        sim::Step(1);
    } else if (name == "save") {
        current = SAVE;
    } else if (name == "load") {
        current = LOAD;
        block = sim::SaveVesselLines(shelter->GetHandle());
    } else {
        *why = "unknown case " + name;
        return false;
    }
    return true;
}

int ScanVessels() { return scanVessels; }

void RunOnce() {
    switch (current) {
    case POST_STEP:
        shelter->clbkPostStep(sim::SimTime(), 0.05, 60000.0);
        break;
    case SCAN:
        airlock->scanTimer = 1.0;  // due now
        airlock->ScanForIncomingCrew();
        break;
    case HUD:
        shelter->clbkDrawHUD(0, &hps, hudDc);
        break;
    case SAVE:
        sim::SaveVesselLines(shelter->GetHandle());
        break;
    case LOAD: {
        sim::CreateOptions o;
        o.lines = block;
        OBJHANDLE h = sim::CreateVessel("Load" + std::to_string(++loads), SHELTER_CLASS, o);
        if (h) sim::DeleteVessel(h);
        break;
    }
    case NONE:
        break;
    }
}

double LongWait(double warp, long *steps, std::string *why) {
    namespace fs = std::filesystem;
    const char *built = getenv("KOBA_BENCH_ROOT");
    sim::WorldOptions o;
    // A copy: the run leaves its sound log in the root.
    if (built && built[0]) {
        o.root = sim::MakeTempRoot("longwait");
        std::error_code ec;
        fs::copy(built, o.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) o.root.clear();
    }
    o.dt = 1.0 / 60.0;  // 60 steps a second
    if (o.root.empty() || !sim::ResetWorld(o)) {
        *why = "no simulator root (KOBA_BENCH_ROOT): " + sim::LastError();
        return 0;
    }
    sim::SetTranscriptSink([](const std::string &) {});
    if (!sim::LoadScenario((fs::path(o.root) / "Scenarios" / "KOBA" / "The long wait.scn").string())) {
        *why = sim::LastError();
        return 0;
    }
    OBJHANDLE h = sim::FindVessel("KOBA1");
    if (!h) {
        *why = "the long wait has no KOBA1";
        return 0;
    }
    ShuttlePB *v = sim::As<ShuttlePB>(h);
    *steps = 0;
    if (v->crewAlive != 4 || v->cryoActive != 1) {
        *why = "the long wait does not start with four asleep (" + std::to_string(v->crewAlive) + " alive)";
        return 0;
    }
    // Played as the user does: top acceleration, and again after the shelter
    // drops to real time at the 10 % warning.
    while (v->crewAlive > 0 && *steps < 10000000) {
        if (oapiGetTimeAcceleration() < warp) sim::SetTimeAcceleration(warp);
        sim::Step(1);
        ++*steps;
    }
    return sim::SimTime();
}

}  // namespace bench
