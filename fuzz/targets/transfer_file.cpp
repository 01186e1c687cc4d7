// The transfer record file as an arriving carrier leaves it for the shelter
// it is addressed to: any bytes, of any length. The first input byte chooses
// whether the file is there at all and how many carriers stand around; the
// rest is the file.
#include <cstring>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    uint8_t mode = in.Byte();
    std::string file = in.Rest();

    fuzz::StartWorld();
    ShuttlePB *v = fuzz::CreateShelter("KOBA1", {fuzz::INFLATED});
    FUZZ_CHECK(v != nullptr);
    FUZZ_CHECK(v->crewManager.doorState == 1);
    if (!(mode & 1)) FUZZ_CHECK(fuzz::WriteFile("Config/ZEmotmpT.cfg", file));
    // Bit 1: a carrier addressed to another vessel comes first in the list;
    // the scan passes it by.
    bool other = (mode & 2) != 0;
    if (other) FUZZ_CHECK(fuzz::CreateCrewVessel("ZEmoTOther", v->GetHandle(), _V(0, 0, 40), _V(0, 0, 0)));
    FUZZ_CHECK(fuzz::CreateCrewVessel("ZEmoTKOBA1", v->GetHandle(), _V(0, 0, 30), _V(30, 70, 80)));

    // More than a second: at least one scan, whatever the timer's start.
    fuzz::Steps(30);
    fuzz::CheckShelter(v);
    const CrewManager &c = v->crewManager;
    // The carrier is taken in once, whatever the file holds, and the file is
    // consumed; the other vessel's carrier is left alone.
    FUZZ_CHECK(c.crewCount == 1);
    FUZZ_CHECK(!fuzz::FileExists("Config/ZEmotmpT.cfg"));
    FUZZ_CHECK(sim::FindVessel("ZEmoTKOBA1") == 0);
    FUZZ_CHECK((sim::FindVessel("ZEmoTOther") != 0) == other);
    bool whole = !(mode & 1) && file.size() >= sizeof(TransferRecord);
    if (whole) {
        TransferRecord rec;
        memcpy(&rec, file.data(), sizeof(rec));
        // The weight lands in the roster within the reader's limits.
        int w = rec.weight < 5 ? 5 : rec.weight > 300 ? 300 : rec.weight;
        FUZZ_CHECK(c.members[0].weight == w);
    } else {
        // Nothing readable: the person comes under the carrier's name, with
        // the body of its point.
        FUZZ_CHECK(strcmp(c.members[0].name, "KOBA1") == 0);
        FUZZ_CHECK(c.members[0].weight == 80);
    }
    fuzz::CheckSaveRoundTrip(v);
    return 0;
}
