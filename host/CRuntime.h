// The C runtime as the module relies on it, for the build whose only C
// runtime is msvcrt.dll (KOBA_C_RUNTIME_ONLY: cmake/clang-cl-i686-msvc.cmake
// forces this header in before any other). msvcrt.dll's snprintf family
// (_vsnprintf) leaves a cut text without its terminator and returns -1;
// every snprintf of the module relies on C99's contract instead: the text
// cut to the buffer and terminated, the length of the whole text returned.
#pragma once

#if defined(KOBA_C_RUNTIME_ONLY)

#include <stdarg.h>
#include <stdio.h>

__attribute__((format(printf, 3, 4))) static inline int KobaSnprintf(char *buf, size_t size, const char *format,
                                                                     ...) {
    va_list args;
    va_start(args, format);
    const int length = _vscprintf(format, args);
    va_end(args);
    if (size > 0) {
        va_start(args, format);
        const int n = _vsnprintf(buf, size, format, args);
        va_end(args);
        if (n < 0 || (size_t)n >= size) buf[size - 1] = '\0';
    }
    return length;
}
#define snprintf KobaSnprintf

#endif
