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
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lines_only[@]}" "${launcher[@]}"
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
  "${clang[@]}" "${lines_only[@]}" -DTEVLO_FUZZ=ON "${launcher[@]}"
cmake --build "$BUILD_DIR-fuzz" -j "$JOBS" --target fuzz_all
# One fuzzer per core at a time; each writes its own log, printed in order.
run_fuzzer() { # <fuzzer>
  local name corpus
  name=$(basename "$1")
  corpus="$BUILD_DIR-fuzz/corpus/$name"
  mkdir -p "$corpus"
  local status=0
  "$1" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" \
    >"$BUILD_DIR-fuzz/$name.log" 2>&1 || status=$?
  echo "$status" >"$BUILD_DIR-fuzz/$name.status"
}
shopt -s nullglob
fuzzers=()
for fuzzer in "$BUILD_DIR-fuzz"/Fuzz/fuzz_*; do
  [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done
running=0
for fuzzer in "${fuzzers[@]}"; do
  run_fuzzer "$fuzzer" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait
fuzz_failed=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  echo "-- $name"
  tail -n 12 "$BUILD_DIR-fuzz/$name.log"
  if [ "$(cat "$BUILD_DIR-fuzz/$name.status")" != 0 ]; then
    echo "-- $name FAILED (log: $BUILD_DIR-fuzz/$name.log)"
    fuzz_failed=1
  fi
done
test "$fuzz_failed" -eq 0
echo "== all tests passed"
