// What the module shares with the ZEMO crew add-on and with other crew-aware
// vessel modules: the layouts of the action-area block and of the transfer
// record, the add-on's export, and the names and files of the protocol.
// Both layouts are fixed byte for byte: other modules, built by other
// compilers, read and write the same bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/HostTypes.h"

// Files and names of the add-on (Windows-style, relative to the simulator root).
#define ZEMO_MODULE_FILE "modules\\ZEmo.dll"          // its presence means the add-on is installed
#define ZEMO_MODULE_PATH "Modules\\Zemo.dll"          // loaded for the action-area block
#define ZEMO_VERSION_FILE "meshes\\ZEmo\\ver.dtf"     // first line: the version, such as 2.0
#define ZEMO_IDCONFIG_PATTERN "config\\ZEMOIdConfig\\*.cfg"
#define ZEMO_EVA_FILE "config\\ZEmotmp.cfg"           // read by a new walking crew vessel
#define ZEMO_TRANSFER_FILE "config\\ZEmotmpT.cfg"     // read by the vessel a carrier is addressed to
#define ZEMO_CLASS_NAME "ZEmo"                        // walking crew vessels and carriers
#define ZEMO_AIRLOCK_ID "ZEmo"                        // parent-side point of a crew-carrying vessel
#define ZEMO_WALKER_ID "Z-Em"                         // child-side point of a walker or carrier
#define ZEMO_ACTION_EXPORT "GetActionStructureAdress"

#pragma pack(push, 4)

// One action area: a sphere in its owner's frame where a walker can trigger
// an action of the owner.
struct ActionArea {
    int32_t inUse;          // 1 record used, 0 free
    uint32_t ownerVessel;   // handle of the owner
    VECTOR3 position;       // m, owner's frame
    double radius;          // m, at least 1
    int32_t areaId;         // unique per owner
    int32_t active;         // 1 on, 0 off
    char soundFile[100];
    char text[52];
    char addonPrivate[284];
};

const int ACTION_AREA_RECORDS = 2000;

// The block the add-on owns; "GetActionStructureAdress" returns its address.
struct ActionAreaBlock {
    ActionArea records[ACTION_AREA_RECORDS];
    char addonPrivate[968];
    int32_t usedCount;      // records filled so far
    uint32_t eventVessel;   // vessel whose area was triggered last; 0: no pending event
    int32_t eventAreaId;    // id of that area
};

// One crew member on the move, written as one 104-byte block with no header.
struct TransferRecord {
    char crewName[40];      // "ZEmo_" + full name, zero-terminated
    char meshName[40];      // suit mesh (EVA only)
    int32_t age;
    int32_t pulse;
    int32_t recordValue;
    int32_t weight;         // kg
    int32_t reserved1;
    int32_t reserved2;
};

#pragma pack(pop)

static_assert(sizeof(VECTOR3) == 24, "VECTOR3 is three doubles");
static_assert(offsetof(ActionArea, ownerVessel) == 4, "ActionArea layout");
static_assert(offsetof(ActionArea, position) == 8, "ActionArea layout");
static_assert(offsetof(ActionArea, radius) == 32, "ActionArea layout");
static_assert(offsetof(ActionArea, areaId) == 40, "ActionArea layout");
static_assert(offsetof(ActionArea, active) == 44, "ActionArea layout");
static_assert(offsetof(ActionArea, soundFile) == 48, "ActionArea layout");
static_assert(offsetof(ActionArea, text) == 148, "ActionArea layout");
static_assert(sizeof(ActionArea) == 484, "ActionArea layout");
static_assert(offsetof(ActionAreaBlock, usedCount) == 968968, "ActionAreaBlock layout");
static_assert(offsetof(ActionAreaBlock, eventVessel) == 968972, "ActionAreaBlock layout");
static_assert(offsetof(ActionAreaBlock, eventAreaId) == 968976, "ActionAreaBlock layout");
static_assert(offsetof(TransferRecord, meshName) == 40, "TransferRecord layout");
static_assert(offsetof(TransferRecord, age) == 80, "TransferRecord layout");
static_assert(offsetof(TransferRecord, pulse) == 84, "TransferRecord layout");
static_assert(offsetof(TransferRecord, recordValue) == 88, "TransferRecord layout");
static_assert(offsetof(TransferRecord, weight) == 92, "TransferRecord layout");
static_assert(offsetof(TransferRecord, reserved2) == 100, "TransferRecord layout");
static_assert(sizeof(TransferRecord) == 104, "TransferRecord layout");

// The "ZEmo" point a crew-carrying vessel publishes: a parent-side
// attachment whose three vectors carry nine numbers, not a position:
//   pos = (xMin, xMax, yMin), dir = (yMax, zMin, zMax), rot = (door, aux, freeSeats)
// the entry box in that vessel's own frame, the door (open when not 0), the
// auxiliary count and the free seats. Each reader turns door and seats into
// its own types.
struct AirlockPointNumbers {
    double xMin, xMax, yMin, yMax, zMin, zMax;  // m, the vessel's frame
    double door;                                // open when not 0
    double aux;
    double freeSeats;
};

inline void AirlockPointVectors(const AirlockPointNumbers &n, VECTOR3 &pos, VECTOR3 &dir, VECTOR3 &rot) {
    pos = _V(n.xMin, n.xMax, n.yMin);
    dir = _V(n.yMax, n.zMin, n.zMax);
    rot = _V(n.door, n.aux, n.freeSeats);
}

inline AirlockPointNumbers AirlockPointFromVectors(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) {
    AirlockPointNumbers n = {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z, rot.x, rot.y, rot.z};
    return n;
}

// Strictly inside the box: a point on a face is outside.
inline bool InsideAirlockBox(const AirlockPointNumbers &b, const VECTOR3 &p) {
    return b.xMin < p.x && p.x < b.xMax && b.yMin < p.y && p.y < b.yMax && b.zMin < p.z && p.z < b.zMax;
}

// The "Z-Em" point of a walker or carrier, its last child-side attachment:
// the position carries the person's age (years), pulse (beats per minute)
// and weight (kg); direction and rotation are zero.
inline VECTOR3 WalkerPointPosition(double age, double pulse, double weight) { return _V(age, pulse, weight); }

struct WalkerPointNumbers {
    double age, pulse, weight;
};

inline WalkerPointNumbers WalkerPointFromPosition(const VECTOR3 &pos) {
    WalkerPointNumbers n = {pos.x, pos.y, pos.z};
    return n;
}

// The add-on's export: the address of its block, valid while it is loaded.
typedef ActionAreaBlock *(*GetActionStructureFunc)(void);
