# One static library per folder: every .cpp/.c directly inside the folder,
# or the SOURCES given (a folder whose sources are grouped in sub-folders).
# Usage: tevlo_library(tevlo_core [SOURCES <...>] DEPS <public deps...> PRIVATE_DEPS <...>)
function(tevlo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test binary per folder: every .cpp in the folder's Tests/ directory.
# The binary links tevlo_testmain, which starts the runtime before the tests.
# Usage: tevlo_tests(tevlo_core [TSAN] [GL] [DIR <folder> NAME <exe>] [SOURCES <...>] DEPS <extra deps...>)
# DIR and NAME give a folder a second test binary (for example its GL tests
# beside its unit tests); by default they are Tests/ and <lib>_tests.
# SOURCES names the test sources in place of the folder's glob.
# TSAN: the binary is also built and run in the ThreadSanitizer build
# (tools/test.sh builds the target `tsan_all` there and runs ctest -L tsan).
# GL: the tests draw on the machine's OpenGL ES; they carry the label gl and
# run with the shader cache off, so parallel runs share no files.
function(tevlo_tests lib)
  cmake_parse_arguments(ARG "TSAN;GL" "DIR;NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT TEVLO_BUILD_TESTS)
    return()
  endif()
  if(TEVLO_TSAN_BUILD AND NOT ARG_TSAN)
    return()
  endif()
  if(NOT ARG_DIR)
    set(ARG_DIR Tests)
  endif()
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  set(exe ${lib}_tests)
  if(ARG_NAME)
    set(exe ${ARG_NAME})
  endif()
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${lib} ${ARG_DEPS} tevlo_testmain GTest::gtest GTest::gmock)
  set(labels unit)
  set(gl_properties)
  if(ARG_GL)
    set(labels gl)
    set(gl_properties ENVIRONMENT_MODIFICATION "MESA_SHADER_CACHE_DISABLE=set:true")
  endif()
  if(TEVLO_TSAN_BUILD)
    set(labels tsan)
    add_dependencies(tsan_all ${exe})
  endif()
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TEVLO_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp" LABELS "${labels}" ${gl_properties})
endfunction()

# The tests of <target> run once more with the script collector collecting on
# purpose every few allocations, which finds managed pointers that only native
# memory holds. Those runs are the slowest of all (minutes under the address
# sanitizer), so they are split into <shards> tests that run side by side, and
# start first.
# Usage: tevlo_gc_stress_test(<name> <target> <shards>)
function(tevlo_gc_stress_test name target shards)
  if(NOT TEVLO_BUILD_TESTS OR TEVLO_TSAN_BUILD OR NOT TARGET ${target})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${name}.${index} COMMAND ${target})
    set_tests_properties(${name}.${index} PROPERTIES LABELS "unit;stress" COST 1000
      ENVIRONMENT "TEVLO_SCRIPT_GC_STRESS=1;TEVLO_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# A test that needs a whole process of its own (the runtime's start and
# shutdown, threads still running at exit): one executable from the given
# sources, run once per case name as `<exe> <case>`; the case passes when the
# process exits with status 0 (a sanitizer report makes it fail).
# GL: the cases draw on the machine's OpenGL ES (label gl, shader cache off).
# Usage: tevlo_process_test(<exe> [TSAN] [GL] SOURCES <...> DEPS <...> CASES <...>)
function(tevlo_process_test exe)
  cmake_parse_arguments(ARG "TSAN;GL" "" "SOURCES;DEPS;CASES" ${ARGN})
  if(NOT TEVLO_BUILD_TESTS)
    return()
  endif()
  if(TEVLO_TSAN_BUILD AND NOT ARG_TSAN)
    return()
  endif()
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
  set(labels unit)
  if(ARG_GL)
    set(labels gl)
  endif()
  if(TEVLO_TSAN_BUILD)
    set(labels tsan)
    add_dependencies(tsan_all ${exe})
  endif()
  foreach(case IN LISTS ARG_CASES)
    add_test(NAME ${exe}.${case} COMMAND ${exe} ${case})
    # Each case is a fresh installation with a home of its own: the players
    # these checks start keep preferences and saves, the cases run side by
    # side, and none may write the home of whoever runs the tests.
    set(home "${CMAKE_CURRENT_BINARY_DIR}/tmp/home/${exe}.${case}")
    add_test(NAME ${exe}.${case}.home COMMAND ${CMAKE_COMMAND} -DHOME=${home} -P ${PROJECT_SOURCE_DIR}/cmake/FreshHome.cmake)
    set_tests_properties(${exe}.${case}.home PROPERTIES LABELS "${labels}" FIXTURES_SETUP ${exe}.${case}.home)
    set_tests_properties(${exe}.${case} PROPERTIES LABELS "${labels}" FIXTURES_REQUIRED ${exe}.${case}.home
      ENVIRONMENT "TEVLO_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data")
    if(ARG_GL)
      set_tests_properties(${exe}.${case} PROPERTIES ENVIRONMENT_MODIFICATION "MESA_SHADER_CACHE_DISABLE=set:true")
    endif()
  endforeach()
endfunction()

# A libFuzzer target from Fuzz/<name>.cpp, built only in the fuzz build
# (clang, TEVLO_FUZZ=ON); tools/test.sh runs each for a short fixed time.
function(tevlo_fuzzer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(fuzz_all fuzz_${name})
endfunction()

# A Google Benchmark executable from Benchmarks/<name>.cpp; ctest runs it once,
# briefly, so that a broken benchmark is noticed.
function(tevlo_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(TEVLO_BUILD_TESTS)
    add_test(NAME bench_${name}_smoke COMMAND bench_${name} --benchmark_min_time=0.001)
    set_tests_properties(bench_${name}_smoke PROPERTIES LABELS benchmark)
  endif()
endfunction()
