# The project's build functions: every target gets the same warnings and sanitizer flags from here.

find_package(GTest REQUIRED)
include(GoogleTest)
find_package(Threads REQUIRED)

set(KORV_WARNINGS -Wall -Wextra -Werror)
# GCC 12 at -O3 reports overlapping memcpy inside std::string's own operator+ (a known false
# positive of its -Wrestrict), which would make every Release build fail.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KORV_WARNINGS -Wno-restrict)
endif()
set(KORV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# KORV_FUZZ (clang only): every target is built with coverage instrumentation, so the fuzz targets
# see into the libraries they drive, not only into their own file.
option(KORV_FUZZ "Instrument everything for libFuzzer (clang)" OFF)

function(_korv_common target)
  target_compile_options(${target} PRIVATE ${KORV_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(KORV_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(KORV_SANITIZE)
    target_compile_options(${target} PRIVATE ${KORV_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE ${KORV_SANITIZE_FLAGS})
  endif()
endfunction()

# korv_library(NAME SOURCES a.cpp ... DEPS lib ...)
function(korv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  _korv_common(${name})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# korv_program(NAME SOURCES main.cpp ... DEPS lib ...): one of the suite's programs, into build/bin.
function(korv_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _korv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# korv_test(NAME SOURCES t.cpp ... DEPS lib ...): a GoogleTest binary whose tests ctest runs.
# Tests find the shared sample files through KORV_FIXTURES and the built programs through KORV_BIN.
# Every test may build the simulated machine (platform_sim), which no program links.
function(korv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _korv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} platform_sim GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KORV_FIXTURES="${KORV_FIXTURES}" KORV_BIN="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    KORV_SOURCE="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# korv_bench(NAME SOURCES b.cpp ... DEPS lib ...): a Google Benchmark binary (not run by ctest).
function(korv_bench name)
  if(NOT KORV_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _korv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} platform_sim benchmark::benchmark Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KORV_FIXTURES="${KORV_FIXTURES}" KORV_BIN="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# korv_fuzz(NAME SOURCES f.cpp ... DEPS lib ...): a libFuzzer target, built only by clang.
# With other compilers the same source is built as a replay binary over the files given on its command line.
function(korv_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _korv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} platform_sim)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
