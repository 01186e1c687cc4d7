// The simulator's vessel interface: VESSEL (calls into the host about one
// vessel) and VESSEL2 (the callbacks through which the host drives a vessel
// module). Declarations only; the host implements VESSEL's operations.
#pragma once

#include "host/HostTypes.h"

struct HostVesselData;  // the host's record of the vessel; opaque here

class OAPIFUNC VESSEL {
public:
    // hVessel: the handle the host passed to ovcInit; fmodel: 0 simple, 1 realistic.
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);
    virtual ~VESSEL();

    // Identity.
    OBJHANDLE GetHandle() const;
    const char *GetName() const;
    const char *GetClassName() const;
    int GetFlightModel() const;

    // Physical definition.
    void SetSize(double size) const;
    double GetSize() const;
    void SetEmptyMass(double m) const;
    double GetEmptyMass() const;
    double GetMass() const;  // empty mass plus propellant
    void SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const;
    void SetWingAspect(double aspect) const;
    void SetWingEffectiveness(double eff) const;
    void SetCrossSections(const VECTOR3 &cs) const;
    void SetRotDrag(const VECTOR3 &rd) const;
    void SetPitchMomentScale(double scale) const;
    void SetBankMomentScale(double scale) const;
    void SetPMI(const VECTOR3 &pmi) const;
    void SetCameraOffset(const VECTOR3 &co) const;
    void SetCameraRotationRange(double left, double right, double up, double down) const;
    void SetCameraDefaultDirection(const VECTOR3 &cd) const;
    void SetLiftCoeffFunc(LiftCoeffFunc lcf) const;
    void SetDockParams(const VECTOR3 &dockpos, const VECTOR3 &dockdir, const VECTOR3 &dockrot) const;
    void SetTouchdownPoints(const VECTOR3 &pt1, const VECTOR3 &pt2, const VECTOR3 &pt3) const;

    // Propellant and thrusters. A start mass of -1 fills the tank.
    PROPELLANT_HANDLE CreatePropellantResource(double maxmass, double mass = -1.0,
                                               double efficiency = 1.0) const;
    void ClearPropellantResources() const;
    double GetPropellantMass(PROPELLANT_HANDLE ph) const;
    THRUSTER_HANDLE CreateThruster(const VECTOR3 &pos, const VECTOR3 &dir, double maxth0,
                                   PROPELLANT_HANDLE hp = 0, double isp0 = 0.0, double isp_ref = 0.0,
                                   double p_ref = 101400.0) const;
    THGROUP_HANDLE CreateThrusterGroup(THRUSTER_HANDLE *th, int nth, THGROUP_TYPE type) const;
    void SetAttitudeMode(int mode) const;
    int GetAttitudeMode() const;
    // A force (N) at a point (m), both in the vessel frame, acting during the
    // vessel's next time step only.
    void AddForce(const VECTOR3 &F, const VECTOR3 &r) const;

    // Meshes and animations.
    unsigned int InsertMesh(MESHHANDLE hMesh, unsigned int idx, const VECTOR3 *ofs = 0) const;
    void SetMeshVisibilityMode(unsigned int idx, unsigned short mode) const;
    unsigned int CreateAnimation(double initial_state) const;
    ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(unsigned int anim, double state0, double state1,
                                                    MGROUP_TRANSFORM *trans,
                                                    ANIMATIONCOMPONENT_HANDLE parent = 0) const;
    bool SetAnimation(unsigned int anim, double state) const;

    // Lights.
    void AddBeacon(BEACONLIGHTSPEC *bs);

    // Flight state.
    double GetAtmPressure() const;  // Pa
    double GetAirspeed() const;     // m/s
    bool GetHorizonAirspeedVector(VECTOR3 &v) const;  // x east, y up, z north
    double GetAltitude() const;     // m above the surface
    bool GroundContact() const;
    bool GetWeightVector(VECTOR3 &G) const;  // N, vessel frame
    void GetStatus(VESSELSTATUS &status) const;
    void GetStatusEx(void *status) const;  // status points at a VESSELSTATUS2 with version 2
    void DefSetState(const VESSELSTATUS *status) const;
    void DefSetStateEx(const void *status) const;
    void GetRotationMatrix(MATRIX3 &R) const;  // vessel frame to global frame
    void SetRotationMatrix(const MATRIX3 &R) const;
    void GetAngularVel(VECTOR3 &avel) const;   // rad/s, vessel frame
    void SetAngularVel(const VECTOR3 &avel) const;
    void GetGlobalPos(VECTOR3 &pos) const;
    void GetGlobalVel(VECTOR3 &vel) const;
    void GetRelativePos(OBJHANDLE hRef, VECTOR3 &pos) const;
    void GetRelativeVel(OBJHANDLE hRef, VECTOR3 &vel) const;
    void GlobalRot(const VECTOR3 &rloc, VECTOR3 &rglob) const;   // rotation only
    void Local2Global(const VECTOR3 &local, VECTOR3 &global) const;
    void Global2Local(const VECTOR3 &global, VECTOR3 &local) const;
    void Local2Rel(const VECTOR3 &local, VECTOR3 &rel) const;    // relative to the reference body
    OBJHANDLE GetSurfaceRef() const;

    // Scenario block of the vessel.
    void SaveDefaultState(FILEHANDLE scn) const;
    // Takes one of the host's standard vessel lines into a VESSELSTATUS2
    // record (the status argument of clbkLoadStateEx); false for a line the
    // host does not know.
    bool ParseScenarioLineEx(char *line, void *status) const;

    // Docking ports.
    DOCKHANDLE CreateDock(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) const;
    unsigned int DockCount() const;
    DOCKHANDLE GetDockHandle(unsigned int n) const;
    OBJHANDLE GetDockStatus(DOCKHANDLE hDock) const;  // the docked vessel, or null
    int Dock(OBJHANDLE target, unsigned int n, unsigned int tgtn, unsigned int mode) const;
    bool Undock(unsigned int n, OBJHANDLE exclude = 0) const;

    // Attachment points. toparent true: a child-side point (it attaches this
    // vessel to a parent); false: a parent-side point.
    ATTACHMENTHANDLE CreateAttachment(bool toparent, const VECTOR3 &pos, const VECTOR3 &dir,
                                      const VECTOR3 &rot, const char *id, bool loose = false) const;
    bool DelAttachment(ATTACHMENTHANDLE attachment) const;
    void SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3 &pos, const VECTOR3 &dir,
                             const VECTOR3 &rot) const;
    void GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3 &pos, VECTOR3 &dir,
                             VECTOR3 &rot) const;
    const char *GetAttachmentId(ATTACHMENTHANDLE attachment) const;
    unsigned long AttachmentCount(bool toparent) const;
    ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, unsigned long i) const;

    // Radio.
    void EnableIDS(DOCKHANDLE hDock, bool bEnable) const;
    void SetIDSChannel(DOCKHANDLE hDock, unsigned long ch) const;
    void EnableTransponder(bool enable) const;
    void SetTransponderChannel(unsigned long ch) const;

private:
    HostVesselData *host_;
};

class OAPIFUNC VESSEL2 : public VESSEL {
public:
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1);
    ~VESSEL2() override;

    // Called once after creation; cfg is the class file (not read by modules
    // that keep their values built in).
    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    // Default: SaveDefaultState.
    virtual void clbkSaveState(FILEHANDLE scn);
    // Default: every line of the block through ParseScenarioLineEx.
    virtual void clbkLoadStateEx(FILEHANDLE scn, void *status);
    virtual void clbkPostCreation();
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    virtual void clbkPostStep(double simt, double simdt, double mjd);
    virtual void clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, HDC hDC);
    // mate: the vessel now docked at the port, null when undocking.
    virtual void clbkDockEvent(int dock, OBJHANDLE mate);
    // kstate: 256 bytes indexed by scan code, bit 0x80 set while held.
    // Returns 1 when the key was consumed.
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate);
    virtual bool clbkLoadGenericCockpit();
};

// Entry points of a vessel module, looked up by name.
typedef VESSEL *(*VesselInitFunc)(OBJHANDLE hvessel, int flightmodel);
typedef void (*VesselExitFunc)(VESSEL *vessel);
typedef int (*ModuleVersionFunc)(void);
