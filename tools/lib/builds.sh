# Shared by tools/test.sh and tools/stress.sh: the build trees that both
# configure, so a stress run tests exactly what CI tests. Source it after
# setting BUILD_DIR and JOBS.

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# The compiler cache serves every checkout on the machine: paths under the
# checkout are hashed relative to it and the build folder's own path is left
# out, so a clean clone in another folder finds what a build here left. The
# cache holds all four trees (main, ThreadSanitizer, AddressSanitizer and
# fuzz, about 2 GB each).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-16G}
# The targets that precompile their shared headers (tevlo_shared_headers)
# are cached too: the cache then hashes the precompiled header's own inputs.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
# The test builds keep line tables only: enough for every stack trace and
# sanitizer report to name file and line, and a quarter less compile time
# than full debug information.
lines_only=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# The main tree's test and check sources go without debug information: a
# failing test names its file and line through the test framework, and a
# crash's trace still names the test's function and, inside the engine,
# file and line. It takes a tenth off those sources' compile.
main_config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${lines_only[@]}" "-DTEVLO_TEST_OPTIMIZATION=-O0;-g0"
  "-DTEVLO_CHECK_OPTIMIZATION=-O1;-g0" "${launcher[@]}")
# The thread-checked tree optimises less: its instrumented compile is its
# main cost (-O1 takes an eighth off), while its tests spend their time in
# the sanitizer's own checks more than in the optimised code.
tsan_lines=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

TSAN_DIR="$BUILD_DIR-tsan"
ASAN_DIR="$BUILD_DIR-asan"

# Environments of the sanitizer test runs (`env "${tsan_env[@]}" ctest ...`):
# a report fails the test at once; the first report is the one worth reading.
# Mesa's software rasterizer and its shader disk cache run threads of their
# own in uninstrumented code, whose locking the sanitizer cannot follow (it
# reported a race on a mutex the driver destroys); under the sanitizer the
# driver rasterizes on the calling thread and keeps no disk cache, which
# gives the same pixels. That holds whatever LP_NUM_THREADS the caller's
# environment sets for the other runs.
tsan_env=("TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1}"
  "LP_NUM_THREADS=0" "MESA_SHADER_CACHE_DISABLE=true")
# Leak checking is off for now: blocks still live when the memory manager
# shuts down lose their registry entry, so every object a test leaves behind
# shows up as a leak; the tests must free what they make first.
asan_env=("ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}"
  "UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}")

# The allocator's own checks for the main test stage: every block is filled
# with a fixed byte when it is handed out and when it comes back
# (MALLOC_PERTURB_), so memory read before it is written or after it is
# released reads the same wrong bytes in every run. The C library's
# debugging allocator (MALLOC_CHECK_ with libc_malloc_debug preloaded) stays
# out of it: it takes the main arena's lock outside the fork handling, so the
# child of a test that forks while another thread allocates waits on that
# lock for ever.
malloc_perturb_env=("MALLOC_PERTURB_=165")

# ThreadSanitizer build (clang): only the test binaries marked TSAN.
build_tsan() {
  cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${clang[@]}" "${tsan_lines[@]}" -DTEVLO_TSAN_BUILD=ON "${launcher[@]}"
  cmake --build "$TSAN_DIR" -j "$JOBS" --target tsan_all
}
# The player checks of that tree (label player: the map, battle room and item
# screens, with the loading thread, the job workers and on es3_threaded the
# threaded client); after build_tsan.
build_tsan_player() {
  cmake --build "$TSAN_DIR" -j "$JOBS" --target tsan_player
}

# AddressSanitizer + UndefinedBehaviorSanitizer build (clang) of every test
# binary and every fuzzer: the engine code carries the fuzzers' coverage
# instrumentation as well, so that the fuzz stage reuses this tree instead of
# compiling everything once more (tools/lib/fuzz.sh). The benchmarks are left
# out, their speed means nothing there.
asan_config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${clang[@]}" "${lines_only[@]}"
  -DTEVLO_FUZZ=ON -DTEVLO_FUZZ_WITH_TESTS=ON -DTEVLO_BUILD_BENCHMARKS=OFF "${launcher[@]}")
build_asan() {
  cmake -S . -B "$ASAN_DIR" -G Ninja "${asan_config[@]}"
  cmake --build "$ASAN_DIR" -j "$JOBS"
}

# Wall time of each stage: `stage <name> <command...>` runs the command and
# notes how long it took; print_stages (tools/test.sh's exit trap) prints the
# table, with the stage that was running when a failure ended the script.
stage_names=()
stage_seconds=()
stage_running=""
stage_started=0
stage() { # <name> <command...>
  local name=$1
  shift
  stage_running=$name
  stage_started=$SECONDS
  "$@"
  stage_names+=("$name")
  stage_seconds+=($((SECONDS - stage_started)))
  stage_running=""
}
print_stages() {
  local status=$? i total=0
  echo "== stage times ($(nproc) cores, $JOBS jobs)"
  for i in "${!stage_names[@]}"; do
    printf '   %-12s %5d s  %3d:%02d\n' "${stage_names[$i]}" "${stage_seconds[$i]}" \
      $((stage_seconds[i] / 60)) $((stage_seconds[i] % 60))
    total=$((total + stage_seconds[i]))
  done
  if [ -n "$stage_running" ]; then
    printf '   %-12s %5d s  (failed)\n' "$stage_running" $((SECONDS - stage_started))
    total=$((total + SECONDS - stage_started))
  fi
  printf '   %-12s %5d s  %3d:%02d\n' "total" "$total" $((total / 60)) $((total % 60))
  return "$status"
}
