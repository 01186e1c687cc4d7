// A whole scenario file, read by the host's scenario reader, with the
// shelter's class among the vessels ("NAME:KOBA_Fuzz"). Whatever the file,
// the reader either refuses it with its one-line error or creates the
// vessels; every shelter then stands consistent, and the scenario the host
// saves after a few steps is one it reads again.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::StartWorld();
    FUZZ_CHECK(fuzz::WriteFile("in.scn", std::string((const char *)data, size)));
    const std::string in = fuzz::Root() + "/in.scn";
    bool valid = sim::CheckScenario(in);
    bool loaded = sim::LoadScenario(in);
    // Checking and loading agree.
    FUZZ_CHECK(valid == loaded);
    if (!loaded) {
        FUZZ_CHECK(!sim::LastError().empty() && sim::LastError().find('\n') == std::string::npos);
        return 0;
    }
    auto shelters = [] {
        std::vector<ShuttlePB *> out;
        for (OBJHANDLE h : sim::Vessels())
            if (std::string(sim::Interface(h)->GetClassName()) == fuzz::SHELTER_CLASS)
                out.push_back(sim::As<ShuttlePB>(h));
        return out;
    };
    for (ShuttlePB *v : shelters()) fuzz::CheckShelter(v);
    fuzz::Steps(3);
    for (ShuttlePB *v : shelters()) fuzz::CheckShelter(v);
    const std::string out = fuzz::Root() + "/out.scn";
    FUZZ_CHECK(sim::SaveScenario(out));
    if (!sim::CheckScenario(out)) {
        fprintf(stderr, "%s\n", sim::LastError().c_str());
        fuzz::Fail(__FILE__, __LINE__, "the saved scenario is not readable again");
    }
    return 0;
}
