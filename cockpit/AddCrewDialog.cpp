// The add-crew dialog: three input boxes in a row (name, age, function),
// one opened per simulation step, then the new member is put aboard.
#include <stdio.h>
#include <string.h>

#include "cockpit/CockpitText.h"
#include "state/BoundedText.h"
#include "vessel/ShuttlePB.h"

namespace {

const int kAddCrewTextMin = 2;   // shorter answers are refused
const int kAddCrewTextMax = 38;  // longer ones would not fit the 40-byte fields
const int kAddCrewBoxWidth = 30;
const int kAgeMin = 5;
const int kAgeMax = 100;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void OpenBox(AddCrewInput *input, const char *title) {
    // The host takes the title as char * and does not write to it.
    oapiOpenInputBox(const_cast<char *>(title), AddCrewInputClbk, 0, kAddCrewBoxWidth, input);
}

}  // namespace

// The value saturates far above the age limit, so that a long run of digits
// cannot overflow.
int cockpit::ParseCrewAge(const char *text) {
    const char *p = text;
    while (IsBlank(*p)) ++p;
    int sign = 1;
    if (*p == '+' || *p == '-') {
        if (*p == '-') sign = -1;
        ++p;
    }
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < 100000) value = value * 10 + (*p - '0');
        ++p;
    }
    value *= sign;
    if (value < kAgeMin) value = kAgeMin;
    if (value > kAgeMax) value = kAgeMax;
    return value;
}

void ShuttlePB::AddCrewDialog(int command) {
    if (command == 1) {
        // Start or restart: whatever was typed so far is dropped.
        memset(&addCrewInput, 0, sizeof addCrewInput);
        addCrewInput.addCrewStep = 1;
        return;
    }

    switch (addCrewInput.addCrewStep) {
    case 1:
        // The step moves on before the box opens, so that an answer given at
        // once already finds the box's waiting step.
        addCrewInput.addCrewStep = 2;
        OpenBox(&addCrewInput, "Enter new crew's name (or escape)");
        break;
    case 3:
        addCrewInput.addCrewStep = 4;
        OpenBox(&addCrewInput, "Enter crew's age");
        break;
    case 5:
        addCrewInput.addCrewStep = 6;
        OpenBox(&addCrewInput, "Enter function (Capt,Sec,Vip,Sci,Doc,Tech,Crew,Pax)");
        break;
    case 7: {
        addCrewInput.addCrewStep = 0;
        const int age = cockpit::ParseCrewAge(addCrewInput.addCrewAge);
        if (crewManager.AddMember(addCrewInput.addCrewName, age, 70, 70,
                                  addCrewInput.addCrewFunction) == 1) {
            // Named as the roster keeps the new member (the last slot), as
            // every later message names them.
            const char *kept = crewManager.GetCrewName(crewManager.GetCrewCount() - 1);
            snprintf(MessageLine(), sizeof message, "Crew \"%.38s\" aged %i added to KOBA", kept ? kept : "",
                     age);
            RecountCrew();
        } else {
            snprintf(MessageLine(), sizeof message, "ERROR: Crew not added (vessel full?)");
        }
        break;
    }
    default:
        // 0 idle; 2, 4 and 6 wait for the open box's answer.
        break;
    }
}

bool AddCrewInputClbk(void * /*id*/, char *text, void *userData) {
    if (text == 0 || userData == 0) return false;
    AddCrewInput *input = static_cast<AddCrewInput *>(userData);
    const int length = BoundedLength(text, kAddCrewTextMax + 1);  // one past the limit: too long
    if (length < kAddCrewTextMin || length > kAddCrewTextMax) return false;

    switch (input->addCrewStep) {
    case 2:
        input->addCrewStep = 3;
        CopyText(input->addCrewName, sizeof input->addCrewName, text, length);
        break;
    case 4:
        input->addCrewStep = 5;
        CopyText(input->addCrewAge, sizeof input->addCrewAge, text, length);
        break;
    case 6:
        input->addCrewStep = 7;
        CopyText(input->addCrewFunction, sizeof input->addCrewFunction, text, length);
        break;
    default:
        // A box of an abandoned dialog: the text is taken and forgotten.
        break;
    }
    return true;
}
