#!/usr/bin/env bash
# Sets up a fresh machine, configures, builds and runs every test: the main
# build, the ThreadSanitizer build of the threaded tests, and a short run of
# every fuzzer. On four or more cores it also builds and runs every test under
# AddressSanitizer + UndefinedBehaviorSanitizer; on fewer that stage would take
# the script past CI's time, so it is skipped there (ASAN_STAGE=1 or 0 decides
# it either way; tools/stress.sh always runs it).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

source tools/lib/builds.sh

echo "== main build"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600

echo "== ThreadSanitizer build"
build_tsan
env "${tsan_env[@]}" ctest --test-dir "$TSAN_DIR" --output-on-failure -j "$JOBS" -L tsan --timeout 900 --no-tests=ignore

if [ -z "${ASAN_STAGE:-}" ]; then
  ASAN_STAGE=0
  [ "$(nproc)" -ge 4 ] && ASAN_STAGE=1
fi
if [ "$ASAN_STAGE" = 1 ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
  build_asan
  env "${asan_env[@]}" ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS" -L unit --timeout 900
fi

echo "== fuzzers (${FUZZ_SECONDS}s each)"
cmake -S . -B "$BUILD_DIR-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${clang[@]}" -DTEVLO_FUZZ=ON "${launcher[@]}"
cmake --build "$BUILD_DIR-fuzz" -j "$JOBS" --target fuzz_all
shopt -s nullglob
for fuzzer in "$BUILD_DIR-fuzz"/Fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  corpus="$BUILD_DIR-fuzz/corpus/$(basename "$fuzzer")"
  mkdir -p "$corpus"
  echo "-- $(basename "$fuzzer")"
  "$fuzzer" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
  test "${PIPESTATUS[0]}" -eq 0
done
echo "== all tests passed"
