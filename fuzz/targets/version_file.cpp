// The crew add-on's version file, any bytes. The version is read from its
// first line; whatever it holds, the module must come out with one number
// that later calls repeat, and the areas of a shelter must follow it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "crew/FunctionTable.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string content((const char *)data, size);
    // The add-on's own version file, replaced whole by the input's bytes: its
    // folders are the root's, not made and removed again for every input.
    fuzz::StartWorld(fuzz::VERSION_CURRENT);
    FUZZ_CHECK(fuzz::WriteFile("Meshes/ZEmo/ver.dtf", content));
    crewAddonVersion = 0.0f;  // the cache of the last input

    float v = ReadCrewAddonVersion();
    FUZZ_CHECK(ReadCrewAddonVersion() == v || (std::isnan(v) && std::isnan(ReadCrewAddonVersion())));

    // The number is that of the first line's first 13 characters; worked out
    // here with the standard conversion, the line cut where the reader cuts it.
    std::string first = content.substr(0, std::min(content.find('\n') == std::string::npos
                                                       ? content.size()
                                                       : content.find('\n') + 1,
                                                   (size_t)13));
    first = first.substr(0, first.find('\0'));
    double want = strtod(first.c_str(), nullptr);
    if (std::isfinite(want) && std::fabs(want) < 1e30) FUZZ_CHECK(v == (float)want);

    // A shelter made now declares its area only with a version of 2 or more
    // (a version that is no number at all compares as neither).
    ShuttlePB *s = fuzz::CreateShelter("KOBA1");
    FUZZ_CHECK(s != nullptr);
    fuzz::Steps(2);
    fuzz::CheckShelter(s);
    if (v < 2.0f) FUZZ_CHECK(s->crewManager.actionAreaCount == 0);
    if (v >= 2.0f) FUZZ_CHECK(s->crewManager.actionAreaCount == 1 && fuzz::ActionBlockSeen().usedCount == 1);
    return 0;
}
