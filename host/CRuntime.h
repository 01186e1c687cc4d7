// The C runtime as the module relies on it, for the build whose only C
// runtime is msvcrt.dll (KOBA_C_RUNTIME_ONLY: cmake/clang-cl-i686-msvc.cmake
// forces this header in before any other). msvcrt.dll's snprintf family
// falls short of what every snprintf of the module relies on:
// - a cut text is left without its terminator and -1 returned, where C99
//   cuts to the buffer, terminates and returns the whole text's length;
// - "%.Nf" rounds a value halfway between two outputs away from zero
//   (18.5 as "19"), where the C library of the other builds rounds the
//   exact binary value to the nearest, a tie to the even digit ("18"), and
//   infinities and NaNs are written "1.#INF00" and "1.#QNAN0", not "inf"
//   and "nan".
// KobaSnprintf takes the place of snprintf: it walks the format itself,
// writes %s, %% and the fixed-point conversions on its own, and hands every
// other conversion to msvcrt.dll, one at a time.
#pragma once

#if defined(KOBA_C_RUNTIME_ONLY)

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// The compiler marks code that uses floating point with a reference to this;
// the C runtime's static start-up code, which this build has not, defines it.
extern "C" __declspec(selectany) __attribute__((used)) int _fltused = 0;

namespace koba_crt {

// The output: at most size - 1 bytes and a terminator; len counts the whole.
struct Out {
    char *buf;
    size_t size;
    size_t len;

