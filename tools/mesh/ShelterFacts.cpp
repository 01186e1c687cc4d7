/*
 * Gets the shelter's numbers by creating it in a simulated world and reading what it set up there,
 * then uses them to pose its mesh. ReadShelterFacts makes one whole shelter and one destroyed, and
 * copies their records into a ShelterFacts. AtState applies the inflation parts found there to
 * every vertex through Inflated and InflatedNormal, moving a mesh from the state it is drawn at to
 * another one.
 */
#include "tools/mesh/ShelterFacts.h"

#include <cstring>

#include "sim/World.h"

namespace mesh {

namespace {

Vec3 V(const VECTOR3 &v) { return {v.x, v.y, v.z}; }

// A saved state with the shelter destroyed (SAVEVAR item 2), as a scenario
// line gives it.
const char *const DESTROYED_LINE = "SAVEVAR00 0\xA7" "2.00,1\xA7" "0,2\xA7" "1,";

// The factor of one axis at `state` relative to the state shown.
double Factor(double k, double state, double shown) { return (1 + (k - 1) * state) / (1 + (k - 1) * shown); }

}  // namespace

bool ReadShelterFacts(const std::string &root, const std::string &shelterClass, ShelterFacts *out,
                      std::string *error) {
    sim::SetTranscriptSink([](const std::string &) {});
    sim::WorldOptions options;
    options.root = root;
    if (!sim::ResetWorld(options)) {
        *error = "no world in " + root + ": " + sim::LastError();
        return false;
    }
    OBJHANDLE h = sim::CreateVessel("KOBA1", shelterClass);
    sim::CreateOptions destroyed;
    destroyed.lines.push_back(DESTROYED_LINE);
    // The same class with one more saved line; of this second vessel only the touchdown points are
    // used.
    OBJHANDLE wreck = sim::CreateVessel("KOBA2", shelterClass, destroyed);
    HostVesselData *r = sim::Record(h), *w = sim::Record(wreck);
    if (!r || !w) {
        *error = "no shelter of class " + shelterClass + ": " + sim::LastError();
        return false;
    }
    ShelterFacts f;
    // The mesh always visible is taken as the shelter and the one never visible as the wreck. If
    // several match, the last one wins.
    for (const sim::MeshRecord &m : r->meshes) {
        if (m.used && m.visibility == MESHVIS_ALWAYS) f.shelterMesh = m.name;
        if (m.used && m.visibility == MESHVIS_NEVER) f.burntMesh = m.name;
    }
    if (r->docks.empty()) {
        *error = "the shelter has no docking port";
        return false;
    }
    f.dockPos = V(r->docks[0].pos);
    f.dockDir = V(r->docks[0].dir);
    // The records hold pointers, so the values themselves are copied: f has to outlast the
    // vessels.
    for (const BEACONLIGHTSPEC *b : r->beacons) f.beacons.push_back({V(*b->pos), V(*b->col)});
    bool airlock = false;
    for (const sim::AttachmentRecord &a : r->attachments)
        if (!a.toParent && a.label == "ZEmo") {
            // The airlock's box travels in the attachment's three vectors.
            f.airlockMin = {a.pos.x, a.pos.z, a.dir.y};
            // Taken in the order pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, the values are the
            // minimum and maximum of x, then of y, then of z.
            f.airlockMax = {a.pos.y, a.dir.x, a.dir.z};
            airlock = true;
        }
    if (!airlock) {
        *error = "the shelter published no airlock (is the crew add-on in " + root + "?)";
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        f.touchdown[i] = V(r->touchdown[i]);
        f.wreckTouchdown[i] = V(w->touchdown[i]);
    }
    f.camera = V(r->cameraOffset);
    // Inflated works with a single state for the whole mesh, so there must be exactly one
    // animation.
    if (r->animations.size() != 1) {
        *error = "the shelter has " + std::to_string(r->animations.size()) + " animations, not one";
        return false;
    }
    f.inflationState = r->animations[0].initialState;
    for (const sim::AnimComponentRecord &c : r->animations[0].components) {
        const MGROUP_TRANSFORM *t = c.transform;
        // Inflated takes the state itself as the share of the movement done, which holds only for
        // components that run from 0 to 1.
        if (!t || t->ngrp != 1 || c.state0 != 0 || c.state1 != 1) {
            *error = "an inflation component that is not one group over the states 0 to 1";
            return false;
        }
        InflationPart p;
        p.group = (int)t->grp[0];
        if (t->Type() == MGROUP_TRANSFORM::TRANSLATE) {
            p.shift = V(static_cast<const MGROUP_TRANSLATE *>(t)->shift);
        } else if (t->Type() == MGROUP_TRANSFORM::SCALE) {
            p.scale = true;
            p.ref = V(static_cast<const MGROUP_SCALE *>(t)->ref);
            p.factor = V(static_cast<const MGROUP_SCALE *>(t)->scale);
        } else {
            *error = "an inflation component that neither shifts nor scales";
            return false;
        }
        // The parts keep the order of the components, and Inflated applies them in that order.
        f.inflation.push_back(p);
    }
    // Has to come after the last use of the records and transforms, which belong to the world
    // being reset.
    sim::ResetWorld(options);  // the shelters' ovcExit
    *out = f;
    return true;
}

// The mesh is drawn at facts.inflationState, so that state gives p back unchanged, as does a group
// without parts.
Vec3 Inflated(const ShelterFacts &facts, int group, const Vec3 &p, double state) {
    Vec3 q = p;
    for (const InflationPart &part : facts.inflation) {
        if (part.group != group) continue;
        if (part.scale) {
            // Factors are relative to the drawn state: with a full factor of 3, a mesh drawn at 1
            // and wanted at 0.5 is scaled by 2 / 3. A factor that is zero at the drawn state
            // cannot be undone.
            double s = state, s0 = facts.inflationState;
            Vec3 d = q - part.ref;
            q = part.ref + Vec3{d.x * Factor(part.factor.x, s, s0), d.y * Factor(part.factor.y, s, s0),
                                d.z * Factor(part.factor.z, s, s0)};
        } else {
            // Only the difference is shifted: drawn at 1 and wanted at 0.25, the point moves back
            // by 0.75 of the shift.
            q = q + part.shift * (state - facts.inflationState);
        }
    }
    return q;
}

Vec3 InflatedNormal(const ShelterFacts &facts, int group, const Vec3 &n, double state) {
    Vec3 q = n;
    for (const InflationPart &part : facts.inflation) {
        // Shifts do not turn a surface, so they are passed over.
        if (part.group != group || !part.scale) continue;
        // Halving x takes (0.6, 0.8, 0) to (1.2, 0.8, 0), in unit length about (0.83, 0.55, 0). No
        // factor may be zero at `state`, since it is divided by.
        double s = state, s0 = facts.inflationState;
        // Normals go with the inverse of the scale.
        q = Unit({q.x / Factor(part.factor.x, s, s0), q.y / Factor(part.factor.y, s, s0),
                  q.z / Factor(part.factor.z, s, s0)});
    }
    return q;
}

Mesh AtState(const ShelterFacts &facts, const Mesh &m, double state) {
    Mesh out = m;
    // Parts are matched by a group's position in the mesh, so the order of the groups must be the
    // one the module's animation refers to.
    for (size_t g = 0; g < out.groups.size(); ++g)
        for (Vertex &v : out.groups[g].vertices) {
            v.pos = Inflated(facts, (int)g, v.pos, state);
            v.normal = InflatedNormal(facts, (int)g, v.normal, state);
        }
    return out;
}

}  // namespace mesh
