// A vessel's life cycle: callbacks into it, its creation and its deletion.
#include "sim/WorldState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {
// A plain vessel's object: the host's own VESSEL2, with the default callbacks.
class PlainVessel final : public VESSEL2 {
public:
    using VESSEL2::VESSEL2;
};
}  // namespace

// Pushes the handle, not the pointer, and pushes 0 for a null record, so the destructor always has
// one entry to pop. Scopes must close in reverse order of opening, which stack objects do by
// themselves.
CallbackScope::CallbackScope(HostVesselData *v) {
    WorldState &w = W();
    ++w.callbackDepth;
    w.currentVessel.push_back(v ? v->handle : 0);
}

// Only the outermost scope flushes. A vessel deleted three callbacks deep therefore stays
// allocated until the last of them has returned, and no module returns into an object already
// destroyed.
CallbackScope::~CallbackScope() {
    WorldState &w = W();
    w.currentVessel.pop_back();
    if (--w.callbackDepth == 0) FlushPendingDeletes();
}

// Frees the queued records from the front, testing the queue again on each pass because an exit
// function may delete further vessels and lengthen it.
void FlushPendingDeletes() {
    WorldState &w = W();
    while (!w.pendingFree.empty()) {
        HostVesselData *v = w.pendingFree.front();
        w.pendingFree.erase(w.pendingFree.begin());
        ++w.callbackDepth;  // an ovcExit that deletes others defers them to this loop
        w.currentVessel.push_back(v->handle);
        // A module's object is its module's to delete (ovcExit); a plain
        // vessel's is the host's own VESSEL2.
        if (v->iface) {
            if (v->exitFn)
                v->exitFn(v->iface);
            else if (v->passive)
                delete static_cast<PlainVessel *>(v->iface2);
            v->iface = nullptr;
            v->iface2 = nullptr;
        }
        w.currentVessel.pop_back();
        --w.callbackDepth;
        // A serial's slot is its distance from firstSerial: with firstSerial 10, serial 12 sits in
        // slot 2. The bound check skips a serial the table does not cover.
        if (v->serial - w.firstSerial < w.bySerial.size()) w.bySerial[v->serial - w.firstSerial] = nullptr;
        delete v;
    }
}

HostVesselData *RecordByName(const std::string &name) {
    const WorldState &w = W();
    auto it = w.byName.find(name);
    return it == w.byName.end() ? nullptr : it->second.front();
}

namespace {

// Both lists are appended to, so each stays in creation order and the front of a name's list is
// its oldest living vessel.
void ListVessel(WorldState &w, HostVesselData *v) {
    w.vessels.push_back(v);
    w.byName[v->name].push_back(v);
}

// The vessel must be listed under its present name: the results of the finds are used unchecked,
// so calling this twice, or after changing the name, is undefined behaviour.
void UnlistVessel(WorldState &w, HostVesselData *v) {
    w.vessels.erase(std::find(w.vessels.begin(), w.vessels.end(), v));
    auto it = w.byName.find(v->name);
    std::vector<HostVesselData *> &same = it->second;
    same.erase(std::find(same.begin(), same.end(), v));
    // An emptied name must go, because RecordByName calls front() on whatever list it finds.
    if (same.empty()) w.byName.erase(it);
}

}  // namespace

bool DeleteVesselRecord(HostVesselData *v, uint32_t alternativeFocus) {
    WorldState &w = W();
    if (!v || !v->alive) return false;
    // Cleared before any callback runs, so a module that deletes the same vessel again gets false
    // and the record is queued only once.
    v->alive = false;
    UnlistVessel(w, v);
    VesselLine(false, v->name);
    // Free the ports of its mates, who see the undocking.
    for (size_t i = 0; i < v->docks.size(); ++i) {
        sim::DockRecord &d = v->docks[i];
        if (!d.mate) continue;
        HostVesselData *m = RecordOf(U32ToHandle(d.mate));
        d.mate = 0;
        if (m && d.matePort >= 0 && (size_t)d.matePort < m->docks.size()) {
            m->docks[d.matePort].mate = 0;
            if (m->followOf == v->handle) m->followOf = 0;
            if (m->iface2) {
                // This scope may be the outermost one and flush when it closes. That is why v is
                // queued only after the loop: queued earlier, it would be freed while its docks
                // are still being walked.
                CallbackScope scope(m);
                m->iface2->clbkDockEvent(d.matePort, nullptr);
            }
        }
    }
    // The flag spares the walk over all vessels when nothing follows another.
    if (w.anyFollower)
        for (HostVesselData *o : w.vessels)
            if (o->followOf == v->handle) o->followOf = 0;
    if (w.inputBox.open && w.inputBox.vessel == v->handle) w.inputBox.open = false;
    if (w.focus == v->handle) {
        // The focus goes to the alternative given, else to the first vessel.
        w.focus = 0;
        HostVesselData *alt = RecordOf(U32ToHandle(alternativeFocus));
        if (!alt && !w.vessels.empty()) alt = w.vessels.front();
        if (alt) {
            w.focus = alt->handle;
            Transcript("focus", TranscriptName(alt->name));
        }
    }
    w.pendingFree.push_back(v);
    // With no callback running the record is freed at once and v is dangling afterwards. Otherwise
    // the closing of the outermost CallbackScope frees it.
    if (w.callbackDepth == 0) FlushPendingDeletes();
    return true;
}

