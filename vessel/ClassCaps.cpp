// The vessel's physical definition and its lift coefficient.
#include "vessel/ShuttlePB.h"

namespace {

const double RADIANS_PER_DEGREE = 0.017453292519943278;  // pi / 180

const int LIFT_POINTS = 9;
// Must rise strictly: the search in LiftCoefficient relies on the order, and two equal angles
// would divide by zero in the slope. LIFT_CL pairs with it by index.
const double LIFT_ANGLES_DEG[LIFT_POINTS] = {-180, -60, -30, -1, 15, 20, 25, 60, 180};
const double LIFT_CL[LIFT_POINTS] = {0, 0, -0.1, 0, 0.2, 0.25, 0.2, 0, 0};

const double THRUSTER_MAX = 6.0;      // N
const double THRUSTER_ISP = 51.0;     // m/s
const double THRUSTER_PREF = 101400.0;  // Pa

struct ThrusterDef {
    VECTOR3 pos, dir;
};

// GROUPS refers to these by position, so moving or inserting an entry changes which thrusters each
// group fires.
const ThrusterDef THRUSTERS[14] = {
    {{1, 0, 3}, {0, 1, 0}},   {{1, 0, 3}, {0, -1, 0}},  {{-1, 0, 3}, {0, 1, 0}},
    {{-1, 0, 3}, {0, -1, 0}}, {{1, 0, -3}, {0, 1, 0}},  {{1, 0, -3}, {0, -1, 0}},
    {{-1, 0, -3}, {0, 1, 0}}, {{-1, 0, -3}, {0, -1, 0}}, {{1, 0, 3}, {-1, 0, 0}},
    {{-1, 0, 3}, {1, 0, 0}},  {{1, 0, -3}, {-1, 0, 0}}, {{-1, 0, -3}, {1, 0, 0}},
    {{0, 0, -3}, {0, 0, 1}},  {{0, 0, 3}, {0, 0, -1}},
};

struct GroupDef {
    int count;
    int thrusters[4];  // 1-based numbers of THRUSTERS
    THGROUP_TYPE type;
};

// Pitch up fires 1 and 3, at the front pushing up, with 6 and 8, at the back pushing down: the
// forces cancel and only the turn is left. Zeros past the count are filler and are not read.
const GroupDef GROUPS[12] = {
    {4, {1, 3, 6, 8}, THGROUP_ATT_PITCHUP},   {4, {2, 4, 5, 7}, THGROUP_ATT_PITCHDOWN},
    {4, {1, 5, 4, 8}, THGROUP_ATT_BANKLEFT},  {4, {2, 6, 3, 7}, THGROUP_ATT_BANKRIGHT},
    {4, {1, 5, 3, 7}, THGROUP_ATT_UP},        {4, {2, 6, 4, 8}, THGROUP_ATT_DOWN},
    {2, {9, 12, 0, 0}, THGROUP_ATT_YAWLEFT},  {2, {10, 11, 0, 0}, THGROUP_ATT_YAWRIGHT},
    {2, {9, 11, 0, 0}, THGROUP_ATT_LEFT},     {2, {10, 12, 0, 0}, THGROUP_ATT_RIGHT},
    {1, {13, 0, 0, 0}, THGROUP_ATT_FORWARD},  {1, {14, 0, 0, 0}, THGROUP_ATT_BACK},
};

}  // namespace

// Draws straight lines between the table's points. At 10 degrees, between -1 (0) and 15 (0.2), the
// result is 0.2 * 11 / 16 = 0.1375.
double LiftCoefficient(double aoa) {
    // Angles in radians and the slopes, worked out on the first call.
    static bool ready = false;
    static double angle[LIFT_POINTS];
    static double slope[LIFT_POINTS];
    if (!ready) {
        for (int i = 0; i < LIFT_POINTS; ++i) angle[i] = LIFT_ANGLES_DEG[i] * RADIANS_PER_DEGREE;
        for (int i = 0; i < LIFT_POINTS - 1; ++i)
            slope[i] = (LIFT_CL[i + 1] - LIFT_CL[i]) / (angle[i + 1] - angle[i]);
        // No segment follows the last point, so a zero slope holds the coefficient at its value
        // beyond 180 degrees.
        slope[LIFT_POINTS - 1] = 0.0;
        ready = true;
    }
    // Finds the segment holding the angle. Below the first point i stays 0, where the slope is
    // also zero, so the result is 0.
    int i = 0;
    while (i < LIFT_POINTS - 1 && aoa > angle[i + 1]) ++i;
    return LIFT_CL[i] + (aoa - angle[i]) * slope[i];
}

void ShuttlePB::clbkSetClassCaps(FILEHANDLE cfg) {
    (void)cfg;  // every value is built in
    SetSize(3.5);
    SetEmptyMass(546);
    SetCW(0.3, 0.3, 0.6, 0.9);
    SetWingAspect(0.7);
    SetWingEffectiveness(2.5);
    SetCrossSections(_V(10.5, 15.0, 5.8));
    SetRotDrag(_V(0.6, 0.6, 0.35));
    if (GetFlightModel() >= 1) {
        SetPitchMomentScale(0.0001);
        SetBankMomentScale(0.0001);
    }
    SetPMI(_V(2.28, 2.31, 0.79));
    SetCameraOffset(_V(0.52, 0.983, 1.5));
    SetCameraRotationRange(90 * RADIANS_PER_DEGREE, 90 * RADIANS_PER_DEGREE, 50 * RADIANS_PER_DEGREE, 25 * RADIANS_PER_DEGREE);
    SetCameraDefaultDirection(_V(0, 0, 1));
    SetLiftCoeffFunc(LiftCoefficient);
    SetDockParams(_V(0, 0.625, 1.42), _V(0, 0, 1), _V(0, 1, 0));
    SetTouchdownPoints(_V(0, -0.326, 2.0), _V(-1.0, -0.326, -1.5), _V(1.0, -0.326, -1.5));

    // One tank feeds all 14 thrusters, so it must exist before they do.
    PROPELLANT_HANDLE tank = CreatePropellantResource(10, -1, 1);
    THRUSTER_HANDLE th[14];
    for (int i = 0; i < 14; ++i)
        th[i] = CreateThruster(THRUSTERS[i].pos, THRUSTERS[i].dir, THRUSTER_MAX, tank, THRUSTER_ISP, 0.0,
                               THRUSTER_PREF);
    for (int g = 0; g < 12; ++g) {
        THRUSTER_HANDLE members[4];
        // The table counts from 1 and th from 0: yaw left, 9 and 12, takes th[8] and th[11].
        for (int k = 0; k < GROUPS[g].count; ++k) members[k] = th[GROUPS[g].thrusters[k] - 1];
        CreateThrusterGroup(members, GROUPS[g].count, GROUPS[g].type);
    }

    selectedSlot = 0;
    SetupVessel();

    // Both meshes are inserted at once under fixed indices, and visibility alone decides which is
    // seen: the shelter at first, the burnt one hidden.
    InsertMesh(oapiLoadMeshGlobal("tarn\\koba"), KOBA_MESH_SHELTER);
    SetMeshVisibilityMode(KOBA_MESH_SHELTER, MESHVIS_ALWAYS);
    InsertMesh(oapiLoadMeshGlobal("tarn\\koba_fired"), KOBA_MESH_BURNT);
    SetMeshVisibilityMode(KOBA_MESH_BURNT, MESHVIS_NEVER);
}
