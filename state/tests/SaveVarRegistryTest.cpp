// The registry's lines: the save format and the reader.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"
#include "state/SaveVarRegistry.h"

namespace {

std::string Mark() { return std::string(1, '\xA7'); }

// A vessel whose scenario block is exactly its registry's lines.
class RegistryVessel final : public VESSEL2 {
public:
    RegistryVessel(OBJHANDLE h, int fm) : VESSEL2(h, fm) { reg.Clear(); }
    void clbkSaveState(FILEHANDLE scn) override { reg.SaveState(scn); }
    void clbkLoadStateEx(FILEHANDLE scn, void *status) override {
        char *line = 0;
        while (oapiReadScenario_nextline(scn, line)) {
            if (reg.ParseScenarioLine(line) != 1) ParseScenarioLineEx(line, status);
        }
    }
    SaveVarRegistry reg;
};

VESSEL *InitRegistryVessel(OBJHANDLE h, int fm) { return new RegistryVessel(h, fm); }
void ExitRegistryVessel(VESSEL *v) { delete static_cast<RegistryVessel *>(v); }

class RegistrySaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim::ResetTestWorld()) << sim::LastError();
        sim::RegisterModule("RegistryTest", InitRegistryVessel, ExitRegistryVessel);
        sim::RegisterClass("RegistryVessel", "RegistryTest");
        OBJHANDLE h = sim::CreateVessel("R", "RegistryVessel");
        ASSERT_TRUE(h) << sim::LastError();
        vessel = sim::As<RegistryVessel>(h);
    }
    std::vector<std::string> Lines() { return sim::SaveVesselLines(vessel->GetHandle()); }
    RegistryVessel *vessel = nullptr;
};

}  // namespace

TEST_F(RegistrySaveTest, ShelterLayout) {
    double o2 = 100, inflate = -0.2;
    int cryo = 0, destroyed = 0;
    SaveVarRegistry &r = vessel->reg;
    r.RegisterNamed("O2_TANK", &o2);
    r.RegisterDouble(0, &inflate);
    r.RegisterInt(1, &cryo);
    r.RegisterInt(2, &destroyed);
    EXPECT_EQ(Lines(), std::vector<std::string>(
                           {"O2_TANK 100.00", "SAVEVAR00 0" + Mark() + "-0.20,1" + Mark() + "0,2" + Mark() + "0,"}));
}

TEST_F(RegistrySaveTest, DoublesKeepTwoDecimals) {
    double a = 87.456, b = 0.004, c = 0.006, d = -3.0;
    SaveVarRegistry &r = vessel->reg;
    r.RegisterNamed("FIRST", &a);
    r.RegisterNamed("SECOND", &d);
    r.RegisterDouble(0, &b);
    r.RegisterDouble(1, &c);
    EXPECT_EQ(Lines(), std::vector<std::string>({"FIRST 87.46", "SECOND -3.00",
                                                 "SAVEVAR00 0" + Mark() + "0.00,1" + Mark() + "0.01,"}));
}

TEST_F(RegistrySaveTest, GapsLeaveNoTraceAndOnlyNamedWritesNoSaveVar) {
    int x = 4, y = -17;
    double n = 1;
    SaveVarRegistry &r = vessel->reg;
    r.RegisterNamed("NAMED", &n);
    EXPECT_EQ(Lines(), std::vector<std::string>({"NAMED 1.00"}));
    r.RegisterInt(3, &x);
    r.RegisterInt(998, &y);
    EXPECT_EQ(Lines(), std::vector<std::string>({"NAMED 1.00", "SAVEVAR00 3" + Mark() + "4,998" + Mark() + "-17,"}));
}

TEST_F(RegistrySaveTest, NothingRegisteredWritesNothing) { EXPECT_TRUE(Lines().empty()); }

