# The build for the real simulator (KOBA_ORBITER, set by
# cmake/clang-cl-i686-msvc.cmake), included by the top CMakeLists.txt instead
# of everything else: the module's five folders as Modules/TarnKoba.dll in
# the Microsoft C++ ABI, and the orbiter.exe bridge (sim/orbiter/) whose
# import library stands for the simulator's.
# tools/sdk-check.py compiles the module again from these commands.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include_directories(${CMAKE_SOURCE_DIR})
include(cmake/KobaFolder.cmake)
add_library(koba_module OBJECT)
foreach(dir vessel cockpit state sound crew)
  add_subdirectory(${dir})
endforeach()
find_program(KOBA_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
set(KOBA_MSVCRT_EXTRA_LIB ${CMAKE_BINARY_DIR}/lib/msvcrt-extra.lib)
add_custom_command(OUTPUT ${KOBA_MSVCRT_EXTRA_LIB}
  COMMAND ${KOBA_DLLTOOL} -m i386 -d ${CMAKE_SOURCE_DIR}/cmake/msvcrt-extra.def -l ${KOBA_MSVCRT_EXTRA_LIB}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/msvcrt-extra.def VERBATIM)
add_custom_target(msvcrt_extra DEPENDS ${KOBA_MSVCRT_EXTRA_LIB})
# msvcrt.dll's names that MinGW's import library lacks (cmake/msvcrt-extra.def),
# then the C runtime and the Windows calls, for both.
set(KOBA_SYSTEM_LIBS ${KOBA_MSVCRT_EXTRA_LIB} ${KOBA_MINGW_LIB}/libmsvcrt.a ${KOBA_MINGW_LIB}/libkernel32.a)
add_subdirectory(sim/orbiter)
# Modules/TarnKoba.dll: no entry point (nothing to start: the module holds
# no object that needs a constructor run); imports from orbiter.exe,
# msvcrt.dll, kernel32.dll and gdi32.dll.
add_library(TarnKoba SHARED $<TARGET_OBJECTS:koba_module>)
target_link_libraries(TarnKoba PRIVATE orbiter ${KOBA_SYSTEM_LIBS} ${KOBA_MINGW_LIB}/libgdi32.a)
add_dependencies(TarnKoba msvcrt_extra)
target_link_options(TarnKoba PRIVATE /noentry)
set_target_properties(TarnKoba PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Modules
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# The header the toolchain forces into every file is no include that CMake's
# dependency scan sees: a change to it rebuilds the module (sim/orbiter does
# the same for its files).
get_target_property(KOBA_MODULE_SOURCES koba_module SOURCES)
set_source_files_properties(${KOBA_MODULE_SOURCES} TARGET_DIRECTORY koba_module
  PROPERTIES OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/host/CRuntime.h)
