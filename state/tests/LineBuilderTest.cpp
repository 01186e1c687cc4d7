// The line builder's hand-written number formatting against snprintf, over
// the whole range of what it writes (rounding ties included), and its bounds.
// It writes the HUD's numbers, the crew lines' ages, pulses and weights, and
// the saved variables: the oxygen level, the inflation level (0 to 1) and any
// int or double a registry holds.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <limits>
#include <random>
#include <string>

#include "state/LineBuilder.h"

namespace {

std::string Printf(const char *format, double v) {
    char buf[512];
    snprintf(buf, sizeof buf, format, v);
    return buf;
}
std::string Printf(const char *format, int v) {
    char buf[64];
    snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string Fixed2(double v) {
    char buf[512];
    LineBuilder line(buf, (int)sizeof buf);
    line.Fixed2(v);
    EXPECT_EQ(line.Length(), (int)strlen(buf));
    return buf;
}

// Counts the values where the two differ, and shows the first few.
int CompareFixed2(double v, int *shown) {
    const std::string want = Printf("%.2f", v), got = Fixed2(v);
    if (want == got) return 0;
    if ((*shown)++ < 5) ADD_FAILURE() << "value " << Printf("%.17g", v) << ": snprintf " << want << ", LineBuilder " << got;
    return 1;
}

TEST(LineBuilder, IntAsPrintfDoes) {
    int differ = 0;
    for (int v = -100000; v <= 100000; ++v) {
        char buf[16];
        LineBuilder(buf, (int)sizeof buf).Int(v);
        differ += Printf("%i", v) != buf;
    }
    EXPECT_EQ(differ, 0);
    // Ints anywhere in the range, as a saved variable may hold.
    std::mt19937 rng(18);
    std::uniform_int_distribution<int> anyInt(INT_MIN, INT_MAX);
    for (int i = 0; i < 200000; ++i) {
        const int v = anyInt(rng);
        char buf[16];
        LineBuilder(buf, (int)sizeof buf).Int(v);
        differ += Printf("%i", v) != buf;
    }
    EXPECT_EQ(differ, 0);
    const int edges[] = {INT_MIN, INT_MIN + 1, -1000000000, 999999999, 1000000000, INT_MAX - 1, INT_MAX};
    for (int v : edges) {
        char buf[16];
        LineBuilder(buf, (int)sizeof buf).Int(v);
        EXPECT_EQ(Printf("%i", v), buf);
    }
}

TEST(LineBuilder, TwoDigitIntAsPrintfDoes) {
    for (int v : {INT_MIN, -100, -10, -9, -1, 0, 1, 7, 9, 10, 59, 99, 100, 12345, INT_MAX}) {
        char buf[16];
        LineBuilder(buf, (int)sizeof buf).Int2(v);
        EXPECT_EQ(Printf("%02i", v), buf) << v;
    }
}

TEST(LineBuilder, HundredthsAsPrintfDoesOverTheShownRange) {
    int differ = 0, shown = 0;
    // The oxygen level (0 to 100 percent), the inflation level (0 to 1) and
    // the reentry temperature (10 to 856 on the HUD's scale): every hundredth and every eighth (the values
    // exactly halfway between two hundredths, such as 0.125, that a double
    // holds) with their neighbours two steps either side.
    for (int k = 0; k <= 100000; ++k) {
        for (double centre : {k / 100.0, k / 8.0}) {
            if (centre > 1000.0) continue;
            double v = centre;
            for (int i = 0; i < 2; ++i) v = nextafter(v, 0.0);
            for (int i = 0; i < 5; ++i, v = nextafter(v, 2e6)) differ += CompareFixed2(v, &shown);
        }
    }
    // And values anywhere up to 1e6, the end of the hand-written range, and
    // down to the smallest.
    std::mt19937_64 rng(18);
    std::uniform_real_distribution<double> anywhere(0.0, 1e6), small(0.0, 0.01);
    for (int i = 0; i < 200000; ++i) {
        differ += CompareFixed2(anywhere(rng), &shown);
        differ += CompareFixed2(small(rng), &shown);
    }
    for (double v : {0.0, 0.004999999999999999, 0.005, 0.015, 99.995, 99.99499999999999, 100.0, 855.995, 1e6,
                     nextafter(1e6, 0.0), std::numeric_limits<double>::denorm_min(), 1e-300})
        differ += CompareFixed2(v, &shown);
    EXPECT_EQ(differ, 0);
}

TEST(LineBuilder, HundredthsOutsideTheRangeAsPrintfDoes) {
    // Beyond the int range, whole.
    EXPECT_EQ(Fixed2(3e9), "3000000000.00");
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {-0.0, -0.004, -1.5, -100.125, nextafter(1e6, 2e6), 1e7, 1e300, -1e300, inf, -inf,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max()})
        EXPECT_EQ(Printf("%.2f", v), Fixed2(v)) << v;
}

TEST(LineBuilder, BoundedAsSnprintf) {
    // A line cut by the buffer: the same bytes and the same length as
    // snprintf, nothing written past the buffer.
    for (int size : {0, 1, 2, 8, 19, 20, 21, 25, 26, 64}) {
        char want[80], got[80];
        memset(want, '#', sizeof want);
        memset(got, '#', sizeof got);
        const int n = snprintf(want, (size_t)size, "Oxygen tank level: %.2f%%", 12.345);
        LineBuilder line(got, size);
        line.Text("Oxygen tank level: ").Fixed2(12.345).Text("%");
        EXPECT_EQ(n, line.Length()) << size;
        EXPECT_EQ(0, memcmp(want, got, sizeof want)) << size;
    }
}

}  // namespace