TEST_F(RegistrySaveTest, ChunksCloseOncePastTwoHundredCharacters) {
    int vars[60] = {};
    SaveVarRegistry &r = vessel->reg;
    for (int i = 0; i < 60; ++i) r.RegisterInt(i, &vars[i]);
    // Items "i<mark>0,": 4 characters for 0..9 (40), 5 for 10..59. After
    // item 41 the text holds 40 + 32 x 5 = 200 characters, not more than
    // 200; item 42 takes it to 205, so the line closes before item 43.
    std::string first, second;
    for (int i = 0; i <= 42; ++i) first += std::to_string(i) + Mark() + "0,";
    for (int i = 43; i < 60; ++i) second += std::to_string(i) + Mark() + "0,";
    ASSERT_EQ(first.size(), 205u);
    EXPECT_EQ(Lines(), std::vector<std::string>({"SAVEVAR00 " + first, "SAVEVAR01 " + second}));
}

TEST_F(RegistrySaveTest, LoadsBackWhatItSaved) {
    int vars[60];
    double d = 12.34;
    SaveVarRegistry &r = vessel->reg;
    for (int i = 0; i < 60; ++i) {
        vars[i] = i * 1000 - 7;
        r.RegisterInt(i, &vars[i]);
    }
    r.RegisterDouble(200, &d);
    std::vector<std::string> saved = Lines();
    ASSERT_GE(saved.size(), 3u);  // the ints take more than one line
    for (int i = 0; i < 60; ++i) vars[i] = 0;
    d = 0;
    for (std::string line : saved) {
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        EXPECT_EQ(r.ParseScenarioLine(buf.data()), 1) << line;
    }
    for (int i = 0; i < 60; ++i) EXPECT_EQ(vars[i], i * 1000 - 7) << i;
    EXPECT_DOUBLE_EQ(d, 12.34);
}

// ---- Reader ------------------------------------------------------------------

namespace {

struct Vars {
    double o2 = 100, inflate = -0.2;
    int cryo = 0, destroyed = 0;
};

class RegistryReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg = new SaveVarRegistry;
        reg->Clear();
        reg->RegisterNamed("O2_TANK", &v.o2);
        reg->RegisterDouble(0, &v.inflate);
        reg->RegisterInt(1, &v.cryo);
        reg->RegisterInt(2, &v.destroyed);
    }
    void TearDown() override { delete reg; }
    int Parse(const std::string &line) {
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        return reg->ParseScenarioLine(buf.data());
    }
    SaveVarRegistry *reg = nullptr;
    Vars v;
};

struct ReadCase {
    std::string line;
    int result;
    double o2, inflate;
    int cryo, destroyed;
};

std::string M(const char *before, const char *after) { return before + Mark() + after; }

}  // namespace

