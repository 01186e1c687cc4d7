// Windows-1252 to UTF-8: the transcript's and the list's conversion.
#include <gtest/gtest.h>

#include "tools/Cp1252.h"

TEST(ToolsCp1252, EveryKindOfByte) {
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
