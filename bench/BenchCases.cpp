#include "bench/BenchCases.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "crew/CrewAirlock.h"
#include "crew/CrewInternal.h"
#include "host/CrewAddon.h"
#include "tests/world/ShelterWorld.h"
#include "vessel/ShuttlePB.h"

namespace bench {

namespace {

const char *const SHELTER_CLASS = "KOBA_Bench";
const char *const CREW_CLASS = "ZEmoBench";
const char *const INFLATED = testworld::INFLATED_LINE;
const char *const FOUR[4] = {"ZEMOCREW Capt-Ann_Lee-42-70-70", "ZEMOCREW -Bob-35-70-80",
                             "ZEMOCREW -Carla-29-72-62", "ZEMOCREW Geo-Dan-51-66-85"};
const double O2_START = 80.0;  // percent

// A crew vessel as the scan meets it: every one has its own child-side point;
// a walker on its way in ("ZEmo_W...") also shows the "Z-Em" point with its
// age, pulse and weight. It never moves: it stands where it was created.
class BenchCrew final : public VESSEL2 {
public:
    BenchCrew(OBJHANDLE h, int fmodel) : VESSEL2(h, fmodel) {}
    void clbkSetClassCaps(FILEHANDLE) override {
        SetSize(1.0);
        CreateAttachment(true, _V(0, 0, 0), _V(0, 1, 0), _V(0, 0, 1), "ZEmoBody", false);
        const char *n = GetName();
        if (n && strncmp(n, "ZEmo_W", 6) == 0)
            CreateAttachment(true, _V(35, 70, 80), _V(0, 0, 0), _V(0, 0, 0), ZEMO_WALKER_ID, false);
    }
};
VESSEL *CrewInit(OBJHANDLE h, int fmodel) { return new BenchCrew(h, fmodel); }
void CrewExit(VESSEL *v) { delete static_cast<BenchCrew *>(v); }

// The crew add-on's action-area block, as its library hands it out: the
// shelter declares its wake-up area in it and each step looks at its event
// slot, as in a real run. Emptied for every case's world.
ActionAreaBlock actionBlock;
ActionAreaBlock *GetActionBlock() { return &actionBlock; }
int blockRecordsUsed = 0;  // the block's usedCount once the case is set up

enum Case { NONE, HARNESS, POST_STEP, SCAN, WORLD_STEP, HUD, SAVE, LOAD };
Case current = NONE;
std::vector<ShuttlePB *> shelters;  // the measured one first
ShuttlePB *shelter = nullptr;
CrewAirlock *airlock = nullptr;
HUDPAINTSPEC hps;
HDC hudDc = nullptr;
bool worstPage = false;
std::vector<std::string> block;
int serial = 0;  // names of the vessels the cases create
double simTime = 0;  // s, handed to the post-step (read before the run, not in it)

// Every case name, in the order of the table.
const std::vector<std::string> NAMES = {
    "harness",                      // RunOnce with nothing to run
    "post-step-full",               // inflated, 4 aboard, no scan due
    "post-step-seat",               // inflated, 3 aboard, no scan due
    "scan-plain-1000",              // a due scan over 1000 plain vessels
    "scan-plain-2000",              //   ... 2000: the difference is 1000 plain ones
    "scan-standing-200",            // 1000 plain and 200 standing crew vessels
    "scan-walkers-50",              // 1000 plain and 50 walkers outside the box
    "world-99",                     // a step of 99 shelters with 10000 other vessels
    "hud-status",                   // the status page on the world's canvas
    "hud-worst",                    // the same with the reentry warning and a message
    "save",                         // a shelter with 4 aboard saved
    "load",                         // and created again from its lines
};

bool StartWorld(std::string *why) {
    static bool registered = false;
    testworld::WorldSetup s;
    s.quiet = true;
    s.shelterClass = SHELTER_CLASS;
    s.shelterModule = "TarnKobaBench";
    s.coverClasses = true;
    if (!testworld::StartShelterWorld(s, why)) return false;
    if (!registered) {
        sim::RegisterModule("ZEmoBench", CrewInit, CrewExit);
        sim::RegisterClass(CREW_CLASS, "ZEmoBench");
        sim::RegisterNativeModule("Zemo.dll", {{ZEMO_ACTION_EXPORT, (void *)&GetActionBlock}});
        registered = true;
    }
    memset(&actionBlock, 0, sizeof actionBlock);
    // The crew add-on installed and current; no sound add-on.
    return testworld::InstallCrewAddon("2.0");
}

// An inflated shelter with `aboard` people, awake, at lng degrees.
ShuttlePB *Shelter(const std::string &name, int aboard, double lng) {
    sim::CreateOptions o;
    o.lng = lng;
    for (int i = 0; i < aboard; ++i) o.lines.push_back(FOUR[i]);
    o.lines.push_back("O2_TANK 80.00");
    o.lines.push_back(INFLATED);
    OBJHANDLE h = sim::CreateVessel(name, SHELTER_CLASS, o);
    return h ? sim::As<ShuttlePB>(h) : nullptr;
}

// Vessels far from every shelter (0.01 degrees apart, 300 m on the Moon).
bool AddVessels(int n, const std::string &prefix, const char *cls, std::string *why) {
    for (int i = 0; i < n; i++) {
        sim::CreateOptions o;
        o.lng = 10.0 + 0.01 * (++serial % 10000);
        o.lat = 0.01 * (serial / 10000);
        if (!sim::CreateVessel(prefix + std::to_string(serial), cls, o)) {
            *why = sim::LastError();
            return false;
        }
    }
    return true;
}

// The shelters' first steps: covers off, lights on, the door open.
bool Deploy(int aboard, std::string *why) {
    sim::SetFocus(shelters[0]->GetHandle());
    sim::Step(20);
    for (ShuttlePB *s : shelters)
        if (s->crewAboard != aboard || s->crewAlive != aboard) {
            *why = "a shelter without its crew: " + sim::LastError();
            return false;
        }
    return true;
}

}  // namespace

const std::vector<std::string> &CaseNames() { return NAMES; }

bool SetUp(const std::string &name, std::string *why) {
    if (!StartWorld(why)) return false;
    shelters.clear();
    worstPage = false;
    current = NONE;
    int aboard = name == "post-step-seat" ? 3 : name.compare(0, 5, "scan-") == 0 || name == "world-99" ? 2 : 4;
    int count = name == "world-99" ? 99 : 1;
    for (int i = 0; i < count; ++i) {
        ShuttlePB *s = Shelter("KOBA" + std::to_string(i + 1), aboard, 0.002 * i);
        if (!s) {
            *why = "no shelter: " + sim::LastError();
            return false;
        }
        shelters.push_back(s);
    }
    if (!Deploy(aboard, why)) return false;
    shelter = shelters[0];
    airlock = AirlockOf(shelter->crewManager);
    if (!airlock || airlock->doorState != 1) {
        *why = "the shelter's airlock is not open";
        return false;
    }
    if (shelter->crewManager.actionTable != &actionBlock || actionBlock.usedCount < 1) {
        *why = "the shelter declared no area in the crew add-on's block";
        return false;
    }

    if (name == "harness") {
        current = HARNESS;
    } else if (name == "post-step-full" || name == "post-step-seat") {
        current = POST_STEP;
    } else if (name.compare(0, 5, "scan-") == 0) {
        current = SCAN;
        int n = atoi(name.c_str() + name.rfind('-') + 1);
        bool ok = name.compare(0, 11, "scan-plain-") == 0 ? AddVessels(n, "V", "Plain", why)
                  : AddVessels(1000, "V", "Plain", why) &&
                        (name.compare(0, 14, "scan-standing-") == 0 ? AddVessels(n, "ZEmo_S", CREW_CLASS, why)
                                                                     : AddVessels(n, "ZEmo_W", CREW_CLASS, why));
        if (!ok) return false;
    } else if (name == "world-99") {
        current = WORLD_STEP;
        if (!AddVessels(9900, "V", "Plain", why) || !AddVessels(50, "ZEmo_S", CREW_CLASS, why) ||
            !AddVessels(50, "ZEmo_W", CREW_CLASS, why))
            return false;
    } else if (name == "hud-status" || name == "hud-worst") {
        current = HUD;
        worstPage = name == "hud-worst";
        sim::Step(1);
        if (!sim::StartHudFrame(&hps)) {
            *why = "the world has no HUD canvas";
            return false;
        }
    } else if (name == "save") {
        current = SAVE;
    } else if (name == "load") {
        current = LOAD;
        block = sim::SaveVesselLines(shelter->GetHandle());
    } else {
        *why = "unknown case " + name;
        return false;
    }
    blockRecordsUsed = actionBlock.usedCount;
    Reset();
    return true;
}

void Reset() {
    for (ShuttlePB *s : shelters) s->o2Level = O2_START;
    // A shelter made and deleted takes a record of the block into use and
    // lets it go; the count of records the add-on has handed out only grows,
    // and every look for a vessel's area goes through that many.
    actionBlock.usedCount = blockRecordsUsed;
    switch (current) {
    case POST_STEP:
        // A step without a scan: the scan timer never reaches its interval.
        airlock->scanTimer = -1e12;
        simTime = sim::SimTime();
        break;
    case SCAN: {
        airlock->scanTimer = 1.0;  // due now
        // The vessel list changes before every scan, as when a walker is
        // created or taken in: the last vessel is replaced by a new one.
        unsigned long n = oapiGetVesselCount();
        OBJHANDLE last = oapiGetVesselByIndex((int)n - 1);
        char name[64] = {0};
        oapiGetObjectName(last, name, (int)sizeof name - 1);
        VESSEL *v = oapiGetVesselInterface(last);
        std::string cls = v && v->GetClassName() ? v->GetClassName() : "Plain";
        std::string prefix = std::string(name).substr(0, strcspn(name, "0123456789"));
        sim::DeleteVessel(last);
        std::string ignored;
        AddVessels(1, prefix, cls.c_str(), &ignored);
        break;
    }
    case HUD:
        hudDc = sim::StartHudFrame(&hps);
        shelter->messageTimer = 0;
        shelter->reentryTemp = 0;
        if (worstPage) {
            shelter->reentryTemp = 523.46;
            snprintf(shelter->MessageLine(), sizeof shelter->message, "%s \"%s\" aged %i entered into KOBA",
                     "Capt", "Ann Lee", 42);
        }
        break;
    default:
        break;
    }
}

void RunOnce() {
    switch (current) {
    case POST_STEP:
        shelter->clbkPostStep(simTime, 0.05, 60000.0);
        break;
    case SCAN:
        airlock->ScanForIncomingCrew();
        break;
    case WORLD_STEP:
        sim::Step(1);
        break;
    case HUD:
        shelter->clbkDrawHUD(1, &hps, hudDc);
        break;
    case SAVE:
        sim::SaveVesselLines(shelter->GetHandle());
        break;
    case LOAD: {
        sim::CreateOptions o;
        o.lines = block;
        OBJHANDLE h = sim::CreateVessel("Load" + std::to_string(++serial), SHELTER_CLASS, o);
        if (h) sim::DeleteVessel(h);
        break;
    }
    case HARNESS:
    case NONE:
        break;
    }
}

}  // namespace bench