    size_t Room() const { return size > 0 && len < size - 1 ? size - 1 - len : 0; }
    void Put(const char *text, size_t n) {
        const size_t room = Room();
        memcpy(buf + len, text, n < room ? n : room);
        len += n;
    }
    void Fill(char c, size_t n) {
        const size_t room = Room();
        memset(buf + len, c, n < room ? n : room);
        len += n;
    }
};

struct Conversion {
    bool left, plus, space, alt, zero;
    int width;      // 0: none
    int precision;  // -1: none
};

// A sign and a body, padded to the width as printf pads.
inline void Padded(Out &out, const Conversion &s, const char *sign, const char *body, size_t n, bool zeros) {
    const size_t signLen = strlen(sign);
    const size_t total = signLen + n;
    const size_t pad = s.width > 0 && (size_t)s.width > total ? (size_t)s.width - total : 0;
    if (!s.left && !(zeros && s.zero)) out.Fill(' ', pad);
    out.Put(sign, signLen);
    if (!s.left && zeros && s.zero) out.Fill('0', pad);
    out.Put(body, n);
    if (s.left) out.Fill(' ', pad);
}

// "%f": the exact binary value rounded to the precision, a tie to the even
// digit. msvcrt.dll writes the value with 30 digits more than asked (exact:
// a tie shows as a 5 and zeros only); the rounding is done here.
inline void Fixed(Out &out, const Conversion &s, double v, bool upper) {
    const char *sign = signbit(v) ? "-" : s.plus ? "+" : s.space ? " " : "";
    if (isnan(v) || isinf(v)) {
        const char *text = isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
        Padded(out, s, sign, text, 3, false);
        return;
    }
    const int precision = s.precision < 0 ? 6 : s.precision;
    // 309 integer digits at most, the point, precision + 30 digits.
    char exact[420];
    char body[420];
    if (precision > 60) {  // beyond what the module asks: as msvcrt.dll writes it
        int n = _snprintf(body, sizeof body - 1, "%.*f", precision, fabs(v));
        body[n < 0 ? sizeof body - 1 : (size_t)n] = '\0';
        Padded(out, s, sign, body, strlen(body), true);
        return;
    }
    int n = _snprintf(exact, sizeof exact - 1, "%.*f", precision + 30, fabs(v));
    if (n < 0) n = (int)sizeof exact - 1;
    exact[n] = '\0';
    const char *point = strchr(exact, '.');
    const size_t intLen = point ? (size_t)(point - exact) : strlen(exact);
    // body: the integer digits, then (precision > 0) the point and the kept
    // fraction digits; one place in front for a carry.
    size_t len = 1;
    body[0] = '0';
    memcpy(body + len, exact, intLen);
    len += intLen;
    if (precision > 0 || s.alt) body[len++] = '.';
    memcpy(body + len, point + 1, (size_t)precision);
    len += (size_t)precision;
    const char *rest = point + 1 + precision;  // the digits cut off
    bool up = false;
    if (*rest > '5') {
        up = true;
    } else if (*rest == '5') {
        bool beyond = false;
        for (const char *r = rest + 1; *r; ++r) beyond = beyond || *r != '0';
        const char last = body[len - 1] == '.' ? body[len - 2] : body[len - 1];
        up = beyond || (last - '0') % 2 == 1;
    }
    for (size_t i = len; up && i-- > 0;) {
        if (body[i] == '.') continue;
        if (body[i] == '9') {
            body[i] = '0';
        } else {
            ++body[i];
            up = false;
        }
    }
    const size_t from = body[0] == '0' ? 1 : 0;
    Padded(out, s, sign, body + from, len - from, true);
}

// One conversion handed to msvcrt.dll, its value already taken.
template <class T>
inline void Handed(Out &out, const char *directive, T value) {
    const int n = _scprintf(directive, value);
    if (n <= 0) return;
    const size_t room = out.Room();
    if (room > 0) {
        // Cut or not, what it writes within the room is the text's start.
        _snprintf(out.buf + out.len, room, directive, value);
    }
    out.len += (size_t)n;
}

inline int Format(char *buf, size_t size, const char *format, va_list args) {
    Out out = {buf, size, 0};
    for (const char *p = format; *p;) {
        if (*p != '%') {
            const char *next = strchr(p, '%');
            const size_t n = next ? (size_t)(next - p) : strlen(p);
            out.Put(p, n);
            p += n;
            continue;
        }
        const char *start = p++;
        if (*p == '%') {
            out.Put("%", 1);
            ++p;
            continue;
        }
        Conversion s = {false, false, false, false, false, 0, -1};
        for (;; ++p) {
            if (*p == '-') s.left = true;
            else if (*p == '+') s.plus = true;
            else if (*p == ' ') s.space = true;
            else if (*p == '#') s.alt = true;
            else if (*p == '0') s.zero = true;
            else break;
        }
        if (*p == '*') {
            s.width = va_arg(args, int);
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') s.width = s.width * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            s.precision = 0;
            if (*p == '*') {
                s.precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') s.precision = s.precision * 10 + (*p++ - '0');
            }
        }
        int longs = 0;  // h and l take an int's room; ll and I64 a 64-bit one
        while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't' || *p == 'I') {
            if (*p == 'I' && p[1] == '6' && p[2] == '4') {
                longs = 2;
                p += 3;
            } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
                p += 3;
            } else {
                if (*p == 'l') ++longs;
                if (*p == 'j') longs = 2;
                ++p;
            }
        }
        const char conv = *p;
        if (!conv) break;
        ++p;
        // The conversion for msvcrt.dll: flags, width and precision as
        // numbers, 64-bit values as I64.
        char directive[48];
        {
            int n = _snprintf(directive, sizeof directive - 8, "%%%s%s%s%s%s", s.left ? "-" : "", s.plus ? "+" : "",
                              s.space ? " " : "", s.alt ? "#" : "", s.zero ? "0" : "");
            if (n < 0) n = 0;
            if (s.width > 0) n += _snprintf(directive + n, 12, "%d", s.width);
            if (s.precision >= 0) n += _snprintf(directive + n, 13, ".%d", s.precision);
            if (longs >= 2) {
                memcpy(directive + n, "I64", 3);
                n += 3;
            }
            directive[n++] = conv;
            directive[n] = '\0';
        }
        switch (conv) {
        case 's': {
            const char *text = va_arg(args, const char *);
            if (!text) text = "(null)";
            size_t n = 0;
            while (text[n] && (s.precision < 0 || n < (size_t)s.precision)) ++n;
            Padded(out, s, "", text, n, false);
            break;
        }
        case 'f':
        case 'F':
            Fixed(out, s, va_arg(args, double), conv == 'F');
            break;
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            Handed(out, directive, va_arg(args, double));
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (longs >= 2)
                Handed(out, directive, va_arg(args, long long));
            else
                Handed(out, directive, va_arg(args, int));
            break;
        case 'c':
            Handed(out, directive, va_arg(args, int));
            break;
        case 'p':
            Handed(out, directive, va_arg(args, void *));
            break;
        case 'n':
            // Writes nothing and stores nothing: no format of the module asks for it.
            (void)va_arg(args, void *);
            break;
        default:
            out.Put(start, (size_t)(p - start));
            break;
        }
    }
    if (size > 0) buf[out.len < size ? out.len : size - 1] = '\0';
    return (int)out.len;
}

}  // namespace koba_crt

__attribute__((format(printf, 3, 4))) static inline int KobaSnprintf(char *buf, size_t size, const char *format,
                                                                     ...) {
    va_list args;
    va_start(args, format);
    const int n = koba_crt::Format(buf, size, format, args);
    va_end(args);
    return n;
}
#define snprintf KobaSnprintf

#endif
