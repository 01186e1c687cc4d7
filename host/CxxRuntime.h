// The C++ runtime the module relies on: the placement form of new (the
// animation components built in static storage) and the form that gives
// null instead of throwing (ovcInit). <new> where the build has a C++
// library; the Microsoft-ABI build without one (KOBA_C_RUNTIME_ONLY) has only
// the C runtime, msvcrt.dll, whose plain operator new returns null when
// memory runs out.
#pragma once

#if !defined(KOBA_C_RUNTIME_ONLY)

#include <new>

#else

#include <stddef.h>

namespace std {
struct nothrow_t {
    explicit nothrow_t() = default;
};
inline constexpr nothrow_t nothrow{};
}  // namespace std

inline void *operator new(size_t, void *where) noexcept { return where; }
inline void operator delete(void *, void *) noexcept {}

#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winline-new-delete"
inline void *operator new(size_t size, const std::nothrow_t &) noexcept { return ::operator new(size); }
#pragma clang diagnostic pop

#endif
