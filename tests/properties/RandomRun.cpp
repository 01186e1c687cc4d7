#include "tests/properties/RandomRun.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace prop {

namespace {

const DWORD KEY_1 = 0x02, KEY_E = 0x12, KEY_5 = 0x06, KEY_M = 0x32;

}  // namespace

std::string RandomRun::NewName() {
    // Letters only: the name is the same in every place it can be.
    std::string n = "P";
    int k = names_++;
    do {
        n += (char)('a' + k % 26);
        k /= 26;
    } while (k);
    population.insert(n);
    return n;
}

bool RandomRun::Start(std::string *why) {
    if (!StartWorld(why)) return false;
    const char *codes[4] = {"Capt", "", "Doc", "Sci"};
    for (int s = 0; s < 2; s++) {
        std::vector<std::string> lines;
        for (int k = 0; k < 2; k++) {
            std::string n = NewName();
            lines.push_back("ZEMOCREW " + std::string(codes[(s * 2 + k) % 4]) + "-" + n + "-" +
                            std::to_string(30 + 3 * k) + "-70-" + std::to_string(60 + 7 * (s * 2 + k)));
        }
        ShuttlePB *v = MakeShelter(s == 0 ? "KOBA1" : "KOBA2", 0.001 * s, lines);
        if (!v) {
            *why = "no shelter: " + sim::LastError();
            return false;
        }
        shelters.push_back(v->GetHandle());
    }
    sim::CreateOptions o;
    o.landed = true;
    o.lng = 0.003;
    std::string a = NewName(), b = NewName();
    o.lines = {"CREW Capt-" + a + "-40-70-80", "CREW " + b + "-30-70-75"};
    rescue = sim::CreateVessel("Rescue1", "RescueShip", o);
    if (!rescue) {
        *why = "no rescue ship: " + sim::LastError();
        return false;
    }
    sim::DockVessels(shelters[0], shelters[1]);
    return true;
}

void RandomRun::Eva(OBJHANDLE s) {
    int r = Pick(4);
    for (int i = 0; i < r; i++) sim::PressKey(s, KEY_1);
    sim::PressKey(s, KEY_E);
}

void RandomRun::Dialog(OBJHANDLE s) {
    static const char *functions[] = {"Capt", "Sec", "Vip", "Sci", "Doc", "Tech", "Crew", "Pax"};
    sim::PressKey(s, KEY_M);
    sim::Step(1);
    std::string name = NewName();
    std::string answers[3] = {name, std::to_string(20 + Pick(60)), functions[Pick(8)]};
    bool added = true;
    for (const std::string &a : answers) {
        if (!sim::InputBoxOpen() || sim::AnswerInputBox(a) != 1) added = false;
        sim::Step(1);
    }
    // The dialog refuses a full shelter: that person never came to exist.
    const CrewManager &m = sim::As<ShuttlePB>(s)->crewManager;
    bool aboard = false;
    for (int i = 0; i < m.crewCount; i++) aboard = aboard || name == m.members[i].name;
    if (!added || !aboard) population.erase(name);
}

void RandomRun::Redock() {
    for (OBJHANDLE h : {shelters[0], shelters[1], rescue}) sim::UndockVessel(h);
    switch (Pick(4)) {
    case 0: sim::DockVessels(shelters[0], shelters[1]); break;
    case 1: sim::DockVessels(rescue, shelters[0]); break;
    case 2: sim::DockVessels(rescue, shelters[1]); break;
    default: break;  // all apart
    }
}

// A crew vessel named like a carrier, as a sender with a fault would leave
// it: without its second point (it holds nobody), addressed to a vessel that
// does not exist (its person stays in it for good), or on its way to a
// shelter with no file (its person arrives under the shelter's name). The
// last only while no other carrier waits, as a sender that follows the one
// transfer at a time would make it, and only once a name.
std::string RandomRun::Leftover() {
    OBJHANDLE near = shelters[Pick(2)];
    VECTOR3 at = _V(Pick(20) - 10.0, 0, 20.0 + Pick(20));
    int kind = Pick(3);
    std::string to = sim::Interface(shelters[Pick(2)])->GetName();
    std::string name;
    if (kind == 0) {
        name = "ZEmoT" + std::string(sim::Interface(near)->GetName());
    } else if (kind == 1) {
        name = "ZEmoTGone" + std::to_string(++leftovers_);
    } else {
        if (CarrierWaiting() || population.count(to) || sim::FindVessel("ZEmoT" + to)) return "no leftover";
        name = "ZEmoT" + to;
    }
    OBJHANDLE c = sim::CreateVesselNear(name, ZEMO_CLASS_NAME, near, at);
    if (!c) return "no leftover: " + sim::LastError();
    if (kind != 0) {
        sim::Interface(c)->CreateAttachment(true, _V(30 + Pick(40), 70, 50 + Pick(50)), _V(0, 0, 0), _V(0, 0, 0),
                                            ZEMO_WALKER_ID, false);
        population.insert(kind == 1 ? name : to);
    }
    return "leftover carrier " + name + (kind == 0 ? " (own point only)" : "");
}

