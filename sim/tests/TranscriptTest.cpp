// The one escaping of transcript texts: what each kind of text becomes.
#include <gtest/gtest.h>

#include "sim/World.h"

TEST(SimTranscriptText, EachKindOfTextIsOneLineOfUtf8) {
    struct Case {
        std::string in, name, path, words;
    };
    const Case cases[] = {
        {"KOBA1", "KOBA1", "KOBA1", "KOBA1"},
        // Quote and backslash: escaped in a name or a path, kept in words
        // (a class name's folders).
        {"a\"b\\c", "a\\\"b\\\\c", "a\\\"b\\\\c", "a\"b\\c"},
        // Control bytes, a terminal's escape sequence among them.
        {std::string("a\nb\tc\x7F\x1B[2J", 10), "a\\x0Ab\\x09c\\x7F\\x1B[2J", "a\\x0Ab\\x09c\\x7F\\x1B[2J",
         "a\\x0Ab\\x09c\\x7F\\x1B[2J"},
        {std::string("x\0y", 3), "x\\x00y", "x\\x00y", "x\\x00y"},
        // The ends of printable ASCII (blank, tilde) beside the controls just outside it.
        {" ~\x1F~\x7F ", " ~\\x1F~\\x7F ", " ~\\x1F~\\x7F ", " ~\\x1F~\\x7F "},
        // e acute: one byte 0xE9 of the code page is U+00E9, C3 A9 in UTF-8; a
        // path holds it as C3 A9 already. As a path the lone byte is no UTF-8.
        {"Jos\xE9", "Jos\xC3\xA9", "Jos\\xE9", "Jos\xC3\xA9"},
        {"Jos\xC3\xA9", "Jos\xC3\x83\xC2\xA9", "Jos\xC3\xA9", "Jos\xC3\x83\xC2\xA9"},
        // 0x80 is the euro sign U+20AC in the code page; 0x81 it leaves undefined.
        {"\x80\x81", "\xE2\x82\xAC\\x81", "\\x80\\x81", "\xE2\x82\xAC\\x81"},
        // A UTF-8 path: U+00DC and U+6708 pass; U+009B (C2 9B) is the
        // terminals' one-byte CSI, a control character, written byte by byte.
        {"\xC3\x9C-\xE6\x9C\x88-\xC2\x9B", "\xC3\x83\xC5\x93-\xC3\xA6\xC5\x93\xCB\x86-\xC3\x82\xE2\x80\xBA",
         "\xC3\x9C-\xE6\x9C\x88-\\xC2\\x9B", "\xC3\x83\xC5\x93-\xC3\xA6\xC5\x93\xCB\x86-\xC3\x82\xE2\x80\xBA"},
        // Cut short, overlong, a surrogate: no UTF-8, each byte \xNN.
        {"\xE6\x9C", "\xC3\xA6\xC5\x93", "\\xE6\\x9C", "\xC3\xA6\xC5\x93"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF", "\\xC0\\xAF", "\xC3\x80\xC2\xAF"},
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", "\\xED\\xA0\\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.name, sim::TranscriptName(c.in)) << c.in;
        EXPECT_EQ(c.path, sim::TranscriptPath(c.in)) << c.in;
        EXPECT_EQ(c.words, sim::TranscriptWords(c.in)) << c.in;
    }
}

TEST(SimTranscriptText, TerminalTextIsOneLineOfUtf8) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"KOBA1 \"a\\b\"", "KOBA1 \"a\\b\""},  // quote and backslash kept: no transcript here
        {std::string("a\nb\tc\x7F\x1B[2J\0z", 12), "a\\x0Ab\\x09c\\x7F\\x1B[2J\\x00z"},
        {" ~\x1F", " ~\\x1F"},
        // UTF-8 (a path) passes; a byte that is no UTF-8 (a name in the code
        // page) and U+009B, the terminals' one-byte CSI, are written \xNN.
        {"M\xFCller-\xC3\x9C-\xC2\x9B", "M\\xFCller-\xC3\x9C-\\xC2\\x9B"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.out, sim::TerminalText(c.in)) << c.in;
}
