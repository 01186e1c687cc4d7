// Modules: class files, modules loaded from the root once, plugins at
// start-up, and the module calls of the Windows subset.
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/tests/Probe.h"

namespace {

// Creates the parent folders first because copy_file does not, and overwrites a copy left by an
// earlier run instead of failing on it. Relative paths resolve against the working directory, and
// errors throw.
void CopyDiskModule(const std::string &to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(SIM_DISK_MODULE, to, std::filesystem::copy_options::overwrite_existing);
}

typedef int (*CountFn)();
typedef int *(*BlockFn)();

TEST(SimModules, AClassFileNamesItsModuleOrMakesAPlainVessel) {
    probe::FreshWorld();
    CopyDiskModule("Modules/SimDisk.dll");
    sim::WriteRootFile("Config/Disk.cfg", "; a module class\nClassName = Disk\nModule = SimDisk\n");
    // No Module line, so the vessel is a plain one built from these values. The file is written in
    // lower case with forward slashes but asked for below with backslashes and capitals, so the
    // lookup has to ignore both; "; kg" must not spoil the 20.
    sim::WriteRootFile("Config/tarn/bin/koba_cargoleft.cfg", "Mass = 20 ; kg\nSize = 1.2\n");
    sim::WriteRootFile("Config/Shelter.cfg", "Module = ProbeModule\n");

    OBJHANDLE cover = sim::CreateVessel("KOBA01", "TARN\\Bin\\KOBA_CargoLeft");
    ASSERT_NE(nullptr, cover) << sim::LastError();
    EXPECT_EQ(20, oapiGetEmptyMass(cover));
    EXPECT_EQ(1.2, oapiGetVesselInterface(cover)->GetSize());
    // The class name keeps the caller's spelling, not that of the file found.
    EXPECT_STREQ("TARN\\Bin\\KOBA_CargoLeft", oapiGetVesselInterface(cover)->GetClassName());

    // A registered module is found by the name a class file gives.
    OBJHANDLE shelter = sim::CreateVessel("S", "shelter");
    ASSERT_NE(nullptr, shelter) << sim::LastError();
    VESSEL *iface = oapiGetVesselInterface(shelter);
    ASSERT_NE(nullptr, iface);
    // Checked with ASSERT because the static_cast below is only valid if the object really is a
    // VESSEL2.
    ASSERT_EQ(1, iface->Version());
    EXPECT_NE(nullptr, dynamic_cast<probe::Probe *>(static_cast<VESSEL2 *>(iface)));

    OBJHANDLE d1 = sim::CreateVessel("D1", "Disk");
    ASSERT_NE(nullptr, d1) << sim::LastError();
    // D1 came from sim::CreateVessel, while D2 goes through oapiCreateVesselEx, so both ways of
    // creating a vessel have to reach the same loaded module.
    OBJHANDLE d2 = probe::CreateLanded("D2", "Disk");
    ASSERT_NE(nullptr, d2) << sim::LastError();
    EXPECT_EQ(321, oapiGetEmptyMass(d2));
    // Loaded once: both vessels were counted by the same copy of the library.
    HMODULE m = GetModuleHandleA("simdisk.DLL");
    ASSERT_NE(nullptr, m);
    CountFn count = reinterpret_cast<CountFn>(GetProcAddress(m, "DiskVesselCount"));
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(2, count());
    // LoadLibraryA of the same file, by another spelling, is the same module.
    EXPECT_EQ(m, LoadLibraryA("modules\\SIMDISK.dll"));
    // Gives back the reference LoadLibraryA took; the module has to stay loaded, as D1 and D2
    // still run its code.
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_EQ(m, GetModuleHandleA("SimDisk.dll"));
}

TEST(SimModules, ClassesThatCannotBeRunAreRefusedWithTheReason) {
    probe::FreshWorld();
    sim::WriteRootFile("Config/NoLib.cfg", "Module = Missing\n");
    sim::WriteRootFile("Modules/Broken.dll", "not a library");
    sim::WriteRootFile("Config/Broken.cfg", "Module = Broken\n");
    // Three ways to fail: a class file naming a module that has no file, a module file that is not
    // a library, and a class without a class file.
    struct Case {
        const char *cls, *reason;
    } cases[] = {{"NoLib", "Missing"}, {"Broken", "Broken"}, {"Nothing", "Nothing"}};
    for (const Case &c : cases) {
        EXPECT_EQ(nullptr, sim::CreateVessel("X", c.cls));
        EXPECT_NE(std::string::npos, sim::LastError().find(c.reason)) << sim::LastError();
    }
    // A refused creation must not leave a half-made vessel in the world's list.
    EXPECT_EQ(0u, oapiGetVesselCount());
}

TEST(SimModules, TheSoundPluginIsLoadedAtStartUp) {
    probe::FreshWorld();
    // Not loaded yet, so the handle found later must come from the ResetWorld call, which has to
    // follow the copy.
    EXPECT_EQ(nullptr, GetModuleHandleA("Sonex.dll"));
    CopyDiskModule("Modules/Plugin/Sonex.dll");
    sim::WorldOptions o;
    o.root = ".";
    ASSERT_TRUE(sim::ResetWorld(o)) << sim::LastError();
    HMODULE m = GetModuleHandleA("SONEX.DLL");
    ASSERT_NE(nullptr, m);
    EXPECT_NE(nullptr, GetProcAddress(m, "DiskBlock"));
    EXPECT_EQ(m, GetModuleHandleA("Modules\\Plugin\\sonex.dll"));
}

int FakeSound(int) { return 7; }

TEST(SimModules, NativeModulesStandInForLibraries) {
    probe::FreshWorld();
    // The table maps an export name to a function in the test program itself, so the 7 returned
    // below shows that the call reached FakeSound.
    sim::RegisterNativeModule("Sonex.dll", {{"SoundOption3", (void *)&FakeSound}});
    HMODULE m = GetModuleHandleA("sonex.dll");
    ASSERT_NE(nullptr, m);
    typedef int (*Fn)(int);
    Fn f = reinterpret_cast<Fn>(GetProcAddress(m, "SoundOption3"));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(7, f(1));
    EXPECT_EQ(nullptr, GetProcAddress(m, "soundoption3"));  // export names keep their case
    EXPECT_EQ(m, LoadLibraryA("Modules\\Plugin\\Sonex.dll"));

    // The crew add-on's block comes from the same module for every caller.
    static int block = 0;
    // The unary plus turns the lambda into a plain function pointer, which the cast to void *
    // needs. That works only without captures, hence the static block.
    sim::RegisterNativeModule("Zemo.dll", {{"GetActionStructureAdress", (void *)+[]() -> int * { return &block; }}});
    HMODULE z = LoadLibraryA("Modules\\Zemo.dll");
    ASSERT_NE(nullptr, z);
    EXPECT_EQ(z, GetModuleHandleA("ZEmo.dll"));

    sim::UnregisterNativeModule("Sonex.dll");
    EXPECT_EQ(nullptr, GetModuleHandleA("Sonex.dll"));
    // The old handle m is stale now: looking up a name that worked before must give null, while
    // Zemo stays registered.
    EXPECT_EQ(nullptr, GetProcAddress(m, "SoundOption3"));
    EXPECT_NE(nullptr, GetModuleHandleA("Zemo.dll"));
    int junk = 0;
    EXPECT_EQ(nullptr, GetProcAddress(reinterpret_cast<HMODULE>(&junk), "SoundOption3"));
    // Unlike Windows, where a null name means the running program, the lookup here gives null.
    EXPECT_EQ(nullptr, GetModuleHandleA(nullptr));
}

}  // namespace
