// A world for the crew add-on's tests: the built Modules/Zemo.dll in a fresh
// root, and "TestLock", a vessel of the test's own that publishes an airlock
// exactly as the crew protocol describes it, with a door and seats the test
// sets. Its box is the shelter's: x -1..1, y -1..3, z 1..2.5, centre
// (0, 1, 1.75).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "addons/tests/AddonTestRoot.h"
#include "addons/crew/CrewAddonControl.h"
#include "host/CrewAddon.h"

namespace zemotest {

// The box, door and seats are plain fields that other vessels can't see until Publish copies them
// into the attachment point. A test that writes box directly must call Publish itself; Set does so
// for door and seats.
class TestLock final : public VESSEL2 {
public:
    TestLock(OBJHANDLE h, int fm) : VESSEL2(h, fm) {}
    void clbkSetClassCaps(FILEHANDLE) override {
        SetSize(3.5);
        SetEmptyMass(1000);
        SetTouchdownPoints(_V(0, -0.326, 2.0), _V(-1.0, -0.326, -1.5), _V(1.0, -0.326, -1.5));
        SetDockParams(_V(0, 0.625, 1.42), _V(0, 0, 1), _V(0, 1, 0));
        // The zero vectors are placeholders that Publish overwrites at once. The point must exist
        // first, because Publish passes its handle on.
        point = CreateAttachment(false, _V(0, 0, 0), _V(0, 0, 0), _V(0, 0, 0), ZEMO_AIRLOCK_ID, false);
        Publish();
    }
    void Publish() {
        // The three vectors carry nine numbers, not a position and directions. With the defaults
        // they are (-1, 1, -1), (3, 1, 2.5) and (1, 1000, 4), so y is split between the first two.
        SetAttachmentParams(point, _V(box[0], box[1], box[2]), _V(box[3], box[4], box[5]), _V(door, 1000, seats));
    }
    void Set(double d, double s) {
        door = d;
        seats = s;
        Publish();
    }

    // Order: x min, x max, y min, y max, z min, z max.
    double box[6] = {-1.0, 1.0, -1.0, 3.0, 1.0, 2.5};
    double door = 1, seats = 4;
    ATTACHMENTHANDLE point = nullptr;
};

inline VESSEL *InitLock(OBJHANDLE h, int fm) { return new TestLock(h, fm); }
// The cast must name the type InitLock allocated.
inline void ExitLock(VESSEL *v) { delete static_cast<TestLock *>(v); }

struct Addon {
    HMODULE module = nullptr;
    ZemoSpawnWalkerFunc spawn = nullptr;
    ZemoWalkToFunc walkTo = nullptr;
    ZemoTriggerFunc trigger = nullptr;
    ActionAreaBlock *block = nullptr;
};

// Starts the world and loads the add-on as the shelter does, by its path.
inline bool StartZemoWorld(Addon &a, const std::vector<std::string> &more = {},
                           const std::vector<std::pair<std::string, std::string>> &moreClasses = {}) {
    std::vector<std::string> files = {"Modules/Zemo.dll"};
    files.insert(files.end(), more.begin(), more.end());
    std::vector<std::pair<std::string, std::string>> classes = {{"ZEmo", "Zemo"}};
    classes.insert(classes.end(), moreClasses.begin(), moreClasses.end());
    if (!addontest::StartWorld("zemo", files, classes)) return false;
    sim::RegisterModule("TestLock", InitLock, ExitLock);
    sim::RegisterClass("TestLock", "TestLock");
    sim::RegisterPlainClass("Plain", 1000, 1);
    a.module = LoadLibraryA(ZEMO_MODULE_PATH);
    if (!a.module) return false;
    a.spawn = reinterpret_cast<ZemoSpawnWalkerFunc>(GetProcAddress(a.module, ZEMO_SPAWN_WALKER_EXPORT));
    a.walkTo = reinterpret_cast<ZemoWalkToFunc>(GetProcAddress(a.module, ZEMO_WALK_TO_EXPORT));
    a.trigger = reinterpret_cast<ZemoTriggerFunc>(GetProcAddress(a.module, ZEMO_TRIGGER_EXPORT));
    auto get = reinterpret_cast<GetActionStructureFunc>(GetProcAddress(a.module, ZEMO_ACTION_EXPORT));
    // A missing export leaves block null, which the return below reports as failure.
    a.block = get ? get() : nullptr;
    return a.spawn && a.walkTo && a.trigger && a.block;
}

// v's position in ref's frame.
inline VECTOR3 LocalIn(OBJHANDLE ref, OBJHANDLE v) {
    // Both points go through the same transform and are then subtracted, so any constant offset in
    // Global2Local cancels out. ref must be a vessel with an interface.
    VESSEL *r = sim::Interface(ref);
    VECTOR3 g, o, a, b;
    oapiGetGlobalPos(v, &g);
    oapiGetGlobalPos(ref, &o);
    r->Global2Local(g, a);
    r->Global2Local(o, b);
    return _V(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline std::vector<std::string> ChildPointIds(OBJHANDLE v) {
    std::vector<std::string> ids;
    VESSEL *i = sim::Interface(v);
    for (unsigned long k = 0; k < i->AttachmentCount(true); ++k) {
        const char *id = i->GetAttachmentId(i->GetAttachmentHandle(true, k));
        // A null id still takes a slot, so index k in the result is point k.
        ids.push_back(id ? id : "(null)");
    }
    return ids;
}

// pos of v's last child-side point.
inline VECTOR3 LastChildPos(OBJHANDLE v) {
    VESSEL *i = sim::Interface(v);
    VECTOR3 pos = {0, 0, 0}, dir, rot;
    unsigned long n = i->AttachmentCount(true);
    // With no points, n - 1 would wrap round to a huge index, so pos stays (0, 0, 0).
    if (n) i->GetAttachmentParams(i->GetAttachmentHandle(true, n - 1), pos, dir, rot);
    return pos;
}

// Rounding matters: 0.3 / 0.1 is just under 3 in doubles, and a bare cast would run 2 steps.
inline void RunSeconds(double s) { sim::Step((int)std::lround(s / sim::Options().dt)); }

// Returns the first match only. The space is part of the comparison, so key "CREW" finds "CREW
// Bob-35-70-80" and gives "Bob-35-70-80", but skips "CREWS 1".
inline std::string LineValue(OBJHANDLE v, const std::string &key) {
    for (const std::string &l : sim::SaveVesselLines(v))
        if (l.compare(0, key.size() + 1, key + " ") == 0) return l.substr(key.size() + 1);
    return "(none)";
}

}  // namespace zemotest
