// The crew-aware rescue ship of the stand-in, class "RescueShip"
// (Modules/RescueShip.dll). It stands for a third-party vessel that speaks
// the crew protocol: a docking port 0, an airlock published as its "ZEmo"
// point, a roster of its own, intake of walkers and of transfer carriers
// addressed to it, and sending a member to the vessel docked at port 0.
#pragma once

#include "host/CrewAddon.h"
#include "host/Host.h"

const int RESCUE_SEATS = 8;
// Age, pulse and weight are kept within 0 .. this.
const int RESCUE_MAX_VALUE = 999999;

struct RescueMember {
    char name[40];  // full name as it travels: "Capt-John Doe" or "Bob"
    int age;
    int pulse;
    int weight;     // kg
};

// Results of RescueShip::SendFirstMember.
enum RescueSendResult {
    RESCUE_SENT = 1,
    RESCUE_NOBODY = 0,
    RESCUE_NOT_DOCKED = -1,
    RESCUE_NO_AIRLOCK = -2,   // the docked vessel publishes no "ZEmo" point
    RESCUE_DOOR_CLOSED = -3,
    RESCUE_NO_SEAT = -4,
    RESCUE_BUSY = -5,         // a carrier that can still be taken in is on its way
    RESCUE_FAILED = -6        // the file or the carrier could not be made; nobody moved
};

class RescueShip final : public VESSEL2 {
public:
    RescueShip(OBJHANDLE h, int fmodel);

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void *status) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) override;

    // Takes in the first arrival found: 1 a walker, 2 a carrier, 0 none.
    int TakeInArrivals();
    int SendFirstMember();
    // false when the roster is full or the name is empty.
    bool AddMember(const char *name, int age, int pulse, int weight);
    int CrewCount() const { return crewCount; }
    const RescueMember &Member(int i) const { return crew[i]; }

private:
    void Publish();
    void RemoveFirst();
    bool TakeInCarrier(OBJHANDLE carrier, VESSEL *c);
    bool TakeInWalker(OBJHANDLE walker, VESSEL *w);

    RescueMember crew[RESCUE_SEATS];
    int crewCount = 0;
    int auxCount = 1000;
    ATTACHMENTHANDLE airlock = nullptr;
};

// The airlock box in the ship's frame, m.
const double RESCUE_BOX[6] = {-1.5, 1.5, -1.5, 2.0, 3.0, 5.5};  // x, y, z: min, max
