#include "state/LineBuilder.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

LineBuilder &LineBuilder::Int(int value) {
    char digits[12];
    int n = 0;
    // In unsigned arithmetic, so that the most negative int has its magnitude.
    unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
    do {
        digits[sizeof digits - 1 - n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[sizeof digits - 1 - n++] = '-';
    return Text(digits + sizeof digits - n, n);
}

LineBuilder &LineBuilder::Int2(int value) {
    if (value >= 0 && value < 10) {
        const char two[2] = {'0', (char)('0' + value)};
        return Text(two, 2);
    }
    return Int(value);
}

LineBuilder &LineBuilder::Fixed2(double value) {
    if (signbit(value) || !(value <= 1e6)) {  // -0.0 prints its sign
        char text[400];
        int n = snprintf(text, sizeof text, "%.2f", value);
        return Text(text, n < 0 ? 0 : n < (int)sizeof text ? n : (int)sizeof text - 1);
    }
    // value = m x 2^-shift exactly, m below 2^53; the hundredths are
    // m x 100 / 2^shift rounded to the nearest, a tie to the even one, as
    // printf rounds the exact binary value.
    int exponent = 0;
    const double fraction = frexp(value, &exponent);
    const uint64_t m = (uint64_t)ldexp(fraction, 53);
    const int shift = 53 - exponent;  // above 33: value is at most 1e6 < 2^20
    uint64_t hundredths = 0;
    if (m != 0 && shift <= 60) {
        const uint64_t scaled = m * 100;  // below 2^60
        hundredths = scaled >> shift;
        const uint64_t rest = scaled & ((UINT64_C(1) << shift) - 1);
        const uint64_t half = UINT64_C(1) << (shift - 1);
        if (rest > half || (rest == half && (hundredths & 1))) ++hundredths;
    }
    // Beyond 60 the value is below 2^-7 and m x 100 / 2^shift below half a hundredth.
    // At most 1e8: divided in 32 bits, which needs no 64-bit division
    // helper of a C runtime (msvcrt.dll has none).
    const unsigned h = (unsigned)hundredths;
    Int((int)(h / 100));
    const char cents[3] = {'.', (char)('0' + h / 10 % 10), (char)('0' + h % 10)};
    return Text(cents, 3);
}
