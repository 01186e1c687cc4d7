// The simulator's vessel interface: VESSEL (calls into the host about one
// vessel) and VESSEL2 (the callbacks through which the host drives a vessel
// module). Declarations only; the host implements VESSEL's operations and
// VESSEL2's default callbacks.
//
// The layout is the simulator's: VESSEL has no virtual function and holds
// the three data members below; VESSEL2 adds the callback table, its 28
// entries in the order below. The host calls a module's object through that
// table and reads the members at their offsets, so neither may change. A
// module deletes its own object in ovcExit, by its own type (there is no
// virtual destructor).
#pragma once

#include "host/HostTypes.h"

class Vessel;  // the host's record of the vessel; opaque here

KOBA_CONST_RETURNS_BEGIN

class OAPIFUNC VESSEL {
public:
    // hVessel: the handle the host passed to ovcInit; fmodel: 0 simple, 1 realistic.
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);
    // 0 for a VESSEL, 1 for a VESSEL2.
    int Version() const { return version; }

    // Identity.
    const OBJHANDLE GetHandle() const;
    char *GetName() const;
    char *GetClassName() const;
    int GetFlightModel() const;

    // Physical definition.
    double GetSize() const;
    void SetSize(double size) const;
    double GetEmptyMass() const;
    void SetEmptyMass(double m) const;
    void SetCrossSections(const VECTOR3 &cs) const;
    void SetPMI(const VECTOR3 &pmi) const;
    double GetMass() const;  // empty mass plus propellant
    void SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y) const;
    void SetWingAspect(double aspect) const;
    void SetWingEffectiveness(double eff) const;
    void SetRotDrag(const VECTOR3 &rd) const;
    void SetPitchMomentScale(double scale) const;
    void SetLiftCoeffFunc(LiftCoeffFunc lcf) const;
    void SetCameraOffset(const VECTOR3 &co) const;
    void SetCameraDefaultDirection(const VECTOR3 &cd) const;
    void SetCameraRotationRange(double left, double right, double up, double down) const;
    void SetDockParams(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) const;
    void SetTouchdownPoints(const VECTOR3 &pt1, const VECTOR3 &pt2, const VECTOR3 &pt3) const;
    void SetBankMomentScale(double scale) const;

    // State records.
    void GetStatus(VESSELSTATUS &status) const;
    void GetStatusEx(void *status) const;  // status points at a VESSELSTATUS2 with version 2
    void DefSetState(const VESSELSTATUS *status) const;
    void DefSetStateEx(const void *status) const;

    // Frames and motion.
    void GetGlobalPos(VECTOR3 &pos) const;
    void GetGlobalVel(VECTOR3 &vel) const;
    void GetRelativePos(OBJHANDLE hRef, VECTOR3 &pos) const;
    void GetRelativeVel(OBJHANDLE hRef, VECTOR3 &vel) const;
    void GetAngularVel(VECTOR3 &avel) const;  // rad/s, vessel frame
    void SetAngularVel(const VECTOR3 &avel) const;
    bool GroundContact() const;
    const OBJHANDLE GetSurfaceRef() const;
    double GetAltitude() const;  // m above the surface
    double GetAtmPressure() const;  // Pa
    double GetAirspeed() const;     // m/s
    bool GetHorizonAirspeedVector(VECTOR3 &v) const;  // x east, y up, z north
    bool GetWeightVector(VECTOR3 &G) const;  // N, vessel frame
    // A force (N) at a point (m), both in the vessel frame, acting during the
    // vessel's next time step only.
    void AddForce(const VECTOR3 &F, const VECTOR3 &r) const;
    void GetRotationMatrix(MATRIX3 &R) const;  // vessel frame to global frame
    void SetRotationMatrix(const MATRIX3 &R) const;
    void GlobalRot(const VECTOR3 &rloc, VECTOR3 &rglob) const;  // rotation only
    void Local2Global(const VECTOR3 &local, VECTOR3 &global) const;
    void Global2Local(const VECTOR3 &global, VECTOR3 &local) const;
    void Local2Rel(const VECTOR3 &local, VECTOR3 &rel) const;  // relative to the reference body

    // Propellant and thrusters. A start mass of -1 fills the tank.
    PROPELLANT_HANDLE CreatePropellantResource(double maxmass, double mass = -1.0, double efficiency = 1.0) const;
    void ClearPropellantResources() const;
    double GetPropellantMass(PROPELLANT_HANDLE ph) const;
    THRUSTER_HANDLE CreateThruster(const VECTOR3 &pos, const VECTOR3 &dir, double maxth0, PROPELLANT_HANDLE hp = NULL,
                                   double isp0 = 0.0, double isp_ref = 0.0, double p_ref = 101.4e3) const;
    THGROUP_HANDLE CreateThrusterGroup(THRUSTER_HANDLE *th, int nth, THGROUP_TYPE thgt) const;
    int GetAttitudeMode() const;
    bool SetAttitudeMode(int mode) const;

    // Radio.
    void EnableTransponder(bool enable) const;
    bool SetTransponderChannel(DWORD ch) const;
    void EnableIDS(DOCKHANDLE hDock, bool bEnable) const;
    bool SetIDSChannel(DOCKHANDLE hDock, DWORD ch) const;

    // Meshes and animations.
    UINT InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3 *ofs = 0) const;
    void SetMeshVisibilityMode(UINT idx, WORD mode) const;
    UINT CreateAnimation(double initial_state) const;
    ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(UINT anim, double state0, double state1, MGROUP_TRANSFORM *trans,
                                                    ANIMATIONCOMPONENT_HANDLE parent = NULL) const;
    bool SetAnimation(UINT anim, double state) const;

    // Docking ports.
    DOCKHANDLE CreateDock(const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot) const;
    UINT DockCount() const;
    DOCKHANDLE GetDockHandle(UINT n) const;
    OBJHANDLE GetDockStatus(DOCKHANDLE hDock) const;  // the docked vessel, or null
    int Dock(OBJHANDLE target, UINT n, UINT tgtn, UINT mode) const;
    bool Undock(UINT n, const OBJHANDLE exclude = 0) const;

    // Attachment points. toparent true: a child-side point (it attaches this
    // vessel to a parent); false: a parent-side point.
    ATTACHMENTHANDLE CreateAttachment(bool toparent, const VECTOR3 &pos, const VECTOR3 &dir, const VECTOR3 &rot,
                                      const char *id, bool loose = false) const;
    bool DelAttachment(ATTACHMENTHANDLE attachment) const;
    void SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3 &pos, const VECTOR3 &dir,
                             const VECTOR3 &rot) const;
    void GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3 &pos, VECTOR3 &dir, VECTOR3 &rot) const;
    const char *GetAttachmentId(ATTACHMENTHANDLE attachment) const;
    DWORD AttachmentCount(bool toparent) const;
    ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;

    // Lights.
    void AddBeacon(BEACONLIGHTSPEC *bs);

    // Scenario block of the vessel: one of the host's standard vessel lines
    // into a VESSELSTATUS2 record (the status argument of clbkLoadStateEx); a
    // line the host does not know is ignored. And the host's lines written.
    void ParseScenarioLineEx(char *line, void *status) const;
    void SaveDefaultState(FILEHANDLE scn) const;

