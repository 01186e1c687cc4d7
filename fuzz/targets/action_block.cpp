// The crew add-on's action-area block as another module could leave it:
// counts, event fields and records with any bytes. The input is a first
// byte (how many of the commands below run before the shelter exists), then
// commands of one byte each with their arguments:
//   0 usedCount = the next 4 bytes
//   1 the event pair: the next byte's bit 0 names the shelter (else the next
//     4 bytes name a vessel), bit 1 area 55 (else the next 4 bytes)
//   2 a record: its index from the next 4 bytes, up to 484 bytes from the
//     input (the length from the next 2 bytes); bit 0 of one more byte makes
//     the shelter its owner
//   3 one step           4 key 5 (the crew goes to sleep)
//   5 ten steps
// Whatever the block holds, the shelter writes nothing but its own records'
// fields, lowers no count, and takes only the events addressed to it.
#include <cstring>

#include "fuzz/FuzzSupport.h"

namespace {

// The block as it stood after the last command: kept equal to the block by
// writing the input's own changes into both and, after a step or a key, by
// taking over the changes the check allowed. Large: kept off the stack.
ActionAreaBlock before;

// What a step or a key may have changed: only `active` of the shelter's own
// records (in use, area 55), usedCount never; a step (which polls) empties
// the event pair when it was the shelter's, and nothing else touches it.
void CheckBlockChange(uint32_t self, bool polled) {
    const ActionAreaBlock &now = fuzz::ActionBlockSeen();
    // One comparison of all records; record by record only when it differs.
    if (memcmp(before.records, now.records, sizeof now.records) != 0) {
        for (int i = 0; i < ACTION_AREA_RECORDS; i++) {
            ActionArea &a = before.records[i];
            const ActionArea &b = now.records[i];
            if (memcmp(&a, &b, sizeof a) == 0) continue;
            FUZZ_CHECK(a.inUse == 1 && a.ownerVessel == self && a.areaId == KOBA_UNCRYO_AREA);
            ActionArea same = b;
            same.active = a.active;
            FUZZ_CHECK(memcmp(&a, &same, sizeof a) == 0);
            a.active = b.active;
        }
    }
    FUZZ_CHECK(memcmp(before.addonPrivate, now.addonPrivate, sizeof now.addonPrivate) == 0);
    FUZZ_CHECK(now.usedCount == before.usedCount);
    if (!polled || before.eventVessel != self) {
        FUZZ_CHECK(now.eventVessel == before.eventVessel && now.eventAreaId == before.eventAreaId);
    } else {
        FUZZ_CHECK(now.eventVessel == 0 && now.eventAreaId == 0);
    }
    before.eventVessel = now.eventVessel;
    before.eventAreaId = now.eventAreaId;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::StartWorld();
    ActionAreaBlock &block = fuzz::ActionBlock();
    int early = in.Byte() % 8;
    ShuttlePB *v = nullptr;
    uint32_t self = 0;
    // Handles grow by one a vessel: the shelter will be the next.
    uint32_t next = HandleToU32(sim::CreateVessel("Probe", fuzz::PLAIN_CLASS)) + 1;

    // Only steps and keys run the module after this (the shelter's creation
    // is taken as it is): between them before and the block stay equal.
    memcpy(&before, &block, sizeof block);
    for (int n = 0; n < 48; n++) {
        if (!v && n >= early) {
            v = fuzz::CreateShelter("KOBA1", {"ZEMOCREW Capt-Ann-35-70-80", "ZEMOCREW -Bo-20-60-60", fuzz::INFLATED});
            FUZZ_CHECK(v != nullptr);
            self = HandleToU32(v->GetHandle());
            FUZZ_CHECK(self == next);
            memcpy(&before, &block, sizeof block);
        }
        if (in.Done()) break;
        uint8_t op = in.Byte() % 6;
        if (op >= 3 && !v) continue;  // steps and keys wait for the shelter
        switch (op) {
        case 0: before.usedCount = block.usedCount = in.I32(); break;
        case 1: {
            uint8_t f = in.Byte();
            before.eventVessel = block.eventVessel = (f & 1) ? next : in.U32();
            before.eventAreaId = block.eventAreaId = (f & 2) ? KOBA_UNCRYO_AREA : in.I32();
            break;
        }
        case 2: {
            int i = (int)(in.U32() % ACTION_AREA_RECORDS);
            ActionArea &a = block.records[i];
            size_t len = (in.Byte() | (size_t)in.Byte() << 8) % (sizeof a + 1);
            std::string bytes = in.Bytes(len);
            memcpy(&a, bytes.data(), bytes.size());
            if (in.Byte() & 1) a.ownerVessel = next;
            before.records[i] = a;
            break;
        }
        case 3:
            fuzz::Steps(1);
            CheckBlockChange(self, true);
            break;
        case 4:
            sim::PressKey(v->GetHandle(), 0x06);
            CheckBlockChange(self, false);
            break;
        case 5:
            fuzz::Steps(10);
            CheckBlockChange(self, true);
            break;
        }
        if (v) fuzz::CheckShelter(v);
        if (v) fuzz::Trace("op %d: cryo %d, event %u/%d", op, v->cryoActive, block.eventVessel, block.eventAreaId);
    }
    if (!v) return 0;
    fuzz::Steps(5);
    CheckBlockChange(self, true);
    fuzz::CheckShelter(v);
    fuzz::Trace("areas declared %d, cryo %d, usedCount %d, event %u/%d", v->crewManager.actionAreaCount, v->cryoActive,
                block.usedCount, block.eventVessel, block.eventAreaId);
    return 0;
}
