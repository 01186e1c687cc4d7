// A whole scenario block of a shelter, as the host hands it over at creation:
// every line goes to the crew reader, the variable registry and the host's
// own reader in turn. Then the shelter lives a few steps and is saved: after
// any block it must stand in a consistent state, and what it saves must load
// back into the same lines.
#include <cstring>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::StartWorld();
    std::vector<std::string> lines = fuzz::SplitLines(std::string((const char *)data, size), 64);
    ShuttlePB *v = fuzz::CreateShelter("KOBA1", lines);
    if (!v) return 0;  // the host refused the block (its own lines): nothing of ours ran
    fuzz::CheckShelter(v);
    fuzz::Steps(3);
    // The shelter may have destroyed itself; it stays a vessel either way.
    v = sim::As<ShuttlePB>(sim::FindVessel("KOBA1"));
    FUZZ_CHECK(v != nullptr);
    fuzz::CheckShelter(v);

    fuzz::CheckSaveRoundTrip(v);
    return 0;
}
