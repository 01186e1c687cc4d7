# Cross-build for 32-bit Windows with the MinGW-w64 compiler (i686).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DKOBA_TESTS=OFF
#
# The simulator is a 32-bit Windows process, so the module, the stand-in
# simulator, the add-on stand-ins and koba-sim are all built as i686 PE files
# from the same sources as the Linux build; host/ then takes the Windows names
# from the real <windows.h>.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KOBA_MINGW_TRIPLE i686-w64-mingw32)

# The posix thread flavour of the compiler gives the whole C++17 library
# (std::thread, std::mutex); its thread library is linked statically below.
find_program(KOBA_MINGW_CC NAMES ${KOBA_MINGW_TRIPLE}-gcc-posix ${KOBA_MINGW_TRIPLE}-gcc REQUIRED)
find_program(KOBA_MINGW_CXX NAMES ${KOBA_MINGW_TRIPLE}-g++-posix ${KOBA_MINGW_TRIPLE}-g++ REQUIRED)
set(CMAKE_C_COMPILER ${KOBA_MINGW_CC})
set(CMAKE_CXX_COMPILER ${KOBA_MINGW_CXX})
find_program(CMAKE_RC_COMPILER NAMES ${KOBA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KOBA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Same numbers as on Linux:
#  - SSE2 arithmetic instead of the x87 unit, whose 80-bit registers would
#    round intermediate results differently from x86-64;
#  - MinGW's own printf family, which rounds "%.2f" like glibc (the system
#    msvcrt printf does not);
#  - Windows only promises a 4-byte aligned stack when it calls back into us
#    (GDI record enumeration, window procedures), so functions that spill SSE
#    registers realign it themselves.
set(KOBA_MINGW_FLAGS "-msse2 -mfpmath=sse -mstackrealign -D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_C_FLAGS_INIT "${KOBA_MINGW_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KOBA_MINGW_FLAGS}")

# libgcc, libstdc++ and winpthread go into every PE file, so that nothing
# beyond the system's own DLLs (kernel32, msvcrt, gdi32, ...) is needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
