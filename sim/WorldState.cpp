// The one world, the registrations that outlive a reset, and the handle
// values of a vessel's parts.
#include "sim/WorldState.h"

namespace sim {

uint32_t NextObjectId() {
    static uint32_t next = 0x01000000;
    return ++next;
}

WorldState *g_world = nullptr;

WorldState &NewWorld() {
    if (!g_world) g_world = new WorldState();
    return *g_world;
}

std::vector<ClassInfo> &RegisteredClasses() {
    static std::vector<ClassInfo> classes;
    return classes;
}

std::vector<std::unique_ptr<ModuleEntry>> &Modules() {
    static std::vector<std::unique_ptr<ModuleEntry>> modules;
    return modules;
}

}  // namespace sim
