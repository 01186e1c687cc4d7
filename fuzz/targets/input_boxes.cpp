// Texts typed into the add-crew dialog's input boxes, mixed with the keys
// and steps around them. The input is a list of commands, one byte each
// followed by its argument:
//   0 key M (the dialog starts)  1 answer the open box with the next line
//   2 escape the open box        3 one step
//   4 a key: the next byte picks 1, 2, E or 5
//   5 the box callback itself, with the next byte as the dialog's step and
//     the next line as the text, in a buffer of exactly its size
// After every command the shelter must be consistent; at the end its save
// must load back.
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"

namespace {

const DWORD KEY_M = 0x32;
const DWORD KEYS[4] = {0x02, 0x03, 0x12, 0x06};  // 1, 2, E, 5

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    fuzz::StartWorld();
    ShuttlePB *v = fuzz::CreateShelter("KOBA1", {fuzz::INFLATED});
    FUZZ_CHECK(v != nullptr);
    OBJHANDLE h = v->GetHandle();

    for (int n = 0; n < 64 && !in.Done(); n++) {
        switch (in.Byte() % 6) {
        case 0: sim::PressKey(h, KEY_M); break;
        case 1: {
            std::string text = in.Line();
            int r = sim::AnswerInputBox(text);
            FUZZ_CHECK(r >= -1 && r <= 1);
            break;
        }
        case 2: sim::EscapeInputBox(); break;
        case 3: fuzz::Steps(1); break;
        case 4: sim::PressKey(h, KEYS[in.Byte() % 4]); break;
        case 5: {
            char step = (char)in.Byte();
            std::string text = in.Line();
            char *buf = (char *)malloc(text.size() + 1);
            memcpy(buf, text.c_str(), text.size() + 1);
            AddCrewInput saved = v->addCrewInput;
            v->addCrewInput.addCrewStep = step;
            bool took = AddCrewInputClbk(0, buf, &v->addCrewInput);
            size_t len = strlen(buf);
            // Answers of 2 to 38 characters are taken, and only they.
            FUZZ_CHECK(took == (len >= 2 && len <= 38));
            free(buf);
            v->addCrewInput = saved;
            break;
        }
        }
        fuzz::CheckShelter(v);
        FUZZ_CHECK(v->addCrewInput.addCrewStep >= 0 && v->addCrewInput.addCrewStep <= 7);
    }
    fuzz::Steps(2);
    fuzz::CheckShelter(v);
    fuzz::CheckSaveRoundTrip(v);
    return 0;
}
