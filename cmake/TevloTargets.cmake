# Batches of a target's sources compile as one translation unit each: the
# engine's sources are short and its headers long, so most of a file's compile
# time went into headers that every file parses again. A source that cannot
# share a unit with its neighbours (file-local names that clash, macros that
# leak) is listed in cmake/BatchAlone.cmake and compiles on its own.
#
# The batch files are written here rather than by CMake's own batching of sources,
# whose files include their sources by absolute path: the compiler cache
# hashes those paths, so a clone in another folder missed every batch. Ours
# include each source by its path from the top of the tree (an include folder
# of every target), and are rewritten only when their list changes.
option(TEVLO_BATCH_BUILD "Compile each target's sources in batches, one translation unit a batch" ON)
set(TEVLO_BATCH_SIZE 12 CACHE STRING "Sources in one compile batch")
include(${CMAKE_CURRENT_LIST_DIR}/BatchAlone.cmake)
function(tevlo_batches target)
  if(NOT TEVLO_BATCH_BUILD)
    return()
  endif()
  # A batch includes its sources, so g++ takes a test fixture in a source's
  # anonymous namespace for one in a header and warns on every test derived
  # from it; compiled alone, the same source is fine.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  # Sources added to the target later in its folder's list count too.
  # (A deferred call's arguments are read when it runs: the name goes in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tevlo_batch_sources [[${target}]])")
endfunction()
function(tevlo_batch_is_alone path out)
  set(alone OFF)
  if(path IN_LIST TEVLO_BATCH_ALONE)
    set(alone ON)
  endif()
  set(${out} ${alone} PARENT_SCOPE)
