# Helpers shared by every subsystem's CMakeLists.txt.

# zantri_add_subdirs(a b c): add each listed sub-folder that has a CMakeLists.txt.
function(zantri_add_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# zantri_whole_families(target): the blitter families enter their workers into
# the operation table from static initialisers, so the aggregate `zantri_blit`
# links them whole. A program that also reaches a family directly (for its
# cosine table, say) would name it once whole and once plain, which CMake
# refuses; this makes every such mention whole for the target.
function(zantri_whole_families target)
  get_property(families GLOBAL PROPERTY ZANTRI_BLIT_FAMILIES)
  foreach(family ${families})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${family} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# zantri_test(NAME SOURCES a.cpp ... LIBS lib ... [SLOW] [TIMEOUT s])
# One GoogleTest executable; each test case becomes a CTest test labelled
# `unit`, or `slow` for soaks and long sweeps.
function(zantri_test name)
  if(NOT ZANTRI_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SLOW" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  zantri_whole_families(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(label unit)
  if(T_SLOW)
    set(label slow)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Only one variable can pass through the discovery script's property list;
  # tests that open SDL choose its dummy drivers themselves.
  set(test_env "ZANTRI_DATA_DIR=${ZANTRI_DATA_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS ${label} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${test_env}")
endfunction()

# zantri_bench(NAME SOURCES a.cpp ... LIBS lib ...): a Google Benchmark program
# under bench/ of the build folder. Built with everything, never run by the tests.
function(zantri_bench name)
  if(NOT ZANTRI_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  zantri_whole_families(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# zantri_optimize(target): draw-every-frame code stays fast in debug builds too.
function(zantri_optimize target)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O2)
  endif()
endfunction()
