# koba_add_gtest(NAME SOURCES... [LIBS libs...])
# One executable per test folder; CTest runs every test case in its own
# process, so module-wide state starts fresh for each case.
find_package(GTest REQUIRED)
include(GoogleTest)

function(koba_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the sources, the root copy and the binaries are, compiled in (the
  # discovered tests' ENVIRONMENT property keeps only one variable).
  target_compile_definitions(${name} PRIVATE
    KOBA_SOURCE_DIR_PATH="${CMAKE_SOURCE_DIR}"
    KOBA_ROOT_PATH="${KOBA_ROOT}"
    KOBA_BIN_PATH="${KOBA_BIN}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KOBA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
