#include "tools/Story.h"

#include <cstdio>
#include <cstring>

#include "sim/World.h"

namespace {

// The shelter's fixed HUD texts that tell its page apart.
const char kInflating[] = "KOBA INFLATING PLEASE WAIT";
const char kIngress[] = "INGRESS CREW TO RESCUE";
const char kOxygen[] = "Oxygen tank level:";
const char kDestroyed[] = "DESTROYED !!!!";
const char kHeating[] = "Reentry temperature warning: ";
// The last fixed line of the status page, awake and asleep: the message
// line, when there is one, is drawn after it.
const char kHelp[] = "(help: E=EVA, 1/2=select S=info M=Add crew)";
const char kCryo[] = "CRYOGENIC IN FUNCTION!";
const char kOxygenWarning[] = "WARNING: KOBA OXYGEN RESERVE LOWER THAN 10%";
// What destroys a shelter: a ground contact after a vertical speed below
// this (m/s), or heating where the pressure is above this (Pa).
const double kCrashSpeed = -4.0;
const double kHeatingPressure = 0.01;

bool StartsWith(const std::string &s, const char *prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

// A saved name as people write it: blanks are '_' in a scenario line.
std::string Shown(const std::string &saved) {
    std::string s = saved;
    for (char &c : s)
        if (c == '_') c = ' ';
    return s;
}

// Every text of a story line is the module's or the scenario's (vessel and
// crew names, HUD texts: Windows-1252), written as the transcript writes
// names: N for a name, Quoted for a person or a message.
std::string N(const std::string &name) { return sim::TranscriptName(name); }
std::string Quoted(const std::string &text) { return "\"" + sim::TranscriptName(text) + "\""; }
std::string Person(const std::string &saved) { return Quoted(Shown(saved)); }

std::string Fixed(const char *format, double v) {
    char buf[64];
    snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The crew vessels of the crew add-on: a walker "ZEmo_NAME" goes on foot, a
// carrier "ZEmoTVESSEL" takes a person to the docked VESSEL.
bool IsWalker(const std::string &name) { return name.compare(0, 5, "ZEmo_") == 0; }
bool IsCarrier(const std::string &name) { return name.compare(0, 5, "ZEmoT") == 0; }

// The crew vessel of names that best fits a person, taken out of names so that
// it is told once: a walker whose name holds theirs, else a carrier, else
// any walker. false when there is none.
bool TakeCrewVessel(std::vector<std::string> &names, const std::string &person, std::string &vessel) {
    int best = -1, rank = 0;
    for (size_t i = 0; i < names.size(); i++) {
        const std::string &n = names[i];
        int r = IsWalker(n) && n.find(person) != std::string::npos ? 3 : IsCarrier(n) ? 2 : IsWalker(n) ? 1 : 0;
        if (r > rank) {
            rank = r;
            best = (int)i;
        }
    }
    if (best < 0) return false;
    vessel = names[(size_t)best];
    names.erase(names.begin() + best);
    return true;
}

int Count(const std::vector<CrewRecord> &crew, const std::string &name) {
    int n = 0;
    for (const CrewRecord &c : crew) n += c.name == name;
    return n;
}

}  // namespace

std::string Story::Page(const std::vector<std::string> &hud) {
    for (const std::string &t : hud) {
        if (t.find(kDestroyed) != std::string::npos) return "destroyed";
        if (StartsWith(t, kInflating)) return "inflating";
        if (StartsWith(t, kIngress)) return "ingress";
        if (StartsWith(t, kOxygen)) return "status";
    }
    return "";
}

namespace {

// The message line of a page's texts, "" when none is shown: it is drawn
// after the last fixed line of the status page, the inflation text or the
// wreck's banner.
std::string PageMessage(const std::vector<std::string> &hud) {
    for (size_t i = 0; i < hud.size(); i++) {
        const std::string &t = hud[i];
        const bool last = t == kHelp || t == kCryo || StartsWith(t, kInflating) || t.find(kDestroyed) != std::string::npos;
        if (last && i + 1 < hud.size()) return hud[i + 1];
    }
    return "";
}

}  // namespace

std::string Story::Message(const std::vector<std::string> &hud) {
    const std::string page = Page(hud);
    if (page.empty() || page == "ingress") return "";
    return PageMessage(hud);
}

std::string Story::HeatingWarning(const std::vector<std::string> &hud) {
    for (const std::string &t : hud) {
        if (!StartsWith(t, kHeating)) continue;
        std::string v = t.substr(strlen(kHeating));
        size_t end = v.find_first_not_of("-0123456789.");
        return v.substr(0, end);
    }
    return "";
}

void Story::CrewChanges(const StepView &view, const ShelterView &now, Known &k, std::vector<StoryLine> &out) {
    const std::vector<CrewRecord> &before = k.last.state.crew, &after = now.state.crew;
    // The step's deleted and created vessels, each matched to one person at
    // most: copied for a shelter whose crew changed, not for every shelter.
    std::vector<std::string> deleted, created;
    bool haveDeleted = false, haveCreated = false;
    auto copy = [](std::vector<std::string> &list, bool &have, const std::vector<std::string> &from) -> std::vector<std::string> & {
        if (!have) list = from;
        have = true;
        return list;
    };
    // Who came aboard: a walker that walked in, a carrier from a docked
    // vessel, or neither (the add-crew dialog).
    for (const CrewRecord &c : after) {
        if (Count(after, c.name) <= Count(before, c.name)) continue;
        std::string how = "added", by;
        if (TakeCrewVessel(copy(deleted, haveDeleted, view.deleted), c.name, by)) how = (IsCarrier(by) ? "transferred (" : "walked in (") + N(by) + ")";
        out.push_back({"aboard", N(now.vessel) + " " + Person(c.name) + " " + how});
        for (size_t i = 0; i < k.left.size(); i++)
            if (k.left[i].name == Shown(c.name)) {
                k.left.erase(k.left.begin() + (long)i);
                break;
            }
    }
    // Who left: by carrier to the docked vessel, or on foot.
    for (const CrewRecord &c : before) {
        if (Count(before, c.name) <= Count(after, c.name)) continue;
        Departure d{Shown(c.name), ""};
        std::string how, by;
        if (TakeCrewVessel(copy(created, haveCreated, view.created), c.name, by)) {
            d.where = IsCarrier(by) ? "to " + by.substr(5) : "on foot";
            how = " " + N(d.where) + " (" + N(by) + ")";
        }
        k.left.push_back(d);
        out.push_back({"left", N(now.vessel) + " " + Person(c.name) + how});
    }
    // Who died: the pulse saved as 5 or less.
    for (const CrewRecord &c : after) {
        bool wasAlive = false;
        for (const CrewRecord &b : before)
            if (b.name == c.name && b.alive()) wasAlive = true;
        if (!wasAlive || c.alive()) continue;
        std::string cause;
        if (now.state.destroyed && !k.last.state.destroyed)
            cause = " destroyed";
        else if (now.state.o2Level < 0.005)
            cause = " no oxygen";
        out.push_back({"died", N(now.vessel) + " " + Person(c.name) + cause});
    }
}

void Story::StateChanges(const ShelterView &now, Known &k, std::vector<StoryLine> &out) {
    const ShelterState &was = k.last.state, &is = now.state;
    // Told once a fall below 10 %: by the saved oxygen, unless the focus
    // shelter's HUD showed its own warning first.
    if (is.o2Level >= 10) k.oxygenWarned = false;
    if (was.o2Level >= 10 && is.o2Level < 10 && !k.oxygenWarned) {
        out.push_back({"warning", N(now.vessel) + " oxygen " + Fixed("%.2f", is.o2Level) + " %"});
        k.oxygenWarned = true;
    }
    if (!was.cryoActive && is.cryoActive) out.push_back({"sleep", N(now.vessel)});
    if (was.cryoActive && !is.cryoActive && !is.destroyed) out.push_back({"wake", N(now.vessel)});
    if (!was.destroyed && is.destroyed) {
        // Why, as the world saw it: on the ground after a fall faster than a
        // landing takes (the speed at the end of the step before, when the
        // shelter still flew), else by heating in the air, which the shelter
        // looks at first (a shelter on the ground burns too).
        std::string why;
        const bool crashed = now.groundContact && now.verticalSpeed < kCrashSpeed;
        if (crashed || (now.groundContact && !(now.pressure > kHeatingPressure)))
            why = " landing at " + Fixed("%.2f", now.verticalSpeed) + " m/s";
        else if (now.pressure > kHeatingPressure)
            why = " heating at " + Fixed("%.2f", now.altitude / 1000) + " km, " + Fixed("%.1f", now.airspeed) + " m/s, " +
                  Fixed("%.2f", now.pressure) + " Pa";
        out.push_back({"destroyed", N(now.vessel) + why});
    }
}

void Story::HudChanges(const StepView &view, Known &k, std::vector<StoryLine> &out) {
    std::string page = Page(view.hud);
    if (page.empty()) return;
    // The vessel's name as a line writes it, made only for a line.
    auto v = [&view] { return N(view.hudVessel); };
    std::string heat = HeatingWarning(view.hud);
    if (!heat.empty() && !k.heatingShown) out.push_back({"warning", v() + " heating " + heat});
    k.heatingShown = !heat.empty();
    if (page != k.page) out.push_back({"page", v() + " " + page});
    k.page = page;
    // The ingress page draws no message; one set there waits (its time does
    // not run down).
    if (page == "ingress") return;
    std::string message = PageMessage(view.hud);
    if (!message.empty() && message != k.message) {
        // The shelter's own oxygen warning, in the step it is given: the
        // saved oxygen, two decimals, may still read 10.00 then.
        if (message == kOxygenWarning && !k.oxygenWarned) {
            out.push_back({"warning", v() + " oxygen " + Fixed("%.2f", k.last.state.o2Level) + " %"});
            k.oxygenWarned = true;
        }
        out.push_back({"message", v() + " " + Quoted(message)});
    }
    k.message = message;
}

std::vector<StoryLine> Story::Observe(const StepView &view) {
    std::vector<StoryLine> out;
    order_.clear();
    for (const ShelterView &now : view.shelters) {
        if (!now.state.known) continue;
        order_.push_back(now.vessel);
        auto it = known_.find(now.vessel);
        if (it == known_.end()) {
            Known k;
            k.last = now;
            known_[now.vessel] = k;
            if (now.state.destroyed) out.push_back({"destroyed", N(now.vessel) + " as saved"});
            if (now.state.kept > 0)
                out.push_back({"warning", N(now.vessel) + " " + std::to_string(now.state.kept) + " crew not aboard (" +
                                              now.state.keptWhy + "): kept in the scenario"});
            continue;
        }
        CrewChanges(view, now, it->second, out);
        StateChanges(now, it->second, out);
        it->second.last = now;
    }
    if (view.hudShelter) {
        auto it = known_.find(view.hudVessel);
        if (it != known_.end()) HudChanges(view, it->second, out);
    }
    return out;
}

std::vector<StoryLine> Story::Summary() const {
    std::vector<StoryLine> out;
    for (const std::string &name : order_) {
        const Known &k = known_.at(name);
        const ShelterState &s = k.last.state;
        std::string state = s.destroyed ? "destroyed" : s.inflateLevel < 1 ? "inflating" : s.cryoActive ? "asleep" : "awake";
        std::string line = N(name) + " " + state + ", oxygen " + Fixed("%.2f", s.o2Level) + " %; aboard " +
                           std::to_string(s.aboard) + " (" + std::to_string(s.alive) + " alive)";
        for (size_t i = 0; i < s.crew.size(); i++) {
            const CrewRecord &c = s.crew[i];
            line += (i == 0 ? ": " : ", ") + Person(c.name) + (c.alive() ? " alive" : " dead");
        }
        line += "; left " + std::to_string(k.left.size());
        for (size_t i = 0; i < k.left.size(); i++) {
            const Departure &d = k.left[i];
            line += (i == 0 ? ": " : ", ") + Quoted(d.name) + (d.where.empty() ? "" : " " + N(d.where));
        }
        out.push_back({"summary", line});
    }
    return out;
}
