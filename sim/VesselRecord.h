// The stand-in's record of one vessel: everything the vessel defined through
// VESSEL and everything the host holds for it. It is the class `Vessel` that
// host/ leaves opaque: VESSEL::vessel points here, so every VESSEL call
// reaches its vessel without a lookup. The stand-in names it HostVesselData. Tests and tools read
// these records through sim::Record (World.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"

namespace sim {

struct WorldState;

struct PropellantRecord {
    uint32_t id;        // the handle's value
    double maxMass;
    double mass;
    double efficiency;
};

struct ThrusterRecord {
    uint32_t id;
    VECTOR3 pos, dir;
    double maxth;
    uint32_t propellant;  // handle value of its tank, 0 none
    double isp0, ispRef, pRef;
    double level;
};

struct ThrusterGroupRecord {
    uint32_t id;
    std::vector<uint32_t> thrusters;  // handle values, in the given order
    THGROUP_TYPE type;
};

struct MeshRecord {
    std::string name;  // as given to oapiLoadMeshGlobal; empty for an unused slot
    VECTOR3 offset;
    unsigned short visibility;
    bool used;
};

// One change of the mesh list, in the order the calls came.
struct MeshChange {
    enum Kind { INSERT, VISIBILITY } kind;
    unsigned int index;
    std::string name;         // INSERT: the mesh's name
    unsigned short mode;      // VISIBILITY: the new mode
};

struct AnimComponentRecord {
    uint32_t id;
    double state0, state1;
    MGROUP_TRANSFORM *transform;  // the module's object, kept as given
    uint32_t parent;              // handle value of the parent component, 0 none
};

struct AnimationRecord {
    double initialState;
    double state;
    int setCalls;
    std::vector<AnimComponentRecord> components;
};

struct DockRecord {
    uint32_t id;
    VECTOR3 pos, dir, rot;
    uint32_t mate;      // handle value of the docked vessel, 0 free
    int matePort;
    bool idsEnabled;
    unsigned long idsChannel;
};

struct AttachmentRecord {
    uint32_t id;
    bool toParent;
    VECTOR3 pos, dir, rot;
    std::string label;  // the id string
    bool loose;
};

struct ForceRecord {
    VECTOR3 force, point;
};

struct CameraRange {
    double left, right, up, down;
};

}  // namespace sim

class Vessel {
public:
    // Identity.
    uint32_t handle = 0;        // 0x10000 + serial; 0 for the detached record
    uint32_t serial = 0;
    std::string name;
    std::string className;
    VESSEL *iface = nullptr;
    VESSEL2 *iface2 = nullptr;       // the same object when it is a VESSEL2
    VesselExitFunc exitFn = nullptr;  // null: the host owns iface (a plain vessel)
    bool passive = false;            // a plain vessel: its callbacks are the host's own, doing nothing
    int flightModel = 1;
    bool alive = true;

    // Physical definition, as the vessel set it.
    double size = 1.0;
    double emptyMass = 1.0;
    double cw[4] = {0, 0, 0, 0};  // z+, z-, x, y
    bool cwSet = false;
    double wingAspect = 0, wingEffectiveness = 0;
    VECTOR3 crossSections = {0, 0, 0};
    VECTOR3 rotDrag = {0, 0, 0};
    double pitchMomentScale = 0, bankMomentScale = 0;
    bool pitchMomentScaleSet = false, bankMomentScaleSet = false;
    VECTOR3 pmi = {0, 0, 0};
    VECTOR3 cameraOffset = {0, 0, 0};
    sim::CameraRange cameraRange = {0, 0, 0, 0};
    bool cameraRangeSet = false;
    VECTOR3 cameraDirection = {0, 0, 1};
    LiftCoeffFunc liftFn = nullptr;
    VECTOR3 touchdown[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    bool touchdownSet = false;
    std::vector<std::vector<VECTOR3>> touchdownHistory;  // every SetTouchdownPoints call

    std::vector<sim::PropellantRecord> propellants;
    std::vector<sim::ThrusterRecord> thrusters;
    std::vector<sim::ThrusterGroupRecord> thrusterGroups;
    int attitudeMode = RCS_ROT;
    std::vector<sim::ForceRecord> forces;         // added during the current step
    std::vector<sim::ForceRecord> forcesApplied;  // acting in the step being computed
    std::vector<sim::ForceRecord> forceHistory;   // every AddForce call

    std::vector<sim::MeshRecord> meshes;
    std::vector<sim::MeshChange> meshChanges;
    std::vector<sim::AnimationRecord> animations;
    std::vector<BEACONLIGHTSPEC *> beacons;       // read live

    std::vector<sim::DockRecord> docks;
    std::vector<sim::AttachmentRecord> attachments;
    bool transponderEnabled = false;
    unsigned long transponderChannel = 0;
    std::string navFreq;  // the NAVFREQ line's values, kept as read

    // Flight state. Global frame: the reference body at the origin;
    // global = R * local + pos.
    bool landed = true;
    VECTOR3 pos = {0, 0, 0};
    VECTOR3 vel = {0, 0, 0};
    MATRIX3 rot = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    VECTOR3 vrot = {0, 0, 0};
    double lng = 0, lat = 0, hdg = 0;  // landed position, rad
    bool groundContact = true;
    uint32_t followOf = 0;             // docked: moves with this vessel
    VECTOR3 followPos = {0, 0, 0};     // offset in that vessel's frame
    MATRIX3 followRot = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    // Values derived once per step (read by the cheap getters).
    double altitude = 0;
    double airspeed = 0;
    double pressure = 0;
    double density = 0;
    VECTOR3 horizonAirspeed = {0, 0, 0};

    // Test and timeline overrides.
    bool atmOverride = false;
    double atmPressure = 0, atmAirspeed = 0;
    int groundContactOverride = -1;  // -1 none, 0 or 1
    bool horizonOverride = false;
    VECTOR3 horizonOverrideValue = {0, 0, 0};

    // Scenario loading: the stand-in's ALT line (flying height without RPOS).
    bool pendingAlt = false;
    double pendingAltValue = 0;
    bool pendingRpos = false;
    bool pendingArot = false;
    std::vector<std::pair<int, std::string>> pendingDockInfo;  // port, "mateport,NAME"

    // A passive vessel read from a scenario file is not understood beyond its
    // standard lines: its lines as read are written back, with only its
    // modelled status (STATUS and the position lines) replaced. A frozen one
    // is where the stand-in cannot simulate it (another body, orbital
    // elements, a base): it does not move and keeps every line as read.
    bool keepLinesAsRead = false;
    bool frozen = false;
    bool classNamed = true;  // false: its block began with the name alone
    std::vector<std::string> linesAsRead;

    sim::WorldState *world = nullptr;
};

typedef Vessel HostVesselData;
