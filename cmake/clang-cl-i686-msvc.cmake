# Build for the real simulator: the shelter module as a 32-bit DLL in the
# Microsoft C++ ABI, with clang-cl and lld-link, and the orbiter.exe bridge
# that plays it in the stand-in (sim/orbiter/).
#   cmake -S . -B build-orbiter -DCMAKE_TOOLCHAIN_FILE=cmake/clang-cl-i686-msvc.cmake
#
# There is no C++ standard library for this ABI here: the code compiled in
# this build sees only Wine's headers of the C runtime (msvcrt.dll) and of
# Windows, and links against the system DLLs through MinGW's import libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(KOBA_ORBITER ON CACHE BOOL "Build the module in the simulator's ABI" FORCE)

find_program(KOBA_CLANG_CL NAMES clang-cl-14 clang-cl REQUIRED)
find_program(KOBA_LLD_LINK NAMES lld-link-14 lld-link REQUIRED)
set(CMAKE_C_COMPILER ${KOBA_CLANG_CL})
set(CMAKE_CXX_COMPILER ${KOBA_CLANG_CL})
set(CMAKE_LINKER ${KOBA_LLD_LINK})
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
# The compilers cannot link a test program: there is no C runtime start-up.
set(CMAKE_C_COMPILER_WORKS ON)
set(CMAKE_CXX_COMPILER_WORKS ON)
set(CMAKE_MT /bin/true)

set(KOBA_WINE_INCLUDE /usr/include/wine/wine CACHE PATH "Wine's headers of msvcrt.dll and Windows")
set(KOBA_MINGW_LIB /usr/i686-w64-mingw32/lib CACHE PATH "MinGW's import libraries of the system DLLs")

# /X: no standard include folders; _MSVCR_VER=0: msvcrt.dll's own printf
# family, not inline wrappers around a newer runtime's entry points; the
# eight 64-bit interlocked functions of Wine's winnt.h renamed, as clang
# takes their names for builtins. No exceptions, no RTTI, no stack cookies,
# no sized delete: msvcrt.dll has none of their runtime parts.
# host/CRuntime.h: snprintf with C99's contract over msvcrt.dll's.
set(KOBA_CL_FLAGS "/X /D_MSVCR_VER=0 /DKOBA_C_RUNTIME_ONLY /GR- /EHs-c- /GS- /Zc:sizedDealloc- /W4")
string(APPEND KOBA_CL_FLAGS " /FI${CMAKE_CURRENT_LIST_DIR}/../host/CRuntime.h")
# VECTOR3 and MATRIX3 are the simulator's unions; their numbers are given
# without the inner braces, as C++ allows.
string(APPEND KOBA_CL_FLAGS " -Wno-missing-braces")
string(APPEND KOBA_CL_FLAGS " -imsvc ${KOBA_WINE_INCLUDE}/msvcrt -imsvc ${KOBA_WINE_INCLUDE}/windows")
foreach(f InterlockedAnd64 InterlockedCompareExchangePointer InterlockedExchangeAdd64 InterlockedExchangePointer
          InterlockedIncrement64 InterlockedDecrement64 InterlockedOr64 InterlockedXor64)
  string(APPEND KOBA_CL_FLAGS " /D_${f}=__wine_${f}")
endforeach()
# Set as the flags themselves: CMake's own defaults for this compiler turn
# exceptions and RTTI back on.
set(CMAKE_C_FLAGS "${KOBA_CL_FLAGS}" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS "${KOBA_CL_FLAGS} /std:c++17" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "/O2" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "/O2" CACHE STRING "" FORCE)

# Only the libraries named: msvcrt.dll, kernel32.dll, gdi32.dll, and for the
# module the simulator's executable. MinGW's import libraries carry no SEH
# table, hence /safeseh:no.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "/machine:x86 /safeseh:no /nodefaultlib")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "/machine:x86 /safeseh:no /nodefaultlib")
set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
set(KOBA_TESTS OFF CACHE BOOL "" FORCE)
