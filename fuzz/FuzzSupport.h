// What every fuzz target shares: a reader over the input bytes, one world
// in this process with the shelter's module and stand-ins for the crew
// add-on's vessels, and checks of what must hold after any input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/world/ShelterWorld.h"
#include "vessel/ShuttlePB.h"

// A broken check aborts, so that libFuzzer keeps the input and the replay
// test fails with the check's text.
#define FUZZ_CHECK(cond)                                        \
    do {                                                        \
        if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond);   \
    } while (0)

namespace fuzz {

[[noreturn]] void Fail(const char *file, int line, const char *what);

// A line on standard error when FUZZ_TRACE is set: what an input did, for
// the one who reads a corpus file.
void Trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The input, taken from the front. Past the end every read gives zeros or
// empty texts, so that a short input is still a whole case.
class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size), pos_(0) {}
    bool Done() const { return pos_ >= size_; }
    size_t Left() const { return size_ - pos_; }
    uint8_t Byte();
    uint32_t U32();
    int32_t I32() { return (int32_t)U32(); }
    // A value in lo..hi (inclusive).
    int Range(int lo, int hi);
    // Eight bytes as they are: any double, NaN and infinities included.
    double RawDouble();
    // The bytes up to the next '\n' (not included) or the end.
    std::string Line();
    // At most n bytes.
    std::string Bytes(size_t n);
    // The rest.
    std::string Rest();

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_;
};

// The lines of a text, split at '\n' (a '\r' before it stays in the line), at
// most maxLines of them.
std::vector<std::string> SplitLines(const std::string &text, size_t maxLines);

// Length of a text held in a buffer of size bytes; -1 when no terminator lies
// inside the buffer.
int TerminatedLength(const char *buffer, size_t size);

// ---- The world -----------------------------------------------------------

const char *const SHELTER_CLASS = "KOBA_Fuzz";
const char *const PLAIN_CLASS = testworld::PLAIN_CLASS;
const double SHELTER_BARE_MASS = testworld::SHELTER_BARE_MASS;
const char *const INFLATED = testworld::INFLATED_LINE;

enum AddonVersion { VERSION_NONE, VERSION_OLD, VERSION_CURRENT };

// The crew add-on's action-area block, as its module "Modules\\Zemo.dll"
// hands it out in every world of the process; cleared by StartWorld.
ActionAreaBlock &ActionBlock();
// The same, to look at only.
const ActionAreaBlock &ActionBlockSeen();

// A fresh shared test world for one input, in one temporary root made for the
// process:
// the shelter's module and the cover classes registered, the crew add-on
// installed (its module file and, as asked, its version file, its block
// cleared), the stand-in crew vessel class "ZEmo" registered, no files left
// from the last input.
void StartWorld(AddonVersion version = VERSION_CURRENT);
// The root folder of the process's world (absolute).
const std::string &Root();
// Writes a file under the root (folders created); false when it cannot.
bool WriteFile(const std::string &relPath, const std::string &content);
bool FileExists(const std::string &relPath);

// For the replay driver's order check: while on, StartWorld also proves that
// the world it made is the clean one (no vessel, time 0, the action-area
// block all zero, the root holding exactly the add-on's files) and fails
// when it is not.
void SetCheckStart(bool on);
// What an input left behind, for comparing two runs of it: every vessel
// (name, class, saved lines) in order, the time, and every file under the
// root with its bytes (the sound client's log left out).
std::string WorldDigest();

// A shelter through the host's whole life cycle, its scenario block given
// (clbkLoadStateEx only when the block is not empty). Flying 100 km up, as
// the walkers below are placed around it.
ShuttlePB *CreateShelter(const std::string &name, const std::vector<std::string> &lines = {});

// A vessel of the crew add-on's class "ZEmo", with two child-side points of
// which the last is "Z-Em" carrying (age, pulse, weight) in its position,
// placed at offset (m) in the frame of ref. Null when the host refused the
// name.
OBJHANDLE CreateCrewVessel(const std::string &name, OBJHANDLE ref, const VECTOR3 &offset,
                           const VECTOR3 &agePulseWeight);

// Steps the world n times.
void Steps(int n);

// What must hold for a shelter after anything: the texts of the roster and of
// the vessel terminated, the roster within its seats, every stored name made
// only of letters, digits and blanks, the crew mass equal to the members'
// weights and the empty mass equal to the bare shelter plus that crew.
void CheckShelter(ShuttlePB *v);

// The module's own lines of a save (ZEMOCREW, O2_TANK, SAVEVARnn), in order.
std::vector<std::string> ModuleLines(const std::vector<std::string> &saved);

// Save, load into a new shelter, save again: the second save holds the first
// one's module lines except the members the reader refuses by design (dead,
// pulse 0, or without a name), and a third round changes nothing more.
void CheckSaveRoundTrip(ShuttlePB *v);

}  // namespace fuzz
