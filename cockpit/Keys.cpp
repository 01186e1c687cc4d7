// Single-key commands of the shelter. Every answer goes to the message line.
#include <stdio.h>

#include "cockpit/CockpitText.h"
#include "crew/CrewEva.h"
#include "state/BoundedText.h"
#include "vessel/ShuttlePB.h"

namespace {

// Scan codes.
const DWORD kKey1 = 0x02;
const DWORD kKey2 = 0x03;
const DWORD kKey5 = 0x06;
const DWORD kKeyE = 0x12;
const DWORD kKeyS = 0x1F;
const DWORD kKeyM = 0x32;
const DWORD kKeypadFirst = 0x47;  // keypad 7
const DWORD kKeypadLast = 0x52;   // keypad 0
const int kModifierKeys[4] = {0x2A, 0x36, 0x1D, 0x9D};  // both Shifts, both Ctrls

bool ShiftOrCtrlHeld(const char *kstate) {
    if (kstate == 0) return false;
    for (int i = 0; i < 4; ++i) {
        if ((unsigned char)kstate[kModifierKeys[i]] & 0x80) return true;
    }
    return false;
}

// Keys that move crew or fire thrusters: refused while the crew sleeps.
bool BlockedInSleep(DWORD key) {
    return key == kKey1 || key == kKey2 || key == kKeyE ||
           (key >= kKeypadFirst && key <= kKeypadLast);
}

// Keys 1 and 2: the next or the previous member of the roster.
int SelectMember(ShuttlePB &v, DWORD key) {
    const int count = v.crewManager.GetCrewCount();
    if (count == 0) {
        snprintf(v.MessageLine(), sizeof v.message, "Sorry no one aboard unable to select");
        return 1;
    }
    // The selection stops at both ends of the roster; it never wraps.
    if (key == kKey1) {
        if (v.selectedSlot < count - 1) ++v.selectedSlot;
    } else {
        if (v.selectedSlot > 0) --v.selectedSlot;
    }
    snprintf(v.MessageLine(), sizeof v.message,
             key == kKey1
                 ? "Slot %i  %s \"%s\" aged %i Selected for EVA or Transfer, please press \"E\" to EVA"
                 : "Slot %i %s \"%s\" aged %i Selected for EVA or Transfer, please press \"E\" to EVA",
             v.selectedSlot, OrEmpty(v.crewManager.GetCrewFunction(v.selectedSlot)),
             OrEmpty(v.crewManager.GetCrewName(v.selectedSlot)),
             v.crewManager.GetCrewAge(v.selectedSlot));
    return 1;
}

// Key 5: the cryogenic program, for somebody aboard.
int StartCryogenic(ShuttlePB &v) {
    if (v.crewAboard <= 0) return 0;
    // No program to start: say so, and leave the door, the attitude
    // control and the lights as they are.
    if (v.destroyed == 1) {
        snprintf(v.MessageLine(), sizeof v.message, "Error, KOBA destroyed, cryogenic program unavailable");
        return 1;
    }
    if (v.inflateLevel < 1) {
        snprintf(v.MessageLine(), sizeof v.message, "Error, KOBA still inflating, cryogenic program unavailable");
        return 1;
    }
    v.SetCryogenic(1);
    v.SetAttitudeMode(0);
    snprintf(v.MessageLine(), sizeof v.message, "Cryogenic in function,Have a nice sleep");
    v.crewManager.SetDoorState(0);
    return 1;
}

// Key E: the selected member leaves, to the docked ship or on foot.
int SendSelectedOut(ShuttlePB &v) {
    // A copy: the name handed over must not be the roster slot that the
    // departure rewrites.
    char name[40];
    snprintf(name, sizeof name, "%s", OrEmpty(v.crewManager.GetCrewName(v.selectedSlot)));
    const int result = v.crewManager.EvaCrewMember(name);
    v.RecountCrew();
    // The selection is reset only when the member really left.
    char text[sizeof v.message];
    if (cockpit::FormatEvaResult(text, (int)sizeof text, result,
                                 v.crewManager.GetLastDepartedName())) {
        snprintf(v.MessageLine(), sizeof v.message, "%s", text);
        if (result == EVA_LEFT || result == EVA_TRANSFERRED) v.selectedSlot = 0;
    }
    return 1;
}

}  // namespace

bool cockpit::FormatEvaResult(char *buf, int size, int result, const char *departedName) {
    const char *text = 0;
    switch (result) {
    case EVA_LEFT:
        snprintf(buf, (size_t)size, "EVA OK - %s left the ship", OrEmpty(departedName));
        return true;
    case EVA_TRANSFERRED:
        snprintf(buf, (size_t)size, "Transfer to docked ship Ok - %s transfered",
                 OrEmpty(departedName));
        return true;
    case EVA_NOBODY_ABOARD: text = "Error, no one on board, unable to EVA"; break;
    case EVA_DOOR_CLOSED: text = "Error, cryogenic program in function,, unable to EVA"; break;
    case EVA_DOCKED_DOOR_CLOSED: text = "Error, cryogenic program in function, unable to transfer"; break;
    case EVA_DOCKED_FULL: text = "Error, docked ship is already full transfer failed"; break;
    case EVA_NO_SUCH_MEMBER: text = "Error, no crew by this name in ship"; break;
    case EVA_DOCKED_NO_POINT: text = "Error, docked ship do not use ZEmo 2.0, ask author to add it"; break;
    case EVA_NOT_READY: text = "Misc error with ZEMO install it again"; break;
    default: return false;  // an unknown code leaves the line as it was
    }
    snprintf(buf, (size_t)size, "%s", text);
    return true;
}

int ShuttlePB::clbkConsumeBufferedKey(DWORD key, bool down, char *kstate) {
    if (!down) return 0;

    // Before the modifier test: a sleeping crew is refused with or without
    // Shift or Ctrl.
    if (cryoActive == 1 && BlockedInSleep(key)) {
        snprintf(MessageLine(), sizeof message,
                 "Error, cryogenic in function, you are supposed to sleep");
        return 1;
    }

    if (key == kKeyS) {
        const int count = crewManager.GetCrewCount();
        snprintf(MessageLine(), sizeof message, "%i souls aboard ship %s, %i seats available",
                 count, OrEmpty(GetName()), SHELTER_SEATS - count);
        return 1;
    }

    if (key != kKey1 && key != kKey2 && key != kKey5 && key != kKeyE && key != kKeyM) return 0;
    // The remaining commands leave Shift and Ctrl combinations to the simulator.
    if (ShiftOrCtrlHeld(kstate)) return 0;

    switch (key) {
    case kKey1:
    case kKey2: return SelectMember(*this, key);
    case kKey5: return StartCryogenic(*this);
    case kKeyE: return SendSelectedOut(*this);
    case kKeyM:
        // Reported as not consumed: the simulator sees the key as well.
        AddCrewDialog(1);
        return 0;
    default:
        return 0;
    }
}
