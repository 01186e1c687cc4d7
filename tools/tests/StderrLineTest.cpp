// What koba-sim says on stderr is one short line a terminal shows as it is,
// whatever a name from a file holds.
#include <gtest/gtest.h>

#include <string>

#include "tools/StderrLine.h"

// Runs StderrText over a table of lines and compares each result whole. A quoted part keeps at
// most 200 bytes, a line that is still too long loses its middle, and bytes a terminal would not
// show come out as \x and two hex digits.
TEST(ToolsStderrLine, LongQuotesAndLinesAreCutAndInvisibleCharactersShown) {
    const std::string name(10 * 1024 * 1024, 'n');
    struct Case {
        const char *what;
        std::string text, shown;
    } cases[] = {
        {"a short line as it is", "x.tml:3: expected a vessel, got 'KOBA1'", "x.tml:3: expected a vessel, got 'KOBA1'"},
        {"a 10 MB quoted name: 200 bytes of it", "t.tml:1: expected a vessel, got '" + name + "'",
         "t.tml:1: expected a vessel, got '" + std::string(200, 'n') + "...'"},
        {"not cut inside a character", "got '" + std::string(199, 'a') + "\xC3\xBC" + "b'",
         "got '" + std::string(199, 'a') + "...'"},
        {"an unquoted 10 MB name: its start and its end", name + ": expected a scenario",
         std::string(666, 'n') + "..." + std::string(333 - 21, 'n') + ": expected a scenario"},
        {"two byte-order marks", "x.scn:1: expected a line, got '\xEF\xBB\xBF" "BEGIN'",
         "x.scn:1: expected a line, got '\\xEF\\xBB\\xBFBEGIN'"},
        {"a direction mark", "got 'a\xE2\x80\xAE" "b'", "got 'a\\xE2\\x80\\xAEb'"},
        {"a control character", "got 'a\rb'", "got 'a\\x0Db'"},
    };
    // The two-byte character after 199 letters would end at byte 201, so it is dropped whole. The
    // long unquoted line keeps 666 bytes, three dots and its last 333 bytes, 21 of which are ":
    // expected a scenario".
    for (const Case &c : cases) EXPECT_EQ(StderrText(c.text), c.shown) << c.what;
}
