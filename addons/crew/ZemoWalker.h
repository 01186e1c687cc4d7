// The crew vessel class "ZEmo" of the crew add-on stand-in, and what its
// tests need to reach inside the module. Not seen by other modules: they meet
// the class only through its attachment points, files and exports.
#pragma once

#include <bitset>
#include <vector>

#include "host/CrewAddon.h"
#include "host/Host.h"

class ZEmoVessel final : public VESSEL2 {
public:
    ZEmoVessel(OBJHANDLE h, int fmodel);
    ~ZEmoVessel();

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void *status) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;

    // A carrier (name "ZEmoT...") only waits for its receiver to delete it.
    bool IsCarrier() const;
    // Sends the walker to t's airlock; false for a carrier or no such vessel.
    bool SendTo(OBJHANDLE t);
    void SetBody(const char *name, int age, int pulse, int weight);

    OBJHANDLE Target() const { return target; }
    bool Entering() const { return entering; }
    bool FromEvaRecord() const { return fromEvaRecord; }
    const char *CrewName() const { return crewName; }
    const char *MeshName() const { return meshName; }
    int Age() const { return age; }
    int Pulse() const { return pulse; }
    int Weight() const { return weight; }

private:
    bool ReadEvaRecord();
    void ShowWalkerPoint(bool show);
    void Walk(double simdt);
    void StepTowards(VESSEL *ref, const VECTOR3 &goal, double dist);
    void CheckActionAreas();

    char crewName[40] = {0};
    char meshName[40] = {0};
    char pendingTarget[96] = {0};  // from a scenario, resolved after all vessels exist
    int age = 41;
    int pulse = 60;
    int weight = 80;
    bool fromEvaRecord = false;
    OBJHANDLE target = nullptr;
    bool entering = false;
    ATTACHMENTHANDLE body = nullptr;
    ATTACHMENTHANDLE zem = nullptr;
    ATTACHMENTHANDLE carrierPoint = nullptr;  // a loaded carrier's "Z-Em" point
    std::bitset<ACTION_AREA_RECORDS> triggered;  // areas triggered during the present stay
    std::vector<int> triggeredAreas;              // the records set in triggered
};

// True when a transfer record's crewName belongs to the vessel of that name:
// blank and '_' count as the same, and a number appended to make the vessel
// name unique is allowed.
bool ZemoNameMatches(const char *recordName, const char *vesselName);

ZEmoVessel *ZemoFind(OBJHANDLE h);
ActionAreaBlock *ZemoActionBlock();

// Placement on the ground, through the host: local is a point in ref's frame;
// only its x and z are kept, the height is the ground's.
void ZemoPlaceOnSurface(VESSEL *walker, VESSEL *ref, const VECTOR3 &local);
OBJHANDLE ZemoCreateOnSurface(const char *name, VESSEL *ref, const VECTOR3 &local);
