# How a folder declares what it builds and its tests, the same in every folder:
#
#   koba_module_sources(FILES...)
#       the folder's part of the shelter module (koba_module).
#   koba_root_library(TARGET DIR OUTPUT_NAME SOURCES...)
#       a module or add-on the simulator loads: OUTPUT_NAME.dll in DIR of the
#       runnable root, linked against the stand-in simulator with every symbol
#       resolved, as a Windows DLL link does.
#   koba_add_gtest(NAME SOURCES... [LIBS libs...] [DEPENDS targets...]
#                  [DEFINES NAME="value"...])
#       the folder's tests: one GoogleTest executable; CTest runs every case in
#       its own process, so module-wide state starts fresh for each case.
#       DEPENDS names what the tests load at run time (targets defined later
#       may be named); DEFINES are compiled into the tests.
#
# A folder's tests are in its tests/ folder, added only when KOBA_TESTS is on:
#   if(KOBA_TESTS)
#     add_subdirectory(tests)
#   endif()
if(KOBA_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(koba_module_sources)
  set(files)
  foreach(f ${ARGN})
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  target_sources(koba_module PRIVATE ${files})
endfunction()

function(koba_root_library target dir output)
  add_library(${target} SHARED ${ARGN})
  target_link_libraries(${target} PRIVATE kobasim)
  if(NOT WIN32)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${output}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    RUNTIME_OUTPUT_DIRECTORY ${dir})
endfunction()

function(koba_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEPENDS;DEFINES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the sources, the root copy and the binaries are, compiled in (the
  # discovered tests' ENVIRONMENT property keeps only one variable).
  target_compile_definitions(${name} PRIVATE
    KOBA_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}"
    KOBA_ROOT_PATH="${KOBA_ROOT}"
    KOBA_BIN_PATH="${KOBA_BIN}"
    ${ARG_DEFINES})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    # A case that hangs (a server that never stops, a peer that never
    # answers) fails after 5 minutes instead of holding the whole run; the
    # slowest case takes a few seconds on two cores.
    PROPERTIES ENVIRONMENT "KOBA_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 300)
endfunction()
