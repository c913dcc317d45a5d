# Headers nearly every source file of the engine includes, parsed once per target
# instead of once per translation unit (WZ_PCH).
set(WZ_PCH_HEADERS <cstdint> <cstring> <cmath> <string> <vector> <memory> <algorithm>)

# Areas holding the readers the fuzz harnesses drive (render: the shape-font
# reader and the text iterator; modeler: the SAT and SAB model reader;
# dwfimport: the DWF header check and the import run). Coverage instrumentation adds about 40% to a
# sanitized compile, so areas the harnesses only pass through (runtime,
# geometry) go without it; add an area when a harness starts reading its input.
set(WZ_FUZZ_AREAS database fileio render modeler dwfimport)

# The readers of drawing files, linked whole: nothing names the object that
# registers them with the database, so a plain static link would drop it.
set(WZ_FILEIO "$<LINK_LIBRARY:WHOLE_ARCHIVE,fileio>")

# The shared test drawings (README: "Test drawings").
set(WZ_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/../shared/testdata" CACHE PATH
    "folder of the shared test drawings the test suites read")

# wz_precompile(TARGET header...): precompiled headers when WZ_PCH is on.
function(wz_precompile target)
  if(WZ_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# One static library per area: every .cpp below the area's folder is part of it,
# so adding a file needs no edit here.
function(wz_add_area name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  wz_precompile(${name} ${WZ_PCH_HEADERS})
  if(WZ_BUILD_FUZZ AND WZ_FUZZ_COVERAGE AND name IN_LIST WZ_FUZZ_AREAS)
    # Coverage feedback for the fuzz harnesses. The libraries are built once and
    # serve the test suites too: the sanitizer runtime the tests link answers the
    # coverage hooks, and only the harnesses link libFuzzer (with its main).
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# About the seconds one ctest entry (shard) of an area's tests takes under the
# sanitizers (measured 2026-12-31; the order is what counts). ctest starts the
# entries of higher COST first: a fresh build tree, as in CI, has no timings
# of earlier runs, and in the order the areas are declared the long shards of
# the upper areas would start last and end alone on one core. An area not
# listed counts as WZ_TEST_COST_DEFAULT, ahead of the light ones.
set(WZ_TEST_COSTS database=100 converter=70 fileio=60 geometry=17 render=15 graphics=5 runtime=2 rasterdevice=2
    platform=1 gs=1)
set(WZ_TEST_COST_DEFAULT 30)

# What the test code of every test program is compiled with.
function(wz_test_compile_options target)
  # The engine's libraries carry UndefinedBehaviorSanitizer, which also checks
  # what the tests call; in the tests' own code its checks cost a third of the
  # compile for little, so the tests keep AddressSanitizer alone. Nor do they
  # keep line tables (a seventh of their compile): a report names the tests'
  # frames by their functions and the engine's by file and line, and a failed
  # check gives its own file and line.
  if(WZ_SANITIZERS STREQUAL "address,undefined")
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_compile_options(${target} PRIVATE -g0)
    endif()
  endif()
  # g++ 12 reports false out-of-bounds copies inside std::string's operator+ on
  # rvalues (a chain like std::string(WZ_TESTDATA) + "/x" + name) once it
  # inlines at -O2; the tests build such paths everywhere.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()

# Every test executable has the same main: GoogleTest's, with the guard that
# skips the tests wanting the shared drawings when their folder is missing.
# It and the test-data helpers are compiled once, into a library every test
# executable links (the linker takes main from it).
function(wz_add_test_support)
  if(TARGET wz_test_support)
    return()
  endif()
  set(_support ${PROJECT_SOURCE_DIR}/tests/support)
  add_library(wz_test_support STATIC ${_support}/WzTestMain.cpp ${_support}/WzTestdata.cpp
              ${_support}/WzTestdataGuard.cpp)
  target_include_directories(wz_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(wz_test_support PUBLIC GTest::gtest)
  target_compile_definitions(wz_test_support PRIVATE WZ_TESTDATA_DIR="${WZ_TESTDATA_DIR}")
  wz_test_compile_options(wz_test_support)
endfunction()

# One test executable per area, from every .cpp in tests/<area>/.
function(wz_add_area_tests area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(_wz_sanitize STREQUAL "thread")
    # Under ThreadSanitizer only the thread-safety suites run: the executable is
    # built from their files and the helper files that hold no tests.
    set(_keep)
    foreach(f ${_src})
      file(READ ${f} _text)
      if(_text MATCHES "ThreadSafetyTest" OR NOT _text MATCHES "(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
        list(APPEND _keep ${f})
      endif()
    endforeach()
    set(_src ${_keep})
  endif()
  if(NOT _src)
    return()
  endif()
  wz_add_test_support()
  set(_support ${PROJECT_SOURCE_DIR}/tests/support)
  add_executable(test_${area} ${_src})
  target_include_directories(test_${area} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The readers register themselves at start-up: their suite links them whole.
  set(_lib ${area})
  if(area STREQUAL "fileio")
    set(_lib ${WZ_FILEIO})
  endif()
  target_link_libraries(test_${area} PRIVATE ${_lib} ${A_DEPS} wz_test_support GTest::gtest)
  target_compile_definitions(test_${area} PRIVATE WZ_TESTDATA_DIR="${WZ_TESTDATA_DIR}")
  wz_test_compile_options(test_${area})
  # WZ_TESTDATA (tests/support/WzTestdata.h) is known to every test file.
  if(WZ_PCH)
    wz_precompile(test_${area} ${WZ_PCH_HEADERS} <gtest/gtest.h> ${_support}/WzTestdata.h)
  else()
    target_compile_options(test_${area} PRIVATE -include ${_support}/WzTestdata.h)
  endif()
  # A process per test costs far more than most tests (sanitizer start-up and
  # exit checks): ctest runs each executable as WZ_TEST_SHARDS shards instead,
  # which keeps the cores busy; the test main deals whole suites to the shards
  # (tests/support/WzTestMain.cpp). One test alone:
  # tests/test_<area> --gtest_filter='Suite.Name'.
  set(_cost ${WZ_TEST_COST_DEFAULT})
  foreach(entry ${WZ_TEST_COSTS})
    if(entry MATCHES "^${area}=(.+)$")
      set(_cost ${CMAKE_MATCH_1})
    endif()
  endforeach()
  math(EXPR _last "${WZ_TEST_SHARDS} - 1")
  foreach(i RANGE ${_last})
    add_test(NAME test_${area}:${i} COMMAND test_${area} --gtest_brief=1)
    set_tests_properties(test_${area}:${i} PROPERTIES COST ${_cost} ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${WZ_TEST_SHARDS};GTEST_SHARD_INDEX=${i};ASAN_OPTIONS=detect_leaks=1")
  endforeach()
endfunction()
