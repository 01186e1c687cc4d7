// Input: keys pressed on a vessel and the input box.
#include "sim/WorldState.h"

#include <algorithm>
#include <cstring>

#include "sim/Cp1252.h"

namespace sim {

namespace {

// Carries key presses to a vessel's second callback interface and runs the world's single input
// box. OpenInputBox fills the box and raises its generation, AnswerInputBox hands the text to the
// stored callback, and EscapeInputBox closes the box without calling it. Closing just clears the
// open flag, so the getters test that flag before they read the other fields.
const char *NameOr(uint32_t handle) {
    HostVesselData *v = RecordOf(U32ToHandle(handle));
    return v ? v->name.c_str() : "-";
}

}  // namespace

int PressKey(OBJHANDLE vessel, DWORD key, bool shift, bool ctrl) {
    HostVesselData *v = RecordOf(vessel);
    if (!v || !v->iface2) return -1;
    char kstate[256];
    memset(kstate, 0, sizeof kstate);
    // The high bit of a key's byte marks it as held; the rest of the table stays zero.
    if (shift) kstate[0x2A] = (char)0x80;
    if (ctrl) kstate[0x1D] = (char)0x80;
    CallbackScope scope(v);
    return v->iface2->clbkConsumeBufferedKey(key, true, kstate);
}

void OpenInputBox(const char *title, InputBoxClbk clbk, void *usrdata) {
    WorldState &w = W();
    w.inputBox.open = true;
    w.inputBox.title = title ? title : "";
    w.inputBox.callback = clbk;
    w.inputBox.userData = usrdata;
    w.inputBox.vessel = w.currentVessel.empty() ? 0 : w.currentVessel.back();
    ++w.inputBox.generation;
    Transcript("inputbox", TranscriptName(NameOr(w.inputBox.vessel)) + " " + QuoteText(w.inputBox.title));
}

bool InputBoxOpen() { return W().inputBox.open; }
std::string InputBoxTitle() { return W().inputBox.open ? W().inputBox.title : std::string(); }
OBJHANDLE InputBoxVessel() { return W().inputBox.open ? U32ToHandle(W().inputBox.vessel) : nullptr; }

int AnswerInputBox(const std::string &text) {
    WorldState &w = W();
    if (!w.inputBox.open) return -1;
    // A copy, because the callback may open another box and overwrite the vessel and generation
    // needed below.
    InputBox box = w.inputBox;
    // The answer crosses into the module: its code page, in a writable copy
    // with room to spare.
    const std::string given = Utf8ToCp1252(text);
    std::vector<char> buf(std::max<size_t>(given.size() + 1, 256), 0);
    memcpy(buf.data(), given.data(), given.size());
    bool ok = false;
    // Lines written during the callback are held back so that the "input" line, whose verdict is
    // known only afterwards, still comes before them.
    HoldTranscript(true);
    if (box.callback) {
        CallbackScope scope(RecordOf(U32ToHandle(box.vessel)));
        ok = box.callback(&w.inputBox, buf.data(), box.userData);
    }
    HoldTranscript(false);
    std::vector<std::string> held = TakeHeldTranscript();
    Transcript("input", TranscriptName(NameOr(box.vessel)) + " " + QuoteText(given) + (ok ? " accepted" : " refused"));
    for (auto &l : held) WriteTranscriptLine(l);
    // A callback that opened the next box leaves that one open.
    if (w.inputBox.generation == box.generation && ok) w.inputBox.open = false;
    // A refused answer, or a box without a callback, gives 0 and leaves the box open for another
    // try.
    return ok ? 1 : 0;
}

bool EscapeInputBox() {
    WorldState &w = W();
    if (!w.inputBox.open) return false;
    w.inputBox.open = false;
    return true;
}

}  // namespace sim
