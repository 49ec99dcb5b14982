# Helpers that keep each folder's CMakeLists short: a folder's sources are
# found by globbing, so adding a file needs no build-file edit.

get_filename_component(KORRIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(korrin_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()

# korrin_library(<name> <folder> [SEAM] [DEPS libs...])
# A static library of every .cpp below <folder> (recursively), except the
# platform-specific subfolders, which the platform libraries own. DEPS are
# the libraries below it that it calls.
# A SEAM is one side of a link-time choice (a renderer back end, the real or
# the scripted devices): the libraries below call it without naming it, and
# only a program links it. It is an object library, so every one of its
# definitions is in the program whatever the order of the link line.
function(korrin_library name folder)
  cmake_parse_arguments(ARG "SEAM" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    set(sources ${KORRIN_ROOT}/cmake/empty.cpp)
  endif()
  if(ARG_SEAM)
    add_library(${name} OBJECT ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${KORRIN_ROOT})
  korrin_warnings(${name})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# korrin_test(<name> <folder> LIBS ... [SHARDS n] [EACH_CASE]): one
# GoogleTest program of every .cpp in tests/<folder>. A program's start costs
# more than most of its cases (under the thread sanitizer a GL context or a
# loaded font takes seconds), so natively a program runs as SHARDS CTest tests
# (Google Test's own sharding; 1 by default), side by side; EACH_CASE runs
# each case as a test of its own instead, for programs whose cases cannot
# share a process. Under a cross build it runs through the emulator (Wine),
# as one CTest test; under Wine each test's start is printed (ctest shows it
# only on a failure), so a program stopped by its time limit names the test
# it was in.
# TIMEOUT gives a folder of long games (each test natively, each shard of
# the program under Wine) more than ctest's default. SHARED_CACHES: its
# tests share the run's filled terrain caches (natively).
function(korrin_test name folder)
  cmake_parse_arguments(ARG "SHARED_CACHES;EACH_CASE" "TIMEOUT;SHARDS" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${KORRIN_ROOT}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${KORRIN_ROOT} ${KORRIN_ROOT}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korrin_test_support GTest::gtest GTest::gmock)
  korrin_warnings(${name})
  if(CMAKE_CROSSCOMPILING AND ARG_TIMEOUT)
    # A folder of long games runs in four shards, so that they can run side
    # by side. Wine sees the host's root as drive Z:.
    korrin_test_shards(${name} 4 "KORRIN_SOURCE_DIR=Z:${KORRIN_ROOT}")
    set_tests_properties(${KORRIN_SHARD_TESTS} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "KORRIN_SOURCE_DIR=Z:${KORRIN_ROOT}")
  else()
    set(timeout)
    if(ARG_TIMEOUT)
      set(timeout TIMEOUT ${ARG_TIMEOUT})
    endif()
    # Tests that load the shipped levels share their terrain caches
    # (tests/support/tree_data.h), filled before any of them starts.
    set(shared)
    if(ARG_SHARED_CACHES)
      set(shared ENVIRONMENT_MODIFICATION "KORRIN_TEST_CACHES=set:${KORRIN_TEST_CACHES}"
                 FIXTURES_REQUIRED korrin_test_caches)
    endif()
    if(ARG_EACH_CASE)
      korrin_test_each_case(${name} ${shared} ${timeout})
    else()
      if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
      endif()
      korrin_test_shards(${name} ${ARG_SHARDS} "KORRIN_SOURCE_DIR=${KORRIN_ROOT}")
      # A shard holds many cases: the whole folder's time limit, or ten
      # minutes, instead of ctest's default for one.
      if(NOT timeout)
        set(timeout TIMEOUT 600)
      endif()
      set_tests_properties(${KORRIN_SHARD_TESTS} PROPERTIES ${shared} ${timeout})
    endif()
  endif()
endfunction()

# korrin_test_shards(<name> <count> <environment>): the program as <count>
# CTest tests, <name>_<index> each running one shard of its cases (just
# <name> for one); their names are left in KORRIN_SHARD_TESTS.
function(korrin_test_shards name count environment)
  if(count EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    set(KORRIN_SHARD_TESTS ${name} PARENT_SCOPE)
    return()
  endif()
  set(tests)
  math(EXPR last_shard "${count} - 1")
  foreach(shard RANGE ${last_shard})
    add_test(NAME ${name}_${shard} COMMAND ${name})
    set_tests_properties(${name}_${shard} PROPERTIES ENVIRONMENT
      "${environment};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${shard}")
    list(APPEND tests ${name}_${shard})
  endforeach()
  set(KORRIN_SHARD_TESTS ${tests} PARENT_SCOPE)
endfunction()

# korrin_test_each_case(<name> <test properties>...): each case of the
# program a CTest test of its own.
function(korrin_test_each_case name)
  # Listing the cases of a sanitizer build on a busy machine takes more
  # than the default five seconds. A parameterised case is named by its
  # index or its own name, not by its value printed: a printed value holds
  # addresses, so the name changed from run to run and CTest's cost data
  # and -R could never find it again.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "KORRIN_SOURCE_DIR=${KORRIN_ROOT}" ${ARGN})
endfunction()
