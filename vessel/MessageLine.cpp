// The one-line message of the HUD.
#include "vessel/ShuttlePB.h"

char *ShuttlePB::MessageLine() {
    messageTimer = 5.0;
    return message;
}