protected:
    Vessel *vessel;     // the host's record
    short flightmodel;  // 0 simple, 1 realistic
    short version;      // 0 VESSEL, 1 VESSEL2
};

class OAPIFUNC VESSEL2 : public VESSEL {
public:
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1);

    // Called once after creation; cfg is the class file (not read by modules
    // that keep their values built in).
    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    // Default: SaveDefaultState.
    virtual void clbkSaveState(FILEHANDLE scn);
    // Default: every line of the block through ParseScenarioLineEx.
    virtual void clbkLoadStateEx(FILEHANDLE scn, void *status);
    // Default: DefSetStateEx.
    virtual void clbkSetStateEx(const void *status);
    virtual void clbkPostCreation();
    virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    virtual void clbkPostStep(double simt, double simdt, double mjd);
    virtual bool clbkPlaybackEvent(double simt, double event_t, const char *event_type, const char *event);
    virtual void clbkVisualCreated(VISHANDLE vis, int refcount);
    virtual void clbkVisualDestroyed(VISHANDLE vis, int refcount);
    virtual void clbkDrawHUD(int mode, const HUDPAINTSPEC *hps, HDC hDC);
    virtual void clbkRCSMode(int mode);
    virtual void clbkADCtrlMode(DWORD mode);
    virtual void clbkHUDMode(int mode);
    virtual void clbkMFDMode(int mfd, int mode);
    virtual void clbkNavMode(int mode, bool active);
    // mate: the vessel now docked at the port, null when undocking.
    virtual void clbkDockEvent(int dock, OBJHANDLE mate);
    virtual void clbkAnimate(double simt);
    virtual int clbkConsumeDirectKey(char *kstate);
    // kstate: 256 bytes indexed by scan code, bit 0x80 set while held.
    // Returns 1 when the key was consumed.
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate);
    virtual bool clbkLoadGenericCockpit();
    virtual bool clbkLoadPanel(int id);
    virtual bool clbkPanelMouseEvent(int id, int event, int mx, int my);
    virtual bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf);
    virtual bool clbkLoadVC(int id);
    virtual bool clbkVCMouseEvent(int id, int event, VECTOR3 &p);
    virtual bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf);
};

KOBA_CONST_RETURNS_END

// The shapes of a vessel module's entry points, which the host looks up by
// name (this module's names for them).
typedef VESSEL *(*VesselInitFunc)(OBJHANDLE hvessel, int flightmodel);
typedef void (*VesselExitFunc)(VESSEL *vessel);
typedef int (*ModuleVersionFunc)(void);

// The layout the host relies on (see above).
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(VESSEL) == 8, "VESSEL: vessel, flightmodel, version");
static_assert(sizeof(VESSEL2) == 12, "VESSEL2: the callback table, then VESSEL");
#endif
