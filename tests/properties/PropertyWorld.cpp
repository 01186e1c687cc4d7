/*
 * Starts a test world from a copy of the built root and answers where its people are. StartWorld
 * comes first: it also finds the two add-on functions that SpawnWalker and WalkTo call. TakeCensus
 * gathers rosters, walkers, carriers and the transfer file into one map from person to places, and
 * EveryoneOnce compares that map with the expected population. To decide whose person a carrier
 * holds, the census leans on CarrierCanBeTakenIn, which in turn uses ReadAirlock. The readers keep
 * nothing between calls.
 */
#include "tests/properties/PropertyWorld.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "addons/crew/CrewAddonControl.h"
#include "crew/CarrierTable.h"
#include "host/CrewAddon.h"


namespace prop {

namespace {

// Both pointers are null until StartWorld has loaded the add-on, and the wrappers below call them
// unchecked, so a test must stop when StartWorld returns false.
ZemoSpawnWalkerFunc spawnFn = nullptr;
ZemoWalkToFunc walkFn = nullptr;

bool IsClass(OBJHANDLE h, const char *cls) {
    VESSEL *v = sim::Interface(h);
    return v && v->GetClassName() && strcmp(v->GetClassName(), cls) == 0;
}

// "ZEmo_Capt-Ann_Lee" or "Capt-Ann Lee" -> "Ann Lee".
std::string Person(std::string s) {
    if (s.compare(0, 5, "ZEmo_") == 0 || s.compare(0, 5, "ZEmo ") == 0) s = s.substr(5);
    for (char &c : s)
        if (c == '_') c = ' ';
    // Only the first dash separates the code from the name: "Capt-Ann-Lee" gives "Ann-Lee", and
    // the empty code in "-Pc" gives "Pc".
    size_t dash = s.find('-');
    return dash == std::string::npos ? s : s.substr(dash + 1);
}

}  // namespace

bool StartWorld(std::string *why, double dt) {
    namespace fs = std::filesystem;
    const char *built = getenv("KOBA_ROOT");
    // An empty KOBA_ROOT counts as unset.
    if (!built || !built[0]) built = KOBA_ROOT_PATH;
    if ( !fs::exists(fs::path(built) / "Modules" / "Zemo.dll") ||
        !fs::exists(fs::path(built) / "Modules" / "RescueShip.dll")) {
        *why = "the runnable root with the add-ons is not built (KOBA_ROOT)";
        return false;
    }
    testworld::WorldSetup s;
    s.dt = dt;
    s.loadPlugins = false;
    // StartShelterWorld copies this tree into the new root and then removes the two ZEmotmp files
    // from the copy, so a record left in the built root cannot turn up in the census.
    s.builtRoot = built;
    s.quiet = true;
    s.shelterClass = SHELTER_CLASS;
    s.shelterModule = "TarnKobaProp";
    if (!testworld::StartShelterWorld(s, why)) return false;
    HMODULE m = LoadLibraryA(ZEMO_MODULE_PATH);
    spawnFn = m ? reinterpret_cast<ZemoSpawnWalkerFunc>(GetProcAddress(m, ZEMO_SPAWN_WALKER_EXPORT)) : nullptr;
    walkFn = m ? reinterpret_cast<ZemoWalkToFunc>(GetProcAddress(m, ZEMO_WALK_TO_EXPORT)) : nullptr;
    // A failed load leaves both pointers null, so this one test covers a missing module as well as
    // a missing export.
    if (!spawnFn || !walkFn) {
        *why = "the crew add-on's exports are missing";
        return false;
    }
    return true;
}

ShuttlePB *MakeShelter(const std::string &name, double lng, const std::vector<std::string> &lines) {
    sim::CreateOptions o;
    o.landed = true;
    o.lng = lng;
    o.lines = lines;
    // The inflation line goes in behind the caller's lines; o.lines is a copy, so the caller's
    // list stays as it was.
    o.lines.push_back(testworld::INFLATED_LINE);
    OBJHANDLE h = sim::CreateVessel(name, SHELTER_CLASS, o);
    return h ? sim::As<ShuttlePB>(h) : nullptr;
}

OBJHANDLE SpawnWalker(const std::string &name, int age, int pulse, int weight, OBJHANDLE target) {
    return spawnFn(name.c_str(), age, pulse, weight, target);
}

int WalkTo(OBJHANDLE walker, OBJHANDLE target) { return walkFn(walker, target); }

std::vector<OBJHANDLE> Walkers() {
    std::vector<OBJHANDLE> out;
    for (OBJHANDLE h : sim::Vessels())
        if (IsClass(h, ZEMO_CLASS_NAME) && strncmp(sim::Interface(h)->GetName(), "ZEmoT", 5) != 0) out.push_back(h);
    return out;
}

Census TakeCensus() {
    Census c;
    // The one transfer file names the person of the first carrier that is
    // read through it; one that holds a person of the carrier table is a
    // copy of that carrier's.
    std::string filePerson;
    {
        std::ifstream f("Config/ZEmotmpT.cfg", std::ios::binary);
        TransferRecord rec;
        // The read must fill a whole record, so a missing or short file leaves filePerson empty.
        if (f && f.read((char *)&rec, sizeof rec) && !IsTableRecord(rec))
            filePerson = Person(std::string(rec.crewName, strnlen(rec.crewName, 40)));
    }
    for (OBJHANDLE h : sim::Vessels()) {
        VESSEL *v = sim::Interface(h);
        std::string name = v->GetName();
        if (IsClass(h, SHELTER_CLASS)) {
            const CrewManager &m = sim::As<ShuttlePB>(h)->crewManager;
            // Two members with the same name give two entries, which EveryoneOnce reports as a
            // duplicate.
            for (int i = 0; i < m.crewCount; i++) c[m.members[i].name].push_back(name);
        } else if (IsClass(h, "RescueShip")) {
            for (const std::string &l : sim::SaveVesselLines(h)) {
                if (l.compare(0, 5, "CREW ") != 0) continue;
                // name-age-pulse-weight; the name may hold a '-' itself.
                std::string rest = l.substr(5);
                // Cutting from the right keeps dashes inside the name: "Capt-Pe-40-70-80" loses
                // "-80", "-70" and "-40", and Person turns "Capt-Pe" into "Pe".
                for (int k = 0; k < 3; k++) rest = rest.substr(0, rest.rfind('-'));
                c[Person(rest)].push_back(name);
            }
        } else if (IsClass(h, ZEMO_CLASS_NAME)) {
            if (name.compare(0, 5, "ZEmoT") == 0) {
                // A carrier a shelter sent holds the person of its record in
                // the carrier table. Of the others, one without its second
                // point holds nobody (it takes the file's person only when
                // no other carrier is read through the file: the file is
                // counted on its own till then); one no scan will take in
                // holds the person it was made with; one that can be taken
                // in holds the file's person, or without a file the person
                // its receiver will name after it.
                const unsigned long points = v->AttachmentCount(true);
                ATTACHMENTHANDLE last = points >= 2 ? v->GetAttachmentHandle(true, points - 1) : nullptr;
                const char *lastId = last ? v->GetAttachmentId(last) : nullptr;
                if (points >= 1) {
                    if (const CarrierRecord *known = FindCarrier(h, v, name.c_str(),
                                                                 lastId && !strcmp(lastId, ZEMO_WALKER_ID) ? last : nullptr)) {
                        c[Person(std::string(known->person.crewName, strnlen(known->person.crewName, 40)))].push_back(
                            "carrier " + name);
                        // Without this the carrier would go on to the tests below and could be
                        // counted a second time, with the file's person.
                        continue;
                    }
                }
                if (points < 2) continue;
                if (!CarrierCanBeTakenIn(h)) {
                    // The whole vessel name is the person here, matching the "ZEmoTGone1" that
                    // RandomRun::Leftover puts in the population.
                    c[name].push_back("carrier nobody takes in");
                } else if (!filePerson.empty()) {
                    c[filePerson].push_back("carrier " + name);
                    // The first such carrier in vessel order gets the file's person; clearing it
                    // keeps a later carrier, and the check after the loop, from counting that
                    // person again.
                    filePerson.clear();
                } else {
                    // "ZEmoTKOBA2" counts as the person "KOBA2", the name Leftover adds for a
                    // carrier it makes without a file.
                    c[name.substr(5)].push_back("carrier without a file " + name);
                }
            } else {
                c[Person(name)].push_back("walker");
            }
        }
    }
    if (!filePerson.empty()) c[filePerson].push_back("transfer file without a carrier");
    return c;
}

std::string Places(const Census &c) {
    std::string s;
    for (const auto &p : c) {
        s += "  " + p.first + ":";
        for (const std::string &where : p.second) s += " [" + where + "]";
        s += "\n";
    }
    return s;
}

std::string EveryoneOnce(const std::set<std::string> &population) {
    Census c = TakeCensus();
    std::string wrong, lost, unknown;
    for (const auto &p : c) {
        // An entry is made together with its first place, so this catches duplicates; a person
        // found nowhere has no entry and shows up in the second loop.
        if (p.second.size() != 1) wrong += p.first + " is in " + std::to_string(p.second.size()) + " places; ";
        if (!population.count(p.first)) unknown += " " + p.first;
    }
    for (const std::string &n : population)
        if (!c.count(n)) lost += " " + n;
    if (!lost.empty() || !unknown.empty()) wrong += "persons lost:" + lost + "; unknown:" + unknown;
    return wrong.empty() ? wrong : wrong + "\n" + Places(c);
}

bool CarrierCanBeTakenIn(OBJHANDLE h) {
    VESSEL *v = sim::Interface(h);
    std::string name = v ? v->GetName() : "";
    // IsClass must stay first: it is false when v is null, which keeps v from being used below it.
    if (!IsClass(h, ZEMO_CLASS_NAME) || name.compare(0, 5, "ZEmoT") != 0 || v->AttachmentCount(true) < 2) return false;
    OBJHANDLE to = sim::FindVessel(name.substr(5));
    Airlock a;
    // Only the presence of an airlock counts, not its values: a carrier addressed to a full
    // shelter or a closed door still counts as waiting.
    return to && ReadAirlock(to, &a);
}

// The first parent-side point with the airlock's id decides; on false, out is left untouched.
bool ReadAirlock(OBJHANDLE h, Airlock *out) {
    VESSEL *v = h ? sim::Interface(h) : nullptr;
    if (!v) return false;
    for (unsigned long i = 0; i < v->AttachmentCount(false); i++) {
        ATTACHMENTHANDLE a = v->GetAttachmentHandle(false, i);
        const char *id = a ? v->GetAttachmentId(a) : nullptr;
        if (!id || strcmp(id, ZEMO_AIRLOCK_ID) != 0) continue;
        VECTOR3 pos, dir, rot;
        v->GetAttachmentParams(a, pos, dir, rot);
        // The rotation vector carries state here, not a direction: (1, 0, 2) reads as an open door
        // with 2 free seats.
        out->doorOpen = rot.x != 0;
        out->freeSeats = (int)rot.z;
        return true;
    }
    return false;
}

bool CarrierWaiting() {
    for (OBJHANDLE h : sim::Vessels())
        if (CarrierCanBeTakenIn(h)) return true;
    return false;
}

std::vector<std::string> ModuleLines(OBJHANDLE v) {
    std::vector<std::string> out;
    // The order of the save is kept, because RoundTripTest compares two such lists element by
    // element.
    for (const std::string &l : sim::SaveVesselLines(v))
        if (l.compare(0, 8, "ZEMOCREW") == 0 || l.compare(0, 7, "O2_TANK") == 0 || l.compare(0, 7, "SAVEVAR") == 0)
            out.push_back(l);
    return out;
}

}  // namespace prop