// Three new walkers for one shelter at once: with two aboard, at least one
// finds it full and waits.
std::string RandomRun::Crowd(OBJHANDLE s) {
    std::string what = "crowd at " + std::string(sim::Interface(s)->GetName()) + ":";
    for (int k = 0; k < 3; k++) {
        std::string name = NewName();
        if (!SpawnWalker(name, 20 + Pick(50), 70, 50 + Pick(60), s)) population.erase(name);
        what += " " + name;
    }
    return what;
}

bool RandomRun::Reload(std::string *why) {
    // The crew lines of the dead are refused by the reader by design: they
    // do not come back.
    for (OBJHANDLE h : shelters) {
        const CrewManager &m = sim::As<ShuttlePB>(h)->crewManager;
        for (int i = 0; i < m.crewCount; i++)
            if (m.members[i].pulse < 1) population.erase(m.members[i].name);
    }
    std::string path = sim::Options().root + "/reload" + std::to_string(++reloads_) + ".scn";
    if (!sim::SaveScenario(path)) {
        *why = "save: " + sim::LastError();
        return false;
    }
    for (OBJHANDLE h : sim::Vessels()) sim::DeleteVessel(h);
    if (!sim::LoadScenario(path)) {
        *why = "load: " + sim::LastError();
        return false;
    }
    shelters = {sim::FindVessel("KOBA1"), sim::FindVessel("KOBA2")};
    rescue = sim::FindVessel("Rescue1");
    if (!shelters[0] || !shelters[1] || !rescue) {
        *why = "a vessel did not come back";
        return false;
    }
    return true;
}

void RandomRun::Settle(double seconds) {
    for (OBJHANDLE h : {shelters[0], shelters[1], rescue}) sim::UndockVessel(h);
    for (OBJHANDLE s : shelters) {
        ShuttlePB *v = sim::As<ShuttlePB>(s);
        if (v->cryoActive == 1) {
            sim::DockVessels(rescue, s);
            sim::UndockVessel(rescue);
        }
        // The first aboard goes out on foot and stays where it stands.
        for (int k = 0; k < 4 && v->destroyed == 0 && v->crewManager.GetCrewCount() > 2; k++) {
            v->selectedSlot = 0;
            sim::PressKey(s, KEY_E);
        }
    }
    // Steps of 1 s: a walker goes 1.4 m a step and stops on its goal, so it
    // still ends each walk in the middle of the box.
    sim::SetTimeAcceleration(20);
    sim::Step((int)(seconds / (20 * sim::Options().dt)));
    sim::SetTimeAcceleration(1);
}

void RandomRun::Run(int n, const std::function<void(const std::string &)> &check) {
    for (int i = 0; i < n; i++) {
        OBJHANDLE s = shelters[Pick(2)];
        std::string what;
        int op = Pick(100);
        if (op < 18) {
            Eva(s);
            what = "EVA from " + std::string(sim::Interface(s)->GetName());
        } else if (op < 32) {
            std::vector<OBJHANDLE> w = Walkers();
            if (w.empty()) continue;
            OBJHANDLE to = Pick(3) == 2 ? rescue : shelters[Pick(2)];
            WalkTo(w[Pick((int)w.size())], to);
            what = "walker to " + std::string(sim::Interface(to)->GetName());
        } else if (op < 40) {
            OBJHANDLE to = Pick(3) == 2 ? rescue : s;
            std::string name = NewName();
            if (!SpawnWalker(name, 20 + Pick(50), 70, 50 + Pick(60), to)) population.erase(name);
            what = "new walker " + name + " to " + sim::Interface(to)->GetName();
        } else if (op < 48) {
            Dialog(s);
            what = "dialog on " + std::string(sim::Interface(s)->GetName());
        } else if (op < 56) {
            sim::PressKey(rescue, KEY_E);
            what = "rescue ship sends";
        } else if (op < 64) {
            Redock();
            what = "docking changed";
        } else if (op < 68) {
            sim::PressKey(s, KEY_5);
            what = "sleep on " + std::string(sim::Interface(s)->GetName());
        } else if (liveness_ && op >= 90) {
            if (op < 94) {
                what = Leftover();
            } else if (op < 97) {
                what = Crowd(s);
            } else {
                std::string why;
                if (!Reload(&why)) ADD_FAILURE() << "reload: " << why;
                what = "saved and loaded again";
            }
        } else if (op < 70) {
            // Heat: the shelter burns up with everybody aboard.
            sim::SetAtmosphereOverride(s, 50000.0, 4000.0);
            sim::Step(3);
            sim::ClearAtmosphereOverride(s);
            what = "heat on " + std::string(sim::Interface(s)->GetName());
        } else {
            int steps = 1 + Pick(60);
            sim::Step(steps);
            what = std::to_string(steps) + " steps";
        }
        char at[32];
        snprintf(at, sizeof at, "action %d at %.2f s: ", i, sim::SimTime());
        check(at + what);
    }
}

}  // namespace prop
