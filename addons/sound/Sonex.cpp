// The sound add-on stand-in. It plays nothing: it keeps what a vessel asked
// for (loaded and playing waves, options, replaced stock sounds) and prints
// every call that reaches it as a "sound" transcript line, so that a run shows
// exactly which sound requests a vessel made and in which order.
//
// Variants of the build leave out one export (KOBA_SONEX_WITHOUT_SETFREQUENCY,
// KOBA_SONEX_WITHOUT_SOUNDID), to stand for older installations.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "addons/sound/SonexAddon.h"
#include "host/Host.h"
#include "sim/SimExtensions.h"

namespace {

struct SoundSlot {
    OBJHANDLE vessel = nullptr;
    bool loaded[SONEX_MAX_WAVES] = {};
    bool playing[SONEX_MAX_WAVES] = {};
    int frequency[SONEX_MAX_WAVES] = {};
    int option[SONEX_MAX_OPTION + 1] = {};
    std::string stock[64];
};

// Slot i belongs to sound id i.
std::vector<SoundSlot> slots;

// Texts that come from the caller are cut and cleaned before they go into a
// transcript line: a line end or other control character would break the
// one-event-a-line form of the transcript.
std::string Printable(const char *text, size_t limit = 200) {
    if (!text) return "(null)";
    std::string out;
    for (size_t i = 0; i < limit && text[i]; ++i) {
        unsigned char c = (unsigned char)text[i];
        out += (c < 0x20 || c == 0x7f) ? '?' : (char)c;
    }
    return out.empty() ? "\"\"" : out;
}

void Line(const std::string &text) { SimTranscriptLine("sound", text.c_str()); }

std::string Num(int v) { return std::to_string(v); }

SoundSlot *Slot(int id) {
    if (id < 0 || id >= (int)slots.size()) return nullptr;
    return &slots[(size_t)id];
}

bool WaveOk(int wave) { return wave >= 0 && wave < SONEX_MAX_WAVES; }

int Play(const char *fn, int id, int wave, int loop, int volume, int frequency, bool exclusive) {
    Line(std::string(fn) + " " + Num(id) + " " + Num(wave) + " " + Num(loop) + " " + Num(volume) +
         " " + Num(frequency));
    SoundSlot *s = Slot(id);
    if (!s || !WaveOk(wave) || !s->loaded[wave]) return 0;
    if (exclusive)
        for (bool &p : s->playing) p = false;
    s->playing[wave] = true;
    s->frequency[wave] = frequency;
    return 1;
}

}  // namespace

DLLCLBK int LoadVesselWaveSonex3(int id, int wave, const char *file, int type) {
    Line("LoadVesselWaveSonex3 " + Num(id) + " " + Num(wave) + " " + Printable(file) + " " + Num(type));
    SoundSlot *s = Slot(id);
    if (!s || !WaveOk(wave) || !file) return 0;
    s->loaded[wave] = true;
    return 1;
}

DLLCLBK int PlayVesselWaveSonex3(int id, int wave, int loop, int volume, int frequency) {
    return Play("PlayVesselWaveSonex3", id, wave, loop, volume, frequency, false);
}

DLLCLBK int PlayVesselExclusiveWaveSonex3(int id, int wave, int loop, int volume, int frequency) {
    return Play("PlayVesselExclusiveWaveSonex3", id, wave, loop, volume, frequency, true);
}

DLLCLBK int StopVesselWave3(int id, int wave) {
    Line("StopVesselWave3 " + Num(id) + " " + Num(wave));
    SoundSlot *s = Slot(id);
    if (!s || !WaveOk(wave)) return 0;
    s->playing[wave] = false;
    return 1;
}

DLLCLBK int IsPlayingVesselWave3(int id, int wave) {
    Line("IsPlayingVesselWave3 " + Num(id) + " " + Num(wave));
    SoundSlot *s = Slot(id);
    return (s && WaveOk(wave) && s->playing[wave]) ? 1 : 0;
}

// The stand-in has no radio channel of its own: a radio wave is one of the
// vessel's waves like any other.
DLLCLBK int IsPlayingRadioVesselWave(int id, int wave) {
    Line("IsPlayingRadioVesselWave " + Num(id) + " " + Num(wave));
    SoundSlot *s = Slot(id);
    return (s && WaveOk(wave) && s->playing[wave]) ? 1 : 0;
}

DLLCLBK int SoundOption3(int id, int option, int value) {
    Line("SoundOption3 " + Num(id) + " " + Num(option) + " " + Num(value));
    SoundSlot *s = Slot(id);
    if (!s || option < 1 || option > SONEX_MAX_OPTION) return 0;
    s->option[option] = value;
    return 1;
}

#if !defined(KOBA_SONEX_WITHOUT_SETFREQUENCY)
DLLCLBK int SetFrequency(int id, int wave, int frequency) {
    Line("SetFrequency " + Num(id) + " " + Num(wave) + " " + Num(frequency));
    SoundSlot *s = Slot(id);
    if (!s || !WaveOk(wave)) return 0;
    s->frequency[wave] = frequency;
    return 1;
}
#endif

#if !defined(KOBA_SONEX_WITHOUT_SOUNDID)
// The vessel is named in the line by its name, which stays the same from run
// to run (its handle need not).
DLLCLBK int GetVesselSoundID3(OBJHANDLE vessel) {
    VESSEL *v = vessel ? oapiGetVesselInterface(vessel) : nullptr;
    std::string name = v ? Printable(v->GetName(), 95) : (vessel ? "?" : "(null)");
    int id = -1;
    if (v) {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].vessel == vessel) id = (int)i;
        if (id < 0 && (int)slots.size() < SONEX_MAX_IDS) {
            slots.emplace_back();
            slots.back().vessel = vessel;
            id = (int)slots.size() - 1;
        }
    }
    Line("GetVesselSoundID3 " + name + " " + Num(id));
    return id;
}
#endif

DLLCLBK int ReplaceStockSonex3(int id, const char *path, int stockSound) {
    Line("ReplaceStockSonex3 " + Num(id) + " " + Printable(path) + " " + Num(stockSound));
    SoundSlot *s = Slot(id);
    if (!s || !path || stockSound < 0 || stockSound >= 64) return 0;
    s->stock[stockSound] = Printable(path);
    return 1;
}

DLLCLBK int GetVersionSonex3(void) {
    Line("GetVersionSonex3");
    return SONEX_VERSION;
}
