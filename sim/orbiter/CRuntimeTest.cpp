// crt-test.exe: host/CRuntime.h's snprintf, in the build whose only C runtime
// is msvcrt.dll, against what the C library of the other builds writes.
// Run under Wine by tools/windows-leg.sh; exit status 0 when every case holds.
// Expected texts as C99 and glibc write them: cut texts terminated, the whole
// length returned, ties of "%.Nf" to the even digit.
#include <stdio.h>
#include <string.h>

#include "host/WinSubset.h"

namespace {

int failures = 0;

void Expect(const char *what, const char *got, int gotLength, const char *want, int wantLength) {
    if (strcmp(got, want) == 0 && gotLength == wantLength) return;
    ++failures;
    printf("FAILED %s: got \"%s\" (%d), expected \"%s\" (%d)\n", what, got, gotLength, want, wantLength);
}

#define CASE(want, format, ...)                                                    \
    do {                                                                           \
        char buf[128];                                                             \
        int n = snprintf(buf, sizeof buf, format, __VA_ARGS__);                     \
        Expect(#format " " #__VA_ARGS__, buf, n, want, (int)(sizeof want - 1));    \
    } while (0)

void Fixed() {
    // Halfway values, exact in binary: to the even digit.
    CASE("18", "%0.0f", 18.5);
    CASE("20", "%.0f", 19.5);
    CASE("0", "%.0f", 0.5);
    CASE("2", "%.0f", 1.5);
    CASE("0.12", "%.2f", 0.125);
    CASE("0.38", "%.2f", 0.375);
    CASE("-0.12", "%.2f", -0.125);
    // Not halfway: 0.15 is a little below in binary, 0.45 a little above.
    CASE("0.1", "%.1f", 0.15);
    CASE("0.5", "%.1f", 0.45);
    // Carries through the point and into a new digit.
    CASE("10.00", "%.2f", 9.999);
    CASE("100", "%.0f", 99.5);
    CASE("40%", "%.0f%%", 40.0);
    CASE("-0", "%.0f", -0.4);
    CASE("-0.000000", "%f", -0.0);
    CASE("3.141593", "%f", 3.14159265);
    CASE("100000000000000000000", "%.0f", 1e20);
    CASE("inf -inf nan", "%f %f %.2f", 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0);
    // Width and flags.
    CASE("  2.2|2.2  |002.2|+2.2| 2.2", "%5.1f|%-5.1f|%05.1f|%+.1f|% .1f", 2.25, 2.25, 2.25, 2.25, 2.25);
    CASE("-01.5", "%05.1f", -1.5);
    CASE("3.", "%#.0f", 3.0);
}

void Others() {
    CASE("KOBA05 7 -3 ff 1234567890123", "KOBA%02i %d %i %x %I64d", 5, 7, -3, 255, 1234567890123LL);
    CASE("[abc] [ab] [  abc] [abc  ] [(null)]", "[%s] [%.2s] [%5s] [%-5s] [%s]", "abc", "abc", "abc", "abc",
         (const char *)0);
    CASE("zemo/Pilo", "zemo/%.*s", 4, "Pilot.cfg");
    CASE("100% x", "100%% %c", 'x');
}

void Cut() {
    char buf[6];
    int n = snprintf(buf, sizeof buf, "%s-%i", "abcdef", 42);
    Expect("cut to 6 bytes", buf, n, "abcde", 9);
    n = snprintf(buf, sizeof buf, "%.2f", 12345.678);
    Expect("a number cut", buf, n, "12345", 8);
    n = snprintf(buf, sizeof buf, "12345");
    Expect("an exact fit", buf, n, "12345", 5);
    char one[1] = {'x'};
    n = snprintf(one, 1, "%s", "abc");
    Expect("room for the terminator only", one, n, "", 3);
    n = snprintf(nullptr, 0, "%d items", 12);
    if (n != 8) {
        ++failures;
        printf("FAILED the length without a buffer: got %d, expected 8\n", n);
    }
}

}  // namespace

extern "C" void __cdecl CRuntimeTestEntry(void) {
    Fixed();
    Others();
    Cut();
    printf("%s\n", failures ? "crt-test: FAILED" : "crt-test: all cases hold");
    fflush(stdout);
    ExitProcess(failures ? 1 : 0);
}
