// Names (and published numbers) of the walkers and carriers that the
// shelter's ingress scan finds. The input is a list of crew vessels, each:
// a byte (bits 0-1: inside the airlock box, outside it, a carrier; bit 2:
// the name gets the "ZEmo_" prefix), the age, pulse and weight as raw
// doubles, then the name up to a line break. The shelter starts with 0 to 3
// members from a first byte. Whatever arrives, every person stays in one
// place: each member who came aboard is one crew vessel fewer in the world.
#include <cstring>

#include "fuzz/FuzzSupport.h"

namespace {

const char *const MEMBERS[3] = {"ZEMOCREW Capt-Ann-35-70-80", "ZEMOCREW -Bo-20-60-60", "ZEMOCREW Doc-Cy-50-65-90"};

int CrewVessels() {
    int n = 0;
    for (OBJHANDLE h : sim::Vessels())
        if (strncmp(sim::Interface(h)->GetClassName(), ZEMO_CLASS_NAME, 4) == 0) n++;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::StartWorld();
    std::vector<std::string> block;
    int preload = in.Byte() % 4;
    for (int i = 0; i < preload; i++) block.push_back(MEMBERS[i]);
    block.push_back(fuzz::INFLATED);
    ShuttlePB *v = fuzz::CreateShelter("KOBA1", block);
    FUZZ_CHECK(v != nullptr);
    FUZZ_CHECK(v->crewManager.crewCount == preload);
    OBJHANDLE self = v->GetHandle();

    for (int n = 0; n < 6 && !in.Done(); n++) {
        uint8_t kind = in.Byte();
        VECTOR3 apw;
        apw.x = in.RawDouble();
        apw.y = in.RawDouble();
        apw.z = in.RawDouble();
        std::string name = in.Line();
        name = name.substr(0, name.find('\0'));
        if (kind & 4) name = "ZEmo_" + name;
        VECTOR3 at = _V(0, 1, 1.75);  // inside the box x -1..1, y -1..3, z 1..2.5
        if ((kind & 3) == 1) at = _V(0, 0, 20);
        if ((kind & 3) >= 2) {
            // A carrier with a whole record in the transfer file.
            name = "ZEmoT" + name;
            TransferRecord rec;
            memset(&rec, 0, sizeof rec);
            snprintf(rec.crewName, sizeof rec.crewName, "ZEmo_%.34s", name.c_str() + 5);
            rec.age = 30;
            rec.pulse = 70;
            rec.weight = 75;
            FUZZ_CHECK(fuzz::WriteFile("Config/ZEmotmpT.cfg", std::string((const char *)&rec, sizeof rec)));
            at = _V(0, 0, 30);
        }
        fuzz::CreateCrewVessel(name, self, at, apw);  // an empty name is refused by the host
    }

    int vesselsBefore = CrewVessels();
    fuzz::Steps(40);  // two seconds: every arrival has been scanned
    fuzz::CheckShelter(v);
    const CrewManager &c = v->crewManager;
    // Persons are neither lost nor doubled.
    FUZZ_CHECK(vesselsBefore - CrewVessels() == c.crewCount - preload);
    FUZZ_CHECK(c.crewCount <= 4);
    fuzz::Trace("aboard %d (%d before), crew vessels %d -> %d, last arrived \"%s\"", c.crewCount, preload,
                vesselsBefore, CrewVessels(), c.lastArrivedName);
    fuzz::CheckSaveRoundTrip(v);
    return 0;
}
