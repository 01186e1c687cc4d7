// Nobody waits for ever: random runs with docking changes, crowds at full
// shelters, leftover carriers, and the whole world saved and loaded again in
// the middle. After each round, once seats are free and time has passed,
// nobody is in a carrier or walking towards a vessel that has room, and every
// person is in exactly one place.
#include <gtest/gtest.h>

#include <cstring>

#include "crew/CarrierTable.h"
#include "tests/properties/RandomRun.h"

namespace {

void ExpectEveryoneOnce(const prop::RandomRun &run, const std::string &what, bool *failed) {
    std::string wrong = prop::EveryoneOnce(run.population);
    if (wrong.empty()) return;
    ADD_FAILURE() << what << ": " << wrong;
    *failed = true;
}

// The vessel a walker is walking to, by its saved line; null when none.
OBJHANDLE WalkTarget(OBJHANDLE walker) {
    for (const std::string &l : sim::SaveVesselLines(walker))
        if (l.compare(0, 12, "ZEMO_WALKTO ") == 0) return sim::FindVessel(l.substr(12));
    return nullptr;
}

bool HasRoom(OBJHANDLE h) {
    prop::Airlock a;
    return h && prop::ReadAirlock(h, &a) && a.HasRoom();
}

void ExpectNobodyWaitingForRoom(const std::string &what, bool *failed) {
    for (OBJHANDLE h : sim::Vessels()) {
        VESSEL *v = sim::Interface(h);
        if (!v->GetClassName() || std::string(v->GetClassName()) != ZEMO_CLASS_NAME) continue;
        std::string name = v->GetName();
        if (name.compare(0, 5, "ZEmoT") == 0) {
            if (prop::CarrierCanBeTakenIn(h) && HasRoom(sim::FindVessel(name.substr(5)))) {
                ADD_FAILURE() << what << ": " << name << " still waits for a vessel with room";
                *failed = true;
            }
        } else if (HasRoom(WalkTarget(h))) {
            ADD_FAILURE() << what << ": " << name << " still walks to " << sim::Interface(WalkTarget(h))->GetName()
                          << ", which has room";
            *failed = true;
        }
    }
}

class LivenessTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(LivenessTest, NobodyWaitsForRoomThatIsThere) {
    prop::RandomRun run(GetParam(), true);
    std::string why;
    ASSERT_TRUE(run.Start(&why)) << why;
    bool failed = false;
    for (int round = 1; round <= 3 && !failed; round++) {
        run.Run(50, [&](const std::string &what) {
            if (!failed) ExpectEveryoneOnce(run, what, &failed);
        });
        if (failed) break;
        run.Settle(150.0);
        std::string what = "round " + std::to_string(round) + " settled";
        ExpectEveryoneOnce(run, what, &failed);
        ExpectNobodyWaitingForRoom(what, &failed);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LivenessTest, ::testing::Values(21u, 22u, 23u, 24u, 25u, 26u));

// The worlds in which a carrier waits for a seat, or for a shelter that can
// take nobody any more, beside transfers that have nothing to do with it.
const DWORD KEY_E = 0x12;

std::string Line(const char *name, int age) { return std::string("ZEMOCREW -") + name + "-" + std::to_string(age) + "-70-70"; }

ShuttlePB *Shelter(const std::string &name, double lng, std::vector<std::string> crew) {
    ShuttlePB *s = prop::MakeShelter(name, lng, crew);
    EXPECT_TRUE(s) << name;
    return s;
}

std::string PlaceOf(const std::string &person) {
    prop::Census c = prop::TakeCensus();
    auto it = c.find(person);
    if (it == c.end() || it->second.size() != 1) return "not in one place";
    return it->second[0];
}

// Everyone once, and after the time given nobody waits for room that is there.
void ExpectSettled(const std::set<std::string> &population, double seconds) {
    bool failed = false;
    sim::Step((int)(seconds / 0.05));
    std::string wrong = prop::EveryoneOnce(population);
    EXPECT_TRUE(wrong.empty()) << wrong;
    ExpectNobodyWaitingForRoom("settled", &failed);
}

// KOBA2 sends Pb to KOBA1, which fills up before its scan: the carrier waits
// at the full shelter. Meanwhile KOBA3 sends Pc to KOBA4, again and again.
TEST(LivenessWorlds, AnUnrelatedPairTransfersWhileACarrierWaitsAtAFullShelter) {
    std::string why;
    ASSERT_TRUE(prop::StartWorld(&why)) << why;
    ShuttlePB *k1 = Shelter("KOBA1", 0, {Line("Pa", 30), Line("Pd", 31), Line("Pe", 32)});
    ShuttlePB *k2 = Shelter("KOBA2", 0.001, {Line("Pb", 33)});
    ShuttlePB *k3 = Shelter("KOBA3", 0.01, {Line("Pc", 34), Line("Pf", 35), Line("Pg", 36)});
    ShuttlePB *k4 = Shelter("KOBA4", 0.011, {});
    ASSERT_TRUE(k1 && k2 && k3 && k4);
    ASSERT_EQ(sim::DockVessels(k2->GetHandle(), k1->GetHandle()), 0);
    ASSERT_EQ(sim::DockVessels(k3->GetHandle(), k4->GetHandle()), 0);
    sim::PressKey(k2->GetHandle(), KEY_E);
    ASSERT_TRUE(sim::FindVessel("ZEmoTKOBA1"));
    ASSERT_EQ(k1->crewManager.AddMember("Ph", 40, 70, 70, ""), 1);  // the fourth seat taken
    sim::Step(10);
    ASSERT_TRUE(sim::FindVessel("ZEmoTKOBA1")) << "it waits";
    // Each of KOBA3's people goes over while the carrier waits.
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        sim::PressKey(k3->GetHandle(), KEY_E);
        EXPECT_NE(std::string(k3->message).find("Transfer to docked ship Ok"), std::string::npos) << k3->message;
        sim::Step(10);
    }
    for (const char *person : {"Pc", "Pf", "Pg"}) EXPECT_EQ(PlaceOf(person), "KOBA4") << person;
    EXPECT_EQ(PlaceOf("Pb"), "carrier ZEmoTKOBA1");
    ExpectSettled({"Pa", "Pb", "Pc", "Pd", "Pe", "Pf", "Pg", "Ph"}, 30);
}

// The carrier for the full KOBA1 waits; E on KOBA1 sends one of its people
// to the docked KOBA2, which frees the seat the carrier waits for.
TEST(LivenessWorlds, TheFullShelterFreesTheSeatItsCarrierWaitsFor) {
    std::string why;
    ASSERT_TRUE(prop::StartWorld(&why)) << why;
    ShuttlePB *k1 = Shelter("KOBA1", 0, {Line("Pa", 30), Line("Pd", 31), Line("Pe", 32)});
    ShuttlePB *k2 = Shelter("KOBA2", 0.001, {Line("Pb", 33)});
    ASSERT_TRUE(k1 && k2);
    ASSERT_EQ(sim::DockVessels(k2->GetHandle(), k1->GetHandle()), 0);
    sim::PressKey(k2->GetHandle(), KEY_E);
    ASSERT_EQ(k1->crewManager.AddMember("Ph", 40, 70, 70, ""), 1);
    sim::Step(10);
    ASSERT_EQ(PlaceOf("Pb"), "carrier ZEmoTKOBA1");
    sim::PressKey(k1->GetHandle(), KEY_E);  // slot 0: Pa
    EXPECT_NE(std::string(k1->message).find("Transfer to docked ship Ok - Pa"), std::string::npos) << k1->message;
    sim::Step(10);
    EXPECT_EQ(PlaceOf("Pa"), "KOBA2");
    EXPECT_EQ(PlaceOf("Pb"), "KOBA1");
    ExpectSettled({"Pa", "Pb", "Pd", "Pe", "Ph"}, 10);
}

// KOBA1 is destroyed while the carrier KOBA2 sent it is on its way; the world
// is saved and loaded again. The wreck hands the person on through its
// airlock, and says so: back to the docked KOBA2, or, with nobody docked,
// outside on foot.
TEST(LivenessWorlds, ACarrierToAShelterDestroyedInFlightGoesOn) {
    struct Case {
        bool undocked;
        const char *place, *message;
    } cases[] = {
        {false, "KOBA2", "\"Pb\" could not enter the destroyed KOBA and was transfered to the docked ship"},
        {true, "walker", "\"Pb\" could not enter the destroyed KOBA and left on EVA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        std::string why;
        ASSERT_TRUE(prop::StartWorld(&why)) << why;
        ShuttlePB *k1 = Shelter("KOBA1", 0, {Line("Pa", 30)});
        ShuttlePB *k2 = Shelter("KOBA2", 0.001, {Line("Pb", 33), Line("Pc", 34)});
        ASSERT_TRUE(k1 && k2);
        ASSERT_EQ(sim::DockVessels(k2->GetHandle(), k1->GetHandle()), 0);
        sim::PressKey(k2->GetHandle(), KEY_E);  // Pb
        ASSERT_TRUE(sim::FindVessel("ZEmoTKOBA1"));
        k1->DestroyVessel("Destroyed by temperature");
        if (c.undocked) sim::UndockVessel(k2->GetHandle());
        const std::string path = sim::Options().root + "/destroyed.scn";
        ASSERT_TRUE(sim::SaveScenario(path)) << sim::LastError();
        for (OBJHANDLE h : sim::Vessels()) sim::DeleteVessel(h);
        ASSERT_TRUE(sim::LoadScenario(path)) << sim::LastError();
        OBJHANDLE wreck = sim::FindVessel("KOBA1");
        ASSERT_TRUE(wreck && sim::FindVessel("ZEmoTKOBA1"));
        sim::Step(30);
        EXPECT_EQ(PlaceOf("Pb"), c.place);
        EXPECT_STREQ(sim::As<ShuttlePB>(wreck)->message, c.message);
        EXPECT_FALSE(sim::FindVessel("ZEmoTKOBA1"));
        ExpectSettled({"Pb", "Pc"}, 30);  // Pa died with the shelter
    }
}

// A carrier saved in flight to the sleeping KOBA1 comes back without its
// "Z-Em" point, in a module that kept no record of it (a new process): its
// person is in the transfer file. Once KOBA1 wakes it is taken in, and KOBA1
// takes transfers again.
TEST(LivenessWorlds, ACarrierThatLostItsPointStillBringsItsPerson) {
    std::string why;
    ASSERT_TRUE(prop::StartWorld(&why)) << why;
    ShuttlePB *k1 = Shelter("KOBA1", 0, {Line("Pa", 30)});
    ShuttlePB *k2 = Shelter("KOBA2", 0.001, {Line("Pb", 33), Line("Pc", 34)});
    ASSERT_TRUE(k1 && k2);
    ASSERT_EQ(sim::DockVessels(k2->GetHandle(), k1->GetHandle()), 0);
    sim::PressKey(k2->GetHandle(), KEY_E);  // Pb
    sim::PressKey(k1->GetHandle(), 0x06);   // key 5 before KOBA1's scan: asleep, the door shut
    OBJHANDLE carrier = sim::FindVessel("ZEmoTKOBA1");
    ASSERT_TRUE(carrier);
    VESSEL *c = sim::Interface(carrier);
    ASSERT_EQ(c->AttachmentCount(true), 2u);
    c->DelAttachment(c->GetAttachmentHandle(true, 1));
    memset(carrierTable, 0, sizeof(carrierTable));
    sim::Step(10);
    EXPECT_EQ(PlaceOf("Pb"), "transfer file without a carrier");
    sim::UndockVessel(k2->GetHandle());
    ASSERT_EQ(sim::DockVessels(k2->GetHandle(), k1->GetHandle()), 0);  // a docking wakes the crew
    sim::Step(10);
    EXPECT_EQ(PlaceOf("Pb"), "KOBA1");
    EXPECT_NE(std::string(k1->message).find("\"Pb\" aged 33 was transfered to KOBA"), std::string::npos) << k1->message;
    sim::PressKey(k2->GetHandle(), KEY_E);  // Pc
    EXPECT_NE(std::string(k2->message).find("Transfer to docked ship Ok - Pc"), std::string::npos) << k2->message;
    ExpectSettled({"Pa", "Pb", "Pc"}, 10);
    EXPECT_EQ(PlaceOf("Pc"), "KOBA1");
}

}  // namespace
