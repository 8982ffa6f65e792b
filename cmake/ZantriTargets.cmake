# Helpers shared by every subsystem's CMakeLists.txt.

# zantri_folders(VAR): the top folder and every folder below it that the
# build has read, parents before their sub-folders.
function(zantri_folders var)
  set(folders)
  set(pending ${CMAKE_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending folder)
    list(APPEND folders ${folder})
    get_property(inside DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${inside})
  endwhile()
  set(${var} ${folders} PARENT_SCOPE)
endfunction()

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

# Sanitizer builds run the same tests several times slower, so their time
# limits grow by ZANTRI_TIMEOUT_SCALE (3 there, 1 elsewhere).
if(ZANTRI_SANITIZE)
  set(ZANTRI_TIMEOUT_SCALE 3 CACHE STRING "Factor on every test's time limit")
else()
  set(ZANTRI_TIMEOUT_SCALE 1 CACHE STRING "Factor on every test's time limit")
endif()

# zantri_scaled_timeout(VAR SECONDS): VAR = SECONDS times ZANTRI_TIMEOUT_SCALE.
function(zantri_scaled_timeout var seconds)
  math(EXPR scaled "${seconds} * ${ZANTRI_TIMEOUT_SCALE}")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

# zantri_test(NAME SOURCES a.cpp ... LIBS lib ... [SLOW] [TIMEOUT s] [PREFIX p])
# One GoogleTest executable; each test case becomes a CTest test labelled
# `unit`, or `slow` for soaks and long sweeps, its name led by PREFIX; its
# time limit is TIMEOUT (default 120 s), scaled as above.
function(zantri_test name)
  if(NOT ZANTRI_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SLOW" "TIMEOUT;PREFIX" "SOURCES;LIBS" ${ARGN})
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
  zantri_scaled_timeout(T_TIMEOUT ${T_TIMEOUT})
  # Only one variable can pass through the discovery script's property list;
  # tests that open SDL choose its dummy drivers themselves.
  set(test_env "ZANTRI_DATA_DIR=${ZANTRI_DATA_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${T_PREFIX}"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS ${label} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${test_env}" FIXTURES_REQUIRED data_tree)
endfunction()

# Every test reads the build's data tree, or may; the last test of each run,
# data_tree_as_built, checks that none changed it. It is the clean-up of the
# fixture `data_tree`, which every test requires, so that ctest runs it after
# all the others, also in a run of a few of them (-R, -L).
# zantri_tests_before_the_data_check(): every test this folder adds with
# add_test requires the fixture; called at the end of each CMakeLists.txt
# that adds tests so (the top folder's checks that none is missed).
function(zantri_tests_before_the_data_check)
  get_property(tests DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM tests data_tree_as_built)
  foreach(test ${tests})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED data_tree)
  endforeach()
  set_property(DIRECTORY PROPERTY ZANTRI_TESTS_BEFORE_THE_DATA_CHECK ${tests})
endfunction()

# zantri_fuzz(NAME SOURCES a.cpp ... LIBS lib ... [RUNS n] [TIMEOUT s])
# A fuzz target: a file defining LLVMFuzzerTestOneInput and FuzzSeeds. With
# ZANTRI_FUZZ (the `fuzz` preset) it is a coverage-guided libFuzzer program
# in fuzz/ of the build folder that puts its seeds into the corpus folder it
# is given; otherwise the seeded driver runs it as a `slow` test over its
# seeds and RUNS (default 50000) mutated and random inputs. The driver sits
# in platform/os/fuzz, below every folder that has fuzz targets.
set(ZANTRI_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/os/fuzz)
function(zantri_fuzz name)
  cmake_parse_arguments(F "" "RUNS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 50000)
  endif()
  if(NOT F_TIMEOUT)
    set(F_TIMEOUT 300)
  endif()
  if(ZANTRI_FUZZ)
    add_executable(${name} ${F_SOURCES} ${ZANTRI_FUZZ_DIR}/fuzz_seed_corpus.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    zantri_whole_families(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(fuzz_targets ${name})
  elseif(ZANTRI_BUILD_TESTS)
    zantri_test(${name} SOURCES ${F_SOURCES} ${ZANTRI_FUZZ_DIR}/fuzz_driver_test.cpp LIBS ${F_LIBS}
                SLOW TIMEOUT ${F_TIMEOUT} PREFIX "${name}.")
    target_compile_definitions(${name} PRIVATE ZANTRI_FUZZ_RUNS_DEFAULT=${F_RUNS})
  endif()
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

# zantri_optimize(target): draw-every-frame code stays fast in debug builds
# too. Only the unoptimised (Debug) configuration is raised: every optimised
# one (release, profile) compiles it with its own flags, so that the profile
# preset measures the code release ships.
set(ZANTRI_DEBUG_OPTIMIZE "$<$<CONFIG:Debug>:-O2>")
function(zantri_optimize target)
  target_compile_options(${target} PRIVATE ${ZANTRI_DEBUG_OPTIMIZE})
endfunction()

# zantri_optimize_sources(source ... [DIRECTORY folder]): the same for single
# files of a library (DIRECTORY: the folder whose CMakeLists.txt made the
# library, when it is not the current one).
function(zantri_optimize_sources)
  cmake_parse_arguments(O "" "DIRECTORY" "" ${ARGN})
  if(NOT O_DIRECTORY)
    set(O_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set_source_files_properties(${O_UNPARSED_ARGUMENTS} DIRECTORY ${O_DIRECTORY}
                              PROPERTIES COMPILE_OPTIONS ${ZANTRI_DEBUG_OPTIMIZE})
endfunction()

# zantri_forbid_links(FORBIDDEN lib ... TARGETS target ...): fails the
# configuration when one of the targets links one of the forbidden libraries,
# directly or through the libraries it links.
function(_zantri_link_closure target out)
  set(seen ${${out}})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(zantri_forbid_links)
  cmake_parse_arguments(F "" "" "FORBIDDEN;TARGETS" ${ARGN})
  foreach(target ${F_TARGETS})
    if(NOT TARGET ${target})
      continue()
    endif()
    set(closure "")
    _zantri_link_closure(${target} closure)
    foreach(forbidden ${F_FORBIDDEN})
      if(forbidden IN_LIST closure)
        message(FATAL_ERROR "${target} links ${forbidden}: the engine, the card effects and the tools "
                            "may link only the host layer's core (files, threads, code pages)")
      endif()
    endforeach()
  endforeach()
endfunction()

# Every target defined in FOLDER and the folders below it.
function(_zantri_targets_below folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub ${folders})
    _zantri_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# zantri_compiler_false_report(OPTIONS -Wno-... FILES path ...): the options
# for the named source files (paths from the top folder) in every target that
# compiles them, and nowhere else. For warnings a compiler raises where
# nothing is wrong, each call with the report it stands for named beside it;
# call it after every folder has been added. A listed file that is gone from
# the tree fails the configuration, so that the list shrinks with the code.
function(zantri_compiler_false_report)
  cmake_parse_arguments(R "" "" "OPTIONS;FILES" ${ARGN})
  _zantri_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(file ${R_FILES})
    set(path ${CMAKE_SOURCE_DIR}/${file})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "zantri_compiler_false_report: ${file} is gone; take it off the list")
    endif()
    set(folders "")
    foreach(target ${targets})
      get_target_property(sources ${target} SOURCES)
      get_target_property(folder ${target} SOURCE_DIR)
      if(NOT sources OR folder IN_LIST folders)
        continue()
      endif()
      foreach(source ${sources})
        if(source MATCHES "^\\$<")
          continue()
        endif()
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
        if(source STREQUAL path)
          set_property(SOURCE ${path} DIRECTORY ${folder} APPEND PROPERTY COMPILE_OPTIONS ${R_OPTIONS})
          list(APPEND folders ${folder})
          break()
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