// Builds the vessel in stages: record, module object, class caps, caller's status, scenario lines,
// post-creation. Each later stage overrides the state left by the earlier ones. Returns null if
// the vessel does not survive to the end.
HostVesselData *CreateVesselRecord(const std::string &name, const std::string &className,
                                   const VESSELSTATUS2 *status, const std::vector<std::string> *lines,
                                   bool postCreate, bool asPlainIfUnknown) {
    WorldState &w = W();
    if (name.empty()) {
        w.lastError = "cannot create a vessel without a name";
        return nullptr;
    }
    // Names need not be unique (the shelter's two covers share one); a lookup
    // by name finds the first in creation order.
    ClassInfo info;
    std::string err;
    if (!ResolveClass(className, &info, &err)) {
        if (!asPlainIfUnknown) {
            w.lastError = err;
            return nullptr;
        }
        info = ClassInfo();
        info.name = className;
        info.plain = true;
        info.mass = 1000;
        info.size = 1;
    }
    HostVesselData *v = new HostVesselData();
    v->serial = w.nextSerial++;
    v->handle = 0x10000 + v->serial;
    v->name = name;
    v->className = className;
    v->flightModel = w.options.flightModel;
    v->world = &w;
    SerialSlot(w, v->serial) = v;
    // Listed before the module's init runs, so code called from there can already find the vessel
    // by name.
    ListVessel(w, v);
    PlaceLanded(v, 0, 0, 0);

    // A module may delete the vessel from any of its callbacks: it is looked
    // up again after each.
    const uint32_t handle = v->handle;
    OBJHANDLE h = HandleOf(v);
    if (info.plain) {
        VESSEL2 *p = new PlainVessel(h, w.options.flightModel);
        v->iface = p;
        v->iface2 = p;
        v->exitFn = nullptr;
        v->passive = true;
        v->size = info.size;
        v->emptyMass = info.mass;
    } else {
        VESSEL *iface = nullptr;
        {
            CallbackScope scope(v);
            iface = info.init(h, w.options.flightModel);
        }
        if (!RecordOf(h)) {
            // The interface was never stored in the record, so the flush has no object to hand to
            // the exit function. It has to be called here.
            if (iface && info.exit) info.exit(iface);
            w.lastError = "the module of class " + className + " deleted its vessel while creating it";
            return nullptr;
        }
        if (!iface) {
            // Undone by hand instead of through DeleteVesselRecord, which would report the
            // deletion of a vessel whose creation was never reported.
            v->alive = false;
            UnlistVessel(w, v);
            SerialSlot(w, v->serial) = nullptr;
            delete v;
            w.lastError = "the module of class " + className + " created no vessel";
            return nullptr;
        }
        v->iface = iface;
        // static_cast checks nothing at run time, so an object reporting version 1 or more must
        // really derive from VESSEL2. One reporting 0 gets none of the callbacks below.
        v->iface2 = iface->Version() >= 1 ? static_cast<VESSEL2 *>(iface) : nullptr;
        v->exitFn = info.exit;
    }
    VesselLine(true, name, className);

    if (v->iface2) {
        ScenarioStream cfg;
        cfg.ReadFrom(info.cfgLines);
        CallbackScope scope(v);
        v->iface2->clbkSetClassCaps(reinterpret_cast<FILEHANDLE>(&cfg));
    }
    if (!(v = RecordOf(U32ToHandle(handle)))) return nullptr;
    if (status) ApplyStatus2(v, *status);
    if (lines && !lines->empty() && v->iface2) {
        ScenarioStream scn;
        scn.ReadFrom(*lines);
        VESSELSTATUS2 vs;
        memset(&vs, 0, sizeof vs);
        vs.version = 2;
        FillStatus2(v, &vs);
        v->pendingAlt = false;
        v->pendingRpos = false;
        v->pendingArot = false;
        {
            CallbackScope scope(v);
            v->iface2->clbkLoadStateEx(reinterpret_cast<FILEHANDLE>(&scn), &vs);
        }
        if (!(v = RecordOf(U32ToHandle(handle)))) return nullptr;
        // An altitude without a position: the point is built from longitude, latitude and radius.
        // At longitude 0 and latitude 0 it is (R, 0, 0).
        if (vs.status == 0 && v->pendingAlt && !v->pendingRpos) {
            double R = BodyRadius() + v->pendingAltValue;
            double cl = cos(vs.surf_lat);
            vs.rpos = _V(R * cl * cos(vs.surf_lng), R * sin(vs.surf_lat), R * cl * sin(vs.surf_lng));
            if (!v->pendingArot) {
                // Upright over the point, facing the heading.
                HostVesselData upright;
                PlaceLanded(&upright, vs.surf_lng, vs.surf_lat, vs.surf_hdg);
                vs.arot = MatrixToEuler(upright.rot);
            }
        }
        ApplyStatus2(v, vs);
    }
    if (postCreate && v->iface2) {
        CallbackScope scope(v);
        v->iface2->clbkPostCreation();
    }
    return RecordOf(U32ToHandle(handle));
}

// Pairs the ports a vessel's DOCKINFO lines named, when the mates exist.
void ResolveDockInfo(HostVesselData *v) {
    std::vector<std::pair<int, std::string>> pending;
    // The swap empties the vessel's list, so each line is tried once and one that cannot be paired
    // is dropped.
    pending.swap(v->pendingDockInfo);
    for (auto &p : pending) {
        size_t comma = p.second.find(',');
        // Accepts one to four digits before the comma, as in "12,NAME" where the comma is at 2.
        // This also keeps atoi within range.
        if (comma == std::string::npos || comma == 0 || comma > 4) continue;
        std::string digits = p.second.substr(0, comma);
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        int matePort = atoi(digits.c_str());
        HostVesselData *m = RecordByName(p.second.substr(comma + 1));
        if (!m || m == v || p.first < 0 || matePort < 0) continue;
        if ((size_t)p.first >= v->docks.size() || (size_t)matePort >= m->docks.size()) continue;
        if (v->docks[p.first].mate == m->handle) continue;  // the mate's line came first
        DockPortsQuiet(v, p.first, m, matePort);
    }
}

}  // namespace sim
