// Windows-1252 and UTF-8: the conversions where texts cross between a module and the world.
#include <gtest/gtest.h>

#include "sim/Cp1252.h"

TEST(SimCp1252, EveryKindOfByte) {
    struct Case {
        const char *in, *out;
    };
    const Case cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"856.00\xB0", "856.00\xC2\xB0"},       // degree sign U+00B0: two bytes
        {"\x80", "\xE2\x82\xAC"},                // euro sign U+20AC: three bytes
        {"caf\xE9", "caf\xC3\xA9"},             // e acute U+00E9
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes U+201C, U+201D
        {"a\x81z", "a\\x81z"},                   // undefined in the code page: kept as text
        {"\xFF", "\xC3\xBF"},
    };
    for (const Case &c : cases) EXPECT_EQ(Cp1252ToUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(Cp1252CodePoint(0x9D), 0u);
    EXPECT_EQ(Cp1252CodePoint(0x9F), 0x178u);
}

// A typed answer crosses into the module: UTF-8 to the code page.
TEST(SimCp1252, Utf8IntoTheCodePage) {
    struct Case {
        const char *in, *out;
        bool exact;
    };
    const Case cases[] = {
        {"Bob", "Bob", true},
        {"Ren\xC3\xA9", "Ren\xE9", true},                // U+00E9
        {"\xE2\x82\xAC 5", "\x80 5", true},              // U+20AC, the euro sign at 0x80
        {"\xC5\xB8", "\x9F", true},                      // U+0178
        {"\xE6\x9C\x88", "?", false},                    // U+6708: not in the code page
        {"\xF0\x9F\x98\x80!", "?!", false},              // U+1F600: four bytes, one '?'
        {"\xC2\x81", "?", false},                        // U+0081: 0x81 is undefined, not U+0081
        {"a\xE9z", "a?z", false},                        // a lone Latin-1 byte is no UTF-8
        {"\xE6\x9C", "??", false},                       // cut short
    };
    for (const Case &c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(c.out, Utf8ToCp1252(c.in, &exact)) << c.in;
        EXPECT_EQ(c.exact, exact) << c.in;
    }
    // Every character of the code page goes there and back.
    for (int b = 1; b < 256; b++) {
        if (Cp1252CodePoint((unsigned char)b) == 0) continue;
        const std::string one(1, (char)b);
        EXPECT_EQ(one, Utf8ToCp1252(Cp1252ToUtf8(one))) << b;
    }
}
