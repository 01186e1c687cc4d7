// What host/ declares beyond the simulator's published interface, for the
// module and the stand-in alike: kept apart so that the published headers
// can take the place of HostTypes.h, Vessel.h and HostFunctions.h
// (tools/sdk-check.py).
#pragma once

#include <stdint.h>

// A few of the simulator's functions return a const-qualified handle by value
// (the qualifier is part of their linker names); GCC and clang warn that it
// does nothing. Open and close such declarations with these.
#if defined(__GNUC__) || defined(__clang__)
#define KOBA_CONST_RETURNS_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wignored-qualifiers\"")
#define KOBA_CONST_RETURNS_END _Pragma("GCC diagnostic pop")
#else
#define KOBA_CONST_RETURNS_BEGIN
#define KOBA_CONST_RETURNS_END
#endif

// Size of the buffer returned by oapiDebugString, terminator included.
const int OAPI_DEBUG_STRING_SIZE = 256;

// Handle <-> 32-bit value, for the fields of shared blocks (this module's own).
inline uint32_t HandleToU32(const void *h) { return (uint32_t)(uintptr_t)h; }
inline void *U32ToHandle(uint32_t v) { return (void *)(uintptr_t)v; }