endfunction()
function(tevlo_batch_write target index content out)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/Batches/${target}_${index}.cpp)
  # Written only when it changes, so that a configure run rebuilds nothing.
  set(old "")
  if(EXISTS ${file})
    file(READ ${file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${file} "${content}")
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()
# A source that brings the script classes' namespace (TevloEngine) into file
# scope sees its Object, Component, GameObject, ... beside the engine's own,
# and so would every header a later source of its batch includes first: such
# a source compiles alone.
function(tevlo_batch_opens_script_namespace path out)
  file(STRINGS ${PROJECT_SOURCE_DIR}/${path} directives REGEX "^using namespace TevloEngine")
  if(directives)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()
function(tevlo_batch_sources target)
  get_target_property(sources ${target} SOURCES)
  file(RELATIVE_PATH TEVLO_BATCH_BUILD_PREFIX ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  set(TEVLO_BATCH_BUILD_PREFIX "${TEVLO_BATCH_BUILD_PREFIX}/")
  set(batched "")
  set(batches "")
  set(content "")
  set(count 0)
  set(index 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
    # Sources generated into the build folder, or from outside the tree,
    # compile on their own.
    if(path MATCHES "^\\.\\." OR path MATCHES "^${TEVLO_BATCH_BUILD_PREFIX}")
      continue()
    endif()
    tevlo_batch_is_alone(${path} alone)
    if(NOT alone)
      tevlo_batch_opens_script_namespace(${path} alone)
    endif()
    # A source compiled with flags of its own keeps them by compiling alone.
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES GENERATED SKIP_PRECOMPILE_HEADERS)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    string(APPEND content "#include \"${path}\"\n")
    list(APPEND batched ${source})
    math(EXPR count "${count} + 1")
    if(count EQUAL TEVLO_BATCH_SIZE)
      tevlo_batch_write(${target} ${index} "${content}" file)
      list(APPEND batches ${file})
      set(content "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    tevlo_batch_write(${target} ${index} "${content}" file)
    list(APPEND batches ${file})
  endif()
  if(batched)
    # A batched source is compiled through its batch only.
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
  endif()
endfunction()

# The targets many of whose sources compile alone (the script classes', the
# game's: they open the script classes' namespace) parse the same long
# headers in every one of them: those headers are compiled once per target
# instead, for its batches too.
# Usage: tevlo_shared_headers(<target> <header>... [WITHOUT <source>...]), a
# header as <name> or by its path from the top of the tree; the sources after
# WITHOUT compile without them (a name they take from a namespace they use
# would meet the engine's own class of that name).
option(TEVLO_PRECOMPILED_HEADERS "Precompile the headers that the sources of the script and game targets share" ON)
function(tevlo_shared_headers target)
  cmake_parse_arguments(ARG "" "" "WITHOUT" ${ARGN})
  if(NOT TEVLO_PRECOMPILED_HEADERS OR NOT TARGET ${target})
    return()
  endif()
  if(ARG_WITHOUT)
    set_source_files_properties(${ARG_WITHOUT} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  set(headers)
  foreach(header IN LISTS ARG_UNPARSED_ARGUMENTS)
    if(header MATCHES "^<")
      list(APPEND headers ${header})
    else()
      list(APPEND headers ${PROJECT_SOURCE_DIR}/${header})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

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
    tevlo_batches(${name})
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
# Usage: tevlo_tests(tevlo_core [TSAN] [GL] [PROCESS_PER_TEST] [DIR <folder> NAME <exe>] [SOURCES <...>] DEPS <extra deps...>)
# DIR and NAME give a folder a second test binary (for example its GL tests
# beside its unit tests); by default they are Tests/ and <lib>_tests.
# SOURCES names the test sources in place of the folder's glob.
# TSAN: the binary is also built and run in the ThreadSanitizer build
# (tools/test.sh builds the target `tsan_all` there and runs ctest -L tsan).
# GL: the tests draw on the machine's OpenGL ES; they carry the label gl and
# run with the shader cache off, so parallel runs share no files.
# PROCESS_PER_TEST: every test in a process of its own (see
# tevlo_gtest_processes), for a binary whose tests still leave state behind
# that a later test in the same process trips over.
# Test code is compiled for a short build, not a fast run: the time of a test
# goes into the engine code it calls, which keeps the build type's
# optimisation. Unoptimised, the test sources compile in two thirds of the
# time. The whole-player checks drive the player from their own code every
# few frames (the scene walks of the random player), so they keep -O1.
set(TEVLO_TEST_OPTIMIZATION -O0 CACHE STRING "Optimisation of the test sources (the libraries keep the build type's)")
set(TEVLO_CHECK_OPTIMIZATION -O1 CACHE STRING "Optimisation of the whole-process checks' own sources")
set(TEVLO_TESTS_PER_PROCESS 40 CACHE STRING "Tests one process of a test binary runs (1: a ctest entry per test)")
set(TEVLO_GL_TESTS_PER_PROCESS 10 CACHE STRING "The same for the GL test binaries")

function(tevlo_tests lib)
  cmake_parse_arguments(ARG "TSAN;GL;PROCESS_PER_TEST" "DIR;NAME" "SOURCES;DEPS" ${ARGN})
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
  tevlo_batches(${exe})
  target_compile_options(${exe} PRIVATE ${TEVLO_TEST_OPTIMIZATION})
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
  set(per_process ${TEVLO_TESTS_PER_PROCESS})
  if(ARG_GL)
    set(per_process ${TEVLO_GL_TESTS_PER_PROCESS})
  endif()
  if(ARG_PROCESS_PER_TEST)
    set(per_process 1)
  endif()
  tevlo_gtest_processes(${exe} ${per_process} SOURCES ${srcs} LABELS ${labels} ${gl_properties})
  if(ARG_GL)
    # A second run of the same suites through the threaded client reuses
    # this binary when its sources are the same (tevlo_threaded_gl_rerun).
    tevlo_normalized_sources(normalized ${srcs})
    set_property(TARGET ${exe} PROPERTY TEVLO_TEST_SOURCES "${normalized}")
    set_property(DIRECTORY APPEND PROPERTY TEVLO_GL_TEST_BINARIES ${exe})
  endif()
endfunction()

# <out>: the given sources as absolute paths, sorted, so that two lists of the
# same files compare equal.
function(tevlo_normalized_sources out)
  set(normalized)
  foreach(src IN LISTS ARGN)
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND normalized ${src})
  endforeach()
  list(SORT normalized)
  set(${out} "${normalized}" PARENT_SCOPE)
endfunction()

# The ctest entries of a GoogleTest binary. It runs as a few processes, each
# taking its share of the tests (the framework's own sharding): a process of
# its own per test cost more than most tests, above all on the GL device,
# whose every start makes a context and compiles its shaders. The share is
# sized from the test macros in the sources (a parameterised test counts
# twice, for its devices); it only balances the load. <per process> 1 gives
# a ctest entry per test instead.
# Usage: tevlo_gtest_processes(<exe> <per process> SOURCES <...> LABELS <...>
#          [FILTER <gtest filter>] [SUFFIX <test name suffix>] [ENVIRONMENT_MODIFICATION <...>]
#          [EXTRA_ARGS <arguments of every run>])
function(tevlo_gtest_processes exe per_process)
  cmake_parse_arguments(ARG "" "FILTER;SUFFIX" "SOURCES;LABELS;ENVIRONMENT_MODIFICATION;EXTRA_ARGS" ${ARGN})
  # The tests' scratch folder (TEVLO_TEST_TMP) is there before any test runs,
  # so no test depends on another having made it first.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tmp)
  set(modification)
  if(ARG_ENVIRONMENT_MODIFICATION)
    set(modification ENVIRONMENT_MODIFICATION "${ARG_ENVIRONMENT_MODIFICATION}")
  endif()
  if(per_process LESS_EQUAL 1)
    set(discover_args)
    if(ARG_FILTER)
      list(APPEND discover_args TEST_FILTER "${ARG_FILTER}")
    endif()
    if(ARG_SUFFIX)
      list(APPEND discover_args TEST_SUFFIX "${ARG_SUFFIX}")
    endif()
    if(ARG_EXTRA_ARGS)
      list(APPEND discover_args EXTRA_ARGS ${ARG_EXTRA_ARGS})
    endif()
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 120 ${discover_args}
      PROPERTIES ENVIRONMENT "TEVLO_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp" LABELS "${ARG_LABELS}" ${modification})
    return()
  endif()
  set(count 0)
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(STRINGS ${src} plain REGEX "^ *(TEST|TEST_F|TYPED_TEST)\\(")
    file(STRINGS ${src} parameterised REGEX "^ *TEST_P\\(")
    list(LENGTH plain plain_count)
    list(LENGTH parameterised parameterised_count)
    math(EXPR count "${count} + ${plain_count} + 2 * ${parameterised_count}")
  endforeach()
  math(EXPR shards "(${count} + ${per_process} - 1) / ${per_process}")
  if(shards LESS 1)
    set(shards 1)
  endif()
  set(command ${exe} ${ARG_EXTRA_ARGS})
  if(ARG_FILTER)
    list(APPEND command "--gtest_filter=${ARG_FILTER}")
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    set(name ${exe}${ARG_SUFFIX}.${index})
    add_test(NAME ${name} COMMAND ${command})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ${modification}
      ENVIRONMENT "TEVLO_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/tmp;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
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
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tmp)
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
# PLAYER_CASES: the cases that also carry the label `player`, which the
# AddressSanitizer stage of tools/test.sh runs besides the unit tests; in a
# folder that sets TEVLO_PLAYER_CHECKS (the whole-player and game checks)
# the first case carries it when the call names none.
# TSAN_PLAYER: the check is built in the ThreadSanitizer tree too, by the
# target `tsan_player` (not `tsan_all`, which the two-core path builds), and
# every case runs there with the label `player`.
# Usage: tevlo_process_test(<exe> [TSAN] [TSAN_PLAYER] [GL] SOURCES <...> DEPS <...> CASES <...>
#          [PLAYER_CASES <...>])
function(tevlo_process_test exe)
  cmake_parse_arguments(ARG "TSAN;TSAN_PLAYER;GL" "" "SOURCES;DEPS;CASES;PLAYER_CASES" ${ARGN})
  if(NOT TEVLO_BUILD_TESTS)
    return()
  endif()
  if(TEVLO_TSAN_BUILD AND NOT ARG_TSAN AND NOT ARG_TSAN_PLAYER)
    return()
  endif()
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tmp)
  add_executable(${exe} ${ARG_SOURCES})
  tevlo_batches(${exe})
  target_compile_options(${exe} PRIVATE ${TEVLO_CHECK_OPTIMIZATION})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
  set(labels unit)
  if(ARG_GL)
    set(labels gl)
  endif()
  set(player_cases ${ARG_PLAYER_CASES})
  if(NOT player_cases AND TEVLO_PLAYER_CHECKS AND ARG_CASES)
    list(GET ARG_CASES 0 player_cases)
  endif()
  if(TEVLO_TSAN_BUILD AND ARG_TSAN)
    set(labels tsan)
    add_dependencies(tsan_all ${exe})
  elseif(TEVLO_TSAN_BUILD)
    set(labels player)
    if(NOT TARGET tsan_player)
      add_custom_target(tsan_player)
    endif()
    add_dependencies(tsan_player ${exe})
  endif()
  foreach(case IN LISTS ARG_CASES)
    add_test(NAME ${exe}.${case} COMMAND ${exe} ${case})
    # Each case is a fresh installation with a home of its own: the players
    # these checks start keep preferences and saves, the cases run side by
    # side, and none may write the home of whoever runs the tests.
    set(home "${CMAKE_CURRENT_BINARY_DIR}/tmp/home/${exe}.${case}")
    add_test(NAME ${exe}.${case}.home COMMAND ${CMAKE_COMMAND} -DHOME=${home} -P ${PROJECT_SOURCE_DIR}/cmake/FreshHome.cmake)
    set_tests_properties(${exe}.${case}.home PROPERTIES LABELS "${labels}" FIXTURES_SETUP ${exe}.${case}.home)
    set(case_labels ${labels})
    if(case IN_LIST player_cases AND NOT TEVLO_TSAN_BUILD)
      list(APPEND case_labels player)
    endif()
    set_tests_properties(${exe}.${case} PROPERTIES LABELS "${case_labels}" FIXTURES_REQUIRED ${exe}.${case}.home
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
