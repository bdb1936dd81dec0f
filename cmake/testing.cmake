# One test program per module: Wine costs about a second per process start, so ctest runs
# one program (with all its cases) per registered test, not one process per case.
if(CMAKE_CROSSCOMPILING)
  set(MZ_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "WINEPREFIX=${MZ_WINEPREFIX}" "${CMAKE_SOURCE_DIR}/cmake/wine-exec")
  # Wine shows the Linux root as drive Z:.
  set(MZ_SHARED_DIR_NATIVE "Z:${MZ_SHARED_DIR}")
else()
  set(MZ_SHARED_DIR_NATIVE "${MZ_SHARED_DIR}")
endif()

# mz_test_program(NAME SOURCES file... LIBS lib...)
function(mz_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mz_test_support GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # Tests pin the regional settings and time zone the way a German Windows user has them.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "LC_ALL=de_DE.UTF-8;TZ=Europe/Berlin"
    TIMEOUT 1800)
endfunction()