TEST_F(RegistryReadTest, LinesAndItems) {
    const std::string s = Mark();
    const ReadCase cases[] = {
        {"SAVEVAR00 0" + s + "2.50,1" + s + "1,2" + s + "1,", 1, 100, 2.5, 1, 1},
        {"savevar00 1" + s + "1,", 1, 100, -0.2, 1, 0},
        {"O2_TANK 12.5", 1, 12.5, -0.2, 0, 0},
        {"o2_tank 12.5", 1, 12.5, -0.2, 0, 0},
        // Prefix match: the value starts one character after the name.
        {"O2_TANKX 3", 1, 3, -0.2, 0, 0},
        {"O2_TANK\t7.25", 1, 7.25, -0.2, 0, 0},
        // Index 5 has no variable: skipped.
        {"SAVEVAR00 5" + s + "1,2" + s + "1,", 1, 100, -0.2, 0, 1},
        // Without a comma the second item is part of the first's value.
        {"SAVEVAR00 1" + s + "1;2" + s + "1,", 1, 100, -0.2, 1, 0},
        // The chunk number is not read.
        {"SAVEVAR42 2" + s + "1,", 1, 100, -0.2, 0, 1},
        // The last item may lack its comma.
        {"SAVEVAR00 1" + s + "1", 1, 100, -0.2, 1, 0},
        // An item without the mark, or with an index outside 0..999, ends the line.
        {"SAVEVAR00 0" + s + "1.50,7,1" + s + "1,", 1, 100, 1.5, 0, 0},
        {"SAVEVAR00 1000" + s + "1,1" + s + "1,", 1, 100, -0.2, 0, 0},
        {"SAVEVAR00 -1" + s + "1,1" + s + "1,", 1, 100, -0.2, 0, 0},
        // Too short to hold the chunk digits: consumed, nothing read.
        {"SAVEVAR", 1, 100, -0.2, 0, 0},
        {"SAVEVAR0", 1, 100, -0.2, 0, 0},
        {"SAVEVAR00", 1, 100, -0.2, 0, 0},
        // A named line that ends at the name: consumed, value kept.
        {"O2_TANK", 1, 100, -0.2, 0, 0},
        // One character after the name is the separator: the value text is
        // empty and its decimal conversion is 0.
        {"O2_TANK ", 1, 0, -0.2, 0, 0},
        // Not the registry's.
        {"O2_TAN 5", 0, 100, -0.2, 0, 0},
        {"XPDR 494", 0, 100, -0.2, 0, 0},
        {"", 0, 100, -0.2, 0, 0},
        // A chunk number of three digits: the third is not taken for an index.
        {"SAVEVAR100 2" + s + "1,", 1, 100, -0.2, 0, 1},
        {"SAVEVAR100\t2" + s + "1,", 1, 100, -0.2, 0, 1},  // a tab ends the key as a blank does
        // Without a blank after the two chunk digits the value text starts
        // at the tenth character: "1<mark>1," sets index 1, not index 0.
        {"SAVEVAR001" + s + "1,", 1, 100, -0.2, 1, 0},
        // Not a finite number: consumed, the variable keeps its value (the
        // items after it are still read).
        {"O2_TANK nan", 1, 100, -0.2, 0, 0},
        {"O2_TANK -inf", 1, 100, -0.2, 0, 0},
        {"O2_TANK 1e999", 1, 100, -0.2, 0, 0},
        {"SAVEVAR00 0" + s + "nan,1" + s + "1,", 1, 100, -0.2, 1, 0},
        {"SAVEVAR00 0" + s + "INF,", 1, 100, -0.2, 0, 0},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.line);
        v = Vars();
        EXPECT_EQ(Parse(c.line), c.result);
        EXPECT_DOUBLE_EQ(v.o2, c.o2);
        EXPECT_DOUBLE_EQ(v.inflate, c.inflate);
        EXPECT_EQ(v.cryo, c.cryo);
        EXPECT_EQ(v.destroyed, c.destroyed);
    }
}

TEST_F(RegistryReadTest, ItemLengthAtTheReadersLimit) {
    // The first item includes the blank after the key: " 0", the mark, 73
    // zeros and "2.5" are 1 + 1 + 1 + 73 + 3 = 79 characters, read whole.
    std::string item79 = " " + M("0", (std::string(73, '0') + "2.5").c_str());
    ASSERT_EQ(item79.size(), 79u);
    EXPECT_EQ(Parse("SAVEVAR00" + item79 + ",1" + Mark() + "1,"), 1);
    EXPECT_DOUBLE_EQ(v.inflate, 2.5);
    EXPECT_EQ(v.cryo, 1);

    // One zero more, 80 characters: the item is not read (a cut number
    // would be wrong), the items after it still are.
    v = Vars();
    std::string item80 = " " + M("0", (std::string(74, '0') + "2.5").c_str());
    ASSERT_EQ(item80.size(), 80u);
    EXPECT_EQ(Parse("SAVEVAR00" + item80 + ",1" + Mark() + "1,2" + Mark() + "1,"), 1);
    EXPECT_DOUBLE_EQ(v.inflate, -0.2);
    EXPECT_EQ(v.cryo, 1);
    EXPECT_EQ(v.destroyed, 1);

    // A long last item without a comma ends the line, unread.
    v = Vars();
    EXPECT_EQ(Parse("SAVEVAR00 1" + Mark() + "1," + M("0", (std::string(80, '0') + "2.5").c_str())), 1);
    EXPECT_EQ(v.cryo, 1);
    EXPECT_DOUBLE_EQ(v.inflate, -0.2);
}

