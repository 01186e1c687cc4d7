#include "tests/properties/RandomRun.h"

#include <cstdio>
#include <cstring>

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
