#include "tests/world/ShelterWorld.h"

#include <cstdio>
#include <filesystem>

namespace testworld {

bool refuseCrewVessels = false;

bool ReadRecordFile(const char *winPath, TransferRecord *out) {
    FILE *f = HostOpenFile(winPath, "rb");
    if (!f) return false;
    bool ok = fread(out, sizeof(*out), 1, f) == 1;
    fclose(f);
    return ok;
}

void CrewVesselDouble::clbkSetClassCaps(FILEHANDLE) {
    sawEvaFile = ReadRecordFile(ZEMO_EVA_FILE, &evaFile);
    SetEmptyMass(80.0);
    SetSize(1.0);
    CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "ZEmoBody", false);
}

namespace {

VESSEL *InitCrewVessel(OBJHANDLE h, int fm) { return refuseCrewVessels ? nullptr : new CrewVesselDouble(h, fm); }
void ExitCrewVessel(VESSEL *v) { delete v; }

// The root for the next world: a fresh one, or the process's one emptied.
std::string NextRoot(const WorldSetup &s) {
    namespace fs = std::filesystem;
    if (!s.reuseRoot) return sim::MakeTempRoot("test");
    static std::string root;
    if (root.empty()) root = fs::absolute(sim::MakeTempRoot("test")).string();
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(root, ec)) fs::remove_all(entry.path(), ec);
    return root;
}

}  // namespace

bool StartShelterWorld(const WorldSetup &s, std::string *why) {
    namespace fs = std::filesystem;
    sim::WorldOptions o;
    o.root = NextRoot(s);
    o.dt = s.dt;
    o.seed = s.seed;
    o.body = s.body;
    o.flightModel = s.flightModel;
    o.loadPlugins = s.loadPlugins;
    if (!s.builtRoot.empty()) {
        std::error_code ec;
        fs::copy(s.builtRoot, o.root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *why = "cannot copy the root: " + ec.message();
            return false;
        }
        for (const char *f : {"Config/ZEmotmp.cfg", "Config/ZEmotmpT.cfg"}) fs::remove(fs::path(o.root) / f, ec);
    }
    if (!sim::ResetWorld(o)) {
        *why = sim::LastError();
        return false;
    }
    if (s.quiet) sim::SetTranscriptSink([](const std::string &) {});
    if (!s.shelterClass.empty()) {
        sim::RegisterModule(s.shelterModule, ovcInit, ovcExit);
        sim::RegisterClass(s.shelterClass, s.shelterModule);
    }
    if (s.coverClasses) {
        sim::RegisterPlainClass(COVER_LEFT_CLASS, COVER_MASS, COVER_SIZE);
        sim::RegisterPlainClass(COVER_RIGHT_CLASS, COVER_MASS, COVER_SIZE);
        sim::RegisterPlainClass(PLAIN_CLASS, PLAIN_MASS, PLAIN_SIZE);
    }
    if (s.crewVesselClass) {
        sim::RegisterModule(CREW_VESSEL_MODULE, InitCrewVessel, ExitCrewVessel);
        sim::RegisterClass(ZEMO_CLASS_NAME, CREW_VESSEL_MODULE);
    }
    return true;
}

bool InstallCrewAddon(const char *version, const char *idConfigFile) {
    bool ok = sim::WriteRootFile("Modules/ZEmo.dll", "stand-in\n");
    if (version) ok = ok && sim::WriteRootFile("Meshes/ZEmo/ver.dtf", std::string(version) + "\n");
    if (idConfigFile) ok = ok && sim::WriteRootFile(std::string("Config/ZEMOIdConfig/") + idConfigFile, "");
    return ok;
}

}  // namespace testworld