TEST_F(RegistryReadTest, LineLongerThanTheWorkBuffer) {
    // " " and 254 items "1<mark>1," are 1017 characters; the next item
    // "0<mark>1234.5," would cross the 1023 characters the buffer holds.
    std::string line = "SAVEVAR00 ";
    for (int i = 0; i < 254; ++i) line += "1" + Mark() + "1,";
    line += "0" + Mark() + "1234.5,2" + Mark() + "1,";
    EXPECT_EQ(Parse(line), 1);
    EXPECT_EQ(v.cryo, 1);
    // The cut item is not read as 1234 and the items after it are lost.
    EXPECT_DOUBLE_EQ(v.inflate, -0.2);
    EXPECT_EQ(v.destroyed, 0);

    // A named value that does not fit leaves the variable as it is.
    v = Vars();
    EXPECT_EQ(Parse("O2_TANK " + std::string(1100, '0') + "12.5"), 1);
    EXPECT_DOUBLE_EQ(v.o2, 100);
    // One that just fits (1023 characters) is read.
    EXPECT_EQ(Parse("O2_TANK " + std::string(1019, '0') + "12.5"), 1);
    EXPECT_DOUBLE_EQ(v.o2, 12.5);
}

TEST_F(RegistryReadTest, IntValuesBeyondTheIntRangeAreClamped) {
    // 11 digits, and 19 (beyond what any long holds).
    for (const char *digits : {"99999999999", "9999999999999999999"}) {
        SCOPED_TRACE(digits);
        v = Vars();
        EXPECT_EQ(Parse("SAVEVAR00 1" + Mark() + digits + ",2" + Mark() + "-" + digits + ","), 1);
        EXPECT_EQ(v.cryo, 2147483647);
        EXPECT_EQ(v.destroyed, -2147483647 - 1);
    }
}

