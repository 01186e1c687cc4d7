// A vessel module and plugin as a shared library on disk, for the tests of
// module loading: it counts its vessels and exports a few names.
#include "host/Host.h"

namespace {
int g_vessels = 0;
int g_block = 0;  // shared by whoever loads this file

class DiskVessel final : public VESSEL2 {
public:
    DiskVessel(OBJHANDLE h, int fm) : VESSEL2(h, fm) { ++g_vessels; }
    void clbkSetClassCaps(FILEHANDLE) override { SetEmptyMass(321); }
};
}  // namespace

DLLCLBK VESSEL *ovcInit(OBJHANDLE h, int fm) { return new DiskVessel(h, fm); }
DLLCLBK void ovcExit(VESSEL *v) { delete static_cast<DiskVessel *>(v); }
DLLCLBK int DiskVesselCount() { return g_vessels; }
DLLCLBK int *DiskBlock() { return &g_block; }
