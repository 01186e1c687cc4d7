// The module's three exported entry points.
#include "host/CxxRuntime.h"

#include "vessel/ShuttlePB.h"

DLLCLBK VESSEL *ovcInit(OBJHANDLE hvessel, int flightmodel) {
    // No exceptions in the module: a failed allocation gives the host null.
    ShuttlePB *vessel = new (std::nothrow) ShuttlePB(hvessel, flightmodel);
    return vessel;
}

DLLCLBK void ovcExit(VESSEL *vessel) {
    if (!vessel) return;
    delete static_cast<ShuttlePB *>(vessel);
}

DLLCLBK int GetModuleVersion(void) {
    // Asked once of the host, then kept: the host may call this often.
    static int version = 0;
    static bool known = false;
    if (!known) {
        char date[] = "Apr 25 2006";
        version = Date2Int(date);
        known = true;
    }
    return version;
}