// The values read back as strtod and strtol read their texts (the reader
// takes the short forms the registry writes by itself): named and item
// doubles bit for bit, a text that is no finite number leaving the variable
// as it was; item ints clamped to the int range; item indexes. Over the texts
// the writer makes ("%.2f" of the whole range, "%i" of every int), digit
// strings of every length with the point anywhere, and other forms.
TEST_F(RegistryReadTest, NumbersReadAsStrtodAndStrtolReadThem) {
    const double KEPT = 4242.5;  // in the variable before each line
    int differ = 0, shown = 0;
    auto fail = [&](const std::string &line, double got, double want) {
        ++differ;
        if (shown++ < 5) ADD_FAILURE() << line << ": " << got << " instead of " << want;
    };
    auto checkDouble = [&](const std::string &text) {
        const double parsed = strtod(text.c_str(), 0);
        const double want = std::isfinite(parsed) ? parsed : KEPT;
        for (const std::string &line : {"O2_TANK " + text, M("SAVEVAR00 0", (text + ",").c_str())}) {
            v.o2 = v.inflate = KEPT;
            Parse(line);
            const double got = line[0] == 'O' ? v.o2 : v.inflate;
            if (memcmp(&got, &want, sizeof got) != 0) fail(line, got, want);
        }
    };
    auto checkInt = [&](const std::string &text) {
        const long parsed = strtol(text.c_str(), 0, 10);
        const int want = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : (int)parsed;
        const std::string line = M("SAVEVAR00 1", (text + ",").c_str());
        v.cryo = 4242;
        Parse(line);
        if (v.cryo != want) fail(line, v.cryo, want);
    };
    std::mt19937_64 rng(18);
    std::uniform_real_distribution<double> anywhere(-1e6, 1e6), level(0, 100);
    for (int i = 0; i < 100000; ++i) {
        char buf[64];
        snprintf(buf, sizeof buf, "%.2f", i % 2 ? anywhere(rng) : level(rng));
        checkDouble(buf);
    }
    for (int k = -100; k <= 10000; ++k) {  // every hundredth of the oxygen level
        char buf[32];
        snprintf(buf, sizeof buf, "%.2f", k / 100.0);
        checkDouble(buf);
    }
    std::uniform_int_distribution<int> length(1, 17), digit(0, 9), coin(0, 2);
    for (int i = 0; i < 100000; ++i) {
        std::string digits;
        for (int n = length(rng); n > 0; --n) digits += (char)('0' + digit(rng));
        const std::string sign = coin(rng) == 0 ? "-" : coin(rng) == 0 ? "+" : "";
        checkInt(sign + digits);
        std::uniform_int_distribution<size_t> at(0, digits.size());
        digits.insert(at(rng), 1, '.');
        checkDouble(sign + digits);
    }
    std::uniform_int_distribution<int> anyInt(INT_MIN, INT_MAX);
    for (int i = 0; i < 100000; ++i) checkInt(std::to_string(anyInt(rng)));
    for (const char *text : {"0", "-0", "+0", "-0.00", "5.", ".5", "-.5", "1e5", "1.5e-3", "0x10", "inf", "-inf", "nan",
                             "1e999", "", "-", "+", ".", "1.2.3", "1x", " 7.5", "\t7", "7 ", "--1", "+-1", "2147483647",
                             "2147483648", "-2147483648", "-2147483649", "999999999", "1000000000", "0000000001",
                             "99999999999999999999", "000000000000000.5"}) {
        checkDouble(text);
        checkInt(text);
    }
    EXPECT_EQ(differ, 0);
    // Indexes: the same variable however its index is written; one beyond
    // the table ends the line.
    for (const char *index : {"1", "+1", "01", "0000000001", " 1", "1x"}) {
        v.cryo = 0;
        Parse(M(("SAVEVAR00 " + std::string(index)).c_str(), "5,"));
        EXPECT_EQ(v.cryo, 5) << index;
    }
    v.cryo = 0;
    Parse(M("SAVEVAR00 1000", "5,") + M("1", "6,"));
    EXPECT_EQ(v.cryo, 0);
}

TEST(SaveVarRegistry, Registrations) {
    SaveVarRegistry *r = new SaveVarRegistry;
    r->Clear();
    double d = 0;
    int i = 0;
    r->RegisterNamed("ABC", &d);       // shorter than 4: refused
    r->RegisterNamed(nullptr, &d);
    r->RegisterNamed("ABCD", nullptr);
    EXPECT_EQ(r->namedCount, 0);
    r->RegisterNamed("ABCD", &d);
    r->RegisterNamed("A_VERY_LONG_NAME_INDEED", &d);  // kept to 15 characters
    ASSERT_EQ(r->namedCount, 2);
    EXPECT_STREQ(r->namedName[0], "ABCD");
    EXPECT_STREQ(r->namedName[1], "A_VERY_LONG_NAM");
    EXPECT_EQ(r->namedType[1], SAVEVAR_DOUBLE);

    r->RegisterInt(-1, &i);
    r->RegisterInt(1000, &i);
    r->RegisterDouble(5, nullptr);
    EXPECT_EQ(r->maxIndex, 0);
    EXPECT_EQ(r->indexedVar[5], nullptr);
    r->RegisterInt(999, &i);
    r->RegisterInt(7, &i);
    EXPECT_EQ(r->maxIndex, 999);
    EXPECT_EQ(r->indexedType[7], SAVEVAR_INT);
    // A second registration replaces the first.
    r->RegisterDouble(7, &d);
    EXPECT_EQ(r->indexedVar[7], (void *)&d);
    EXPECT_EQ(r->indexedType[7], SAVEVAR_DOUBLE);

    // The table of names holds 1000.
    r->Clear();
    for (int k = 0; k < 1001; ++k) r->RegisterNamed("NAME", &d);
    EXPECT_EQ(r->namedCount, 1000);

    r->Clear();
    EXPECT_EQ(r->namedCount, 0);
    EXPECT_EQ(r->maxIndex, 0);
    EXPECT_EQ(r->indexedVar[999], nullptr);
    EXPECT_EQ(r->indexedType[7], SAVEVAR_NONE);
    EXPECT_STREQ(r->namedName[0], "");
    delete r;
}

