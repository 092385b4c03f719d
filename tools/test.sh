#!/usr/bin/env bash
# Sets up a fresh machine, configures, builds and runs every test: the main
# build, the ThreadSanitizer build of the threaded tests, and a short run of
# every fuzzer (tools/lib/fuzz.sh: an undefined-behaviour report or an input
# that runs past FUZZ_INPUT_TIMEOUT seconds fails it). On four or more cores it
# also builds and runs every test under AddressSanitizer +
# UndefinedBehaviorSanitizer; on fewer that stage would take the script past
# CI's time, so it is skipped there (ASAN_STAGE=1 or 0 decides it either way;
# tools/stress.sh always runs it), and so are the whole-player and game
# checks in both sanitizer trees (label player), which run with it. The main
# test stage runs with the allocator's fixed fill (MALLOC_PERTURB_). At its end, pass
# or fail, it prints each stage's wall time and the machine's core count.
set -euo pipefail
cd "$(dirname "$0")/.."

# First the packages: the build settings look for the compiler cache.
install_started=$SECONDS
bash tools/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

source tools/lib/builds.sh
stage_names=(install)
stage_seconds=($((SECONDS - install_started)))
trap print_stages EXIT

echo "== main build"
stage "configure" cmake -S . -B "$BUILD_DIR" -G Ninja "${main_config[@]}"
stage "main build" cmake --build "$BUILD_DIR" -j "$JOBS"
stage "main tests" env "${malloc_perturb_env[@]}" ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600

if [ -z "${ASAN_STAGE:-}" ]; then
  ASAN_STAGE=0
  [ "$(nproc)" -ge 4 ] && ASAN_STAGE=1
fi

echo "== ThreadSanitizer build"
stage "TSan build" build_tsan
stage "TSan tests" env "${tsan_env[@]}" ctest --test-dir "$TSAN_DIR" --output-on-failure -j "$JOBS" -L tsan --timeout 900 --no-tests=ignore
# The whole player under the sanitizer: with the AddressSanitizer stage, on
# the machines that have the time for it.
if [ "$ASAN_STAGE" = 1 ]; then
  stage "TSan player b" build_tsan_player
  stage "TSan player" env "${tsan_env[@]}" ctest --test-dir "$TSAN_DIR" --output-on-failure -j "$JOBS" -L player --timeout 1800
fi

if [ "$ASAN_STAGE" = 1 ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
  stage "ASan build" build_asan
  # The unit tests, and the whole-player and game checks (label player).
  stage "ASan tests" env "${asan_env[@]}" ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$JOBS" -L "^(unit|player)$" --timeout 1800
  # The fuzzers were built in that tree.
  FUZZ_DIR=$ASAN_DIR
fi

echo "== fuzzers (${FUZZ_SECONDS}s each)"
source tools/lib/fuzz.sh
if [ "$FUZZ_DIR" = "$ASAN_DIR" ]; then
  # The small machines build the fuzzers in a tree of their own: configure
  # it here too, so that path is checked on every machine.
  stage "fuzz own cfg" configure_fuzz_own
fi
stage "fuzz build" build_fuzz
# First the stage's own check that a target going wrong fails it.
stage "fuzz check" env BUILD_DIR="$BUILD_DIR" JOBS="$JOBS" FUZZ_DIR="$FUZZ_DIR" bash tools/lib/fuzz_stage_test.sh
stage "fuzz runs" fuzz_stage_run
echo "== all tests passed"
