# A fuzz target that goes wrong on purpose, on inputs no fuzzer finds by
# itself: the fuzz stage's own test (tools/lib/fuzz_stage_test.sh) feeds them
# and expects the stage to fail. Not named fuzz_*, so the stage never runs it.
add_executable(fuzzcheck_broken ${CMAKE_CURRENT_SOURCE_DIR}/StageCheck.cpp)
target_compile_options(fuzzcheck_broken PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_options(fuzzcheck_broken PRIVATE -fsanitize=fuzzer,address,undefined)
add_dependencies(fuzz_all fuzzcheck_broken)