// A registry used once and cleared is as empty as a new one: no entry of
// the first use is left to be read or written.
TEST(SaveVarRegistry, ClearLeavesNothingOfTheLastUse) {
    SaveVarRegistry *r = new SaveVarRegistry;
    double d = 1.5;
    int i = 3;
    r->RegisterDouble(0, &d);
    r->RegisterInt(500, &i);
    r->RegisterInt(999, &i);
    r->RegisterNamed("FIRST_NAME", &d);
    r->RegisterNamed("SECOND", &d);
    r->Clear();
    EXPECT_EQ(r->maxIndex, 0);
    EXPECT_EQ(r->namedCount, 0);
    for (int k = 0; k < SAVEVAR_COUNT; ++k) {
        EXPECT_EQ(r->indexedVar[k], nullptr) << k;
        EXPECT_EQ(r->indexedType[k], SAVEVAR_NONE) << k;
        EXPECT_EQ(r->namedVar[k], nullptr) << k;
        EXPECT_EQ(r->namedType[k], SAVEVAR_NONE) << k;
        for (int c = 0; c < SAVEVAR_NAME_SIZE; ++c) EXPECT_EQ(r->namedName[k][c], '\0') << k << " " << c;
    }
    // A line for the old entries reaches none of their variables.
    char items[64];
    snprintf(items, sizeof items, "0%s9.5,500%s7,999%s8,", Mark().c_str(), Mark().c_str(), Mark().c_str());
    r->ParseSaveVarText(items);
    char named[] = "FIRST_NAME 9.5";
    EXPECT_EQ(r->ParseScenarioLine(named), 0);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(i, 3);
    delete r;
}

// A registry of one int at index 1: the line begins at that item.
TEST_F(RegistrySaveTest, OneIntAloneIsTheWholeLine) {
    int k = 5;
    vessel->reg.RegisterInt(1, &k);
    EXPECT_EQ(Lines(), std::vector<std::string>({"SAVEVAR00 1" + Mark() + "5,"}));
}

// An item of 254 characters is written; one of 255 does not fit the
// writer's buffer and is left out.
TEST_F(RegistrySaveTest, ItemsOfTheWritersLengthAndOneMore) {
    // "0<mark>", the digits, ".00" and ","; powers of two print exactly, and
    // doubling adds at most one digit: the first long enough is that long.
    for (size_t want : {254u, 255u}) {
        SCOPED_TRACE(want);
        double value = 1;
        std::string item;
        for (;;) {
            char text[400];
            snprintf(text, sizeof text, "0%s%.2f,", Mark().c_str(), value);
            item = text;
            if (item.size() >= want) break;
            value *= 2;
        }
        ASSERT_EQ(item.size(), want);
        ASSERT_TRUE(sim::ResetTestWorld()) << sim::LastError();
        SetUp();
        vessel->reg.RegisterDouble(0, &value);
        const std::vector<std::string> lines = Lines();
        if (want == 254) {
            EXPECT_EQ(lines, std::vector<std::string>({"SAVEVAR00 " + item}));
        } else {
            EXPECT_TRUE(lines.empty()) << lines[0];
        }
    }
}

TEST_F(RegistrySaveTest, ItemTooLongForTheWriterIsLeftOut) {
    // 1e300 in "%.2f" is 301 digits and ".00": no room in an item of 254
    // characters. The item after it is written whole.
    double huge = 1e300, small = 2.5;
    int k = 5;
    SaveVarRegistry &r = vessel->reg;
    r.RegisterDouble(0, &huge);
    r.RegisterInt(1, &k);
    r.RegisterDouble(2, &small);
    EXPECT_EQ(Lines(), std::vector<std::string>({"SAVEVAR00 1" + Mark() + "5,2" + Mark() + "2.50,"}));
}
