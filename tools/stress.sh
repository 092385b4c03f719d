#!/usr/bin/env bash
# Runs the threaded tests over and over under load, to shake out failures
# that depend on how threads happen to interleave. Not part of CI.
#
#   tools/stress.sh [N]
#
# Builds the ThreadSanitizer tree if needed (the configuration of
# tools/test.sh), runs its tests N times each (default 20), 2 x cores at a
# time, in whole rounds that stop at the first failing one; then runs every
# test of the AddressSanitizer + UndefinedBehaviorSanitizer build the same
# way, once (ASAN_REPEAT=N for more: each round costs as much as a whole CI
# run). Prints the failed tests at the end and exits non-zero when there were
# any.
set -uo pipefail
cd "$(dirname "$0")/.."

REPEAT=${1:-20}
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
PARALLEL=$((2 * $(nproc)))
LOG_DIR="$BUILD_DIR-stress"
mkdir -p "$LOG_DIR"
source tools/lib/builds.sh

set -e
echo "== ThreadSanitizer build"
build_tsan
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
build_asan
set +e

failed=0
# Whole rounds, not `ctest --repeat`: that runs a test again right after
# itself, without its fixtures, so a check that must start from a fresh home
# (the whole-player and game checks keep saves) would start its second run
# from the first run's save and fail for that alone. A round runs every test
# once, fixtures first; the rounds stop at the first that fails.
run_repeated() { # <label> <rounds> <build dir> <environment array name> <ctest args...>
  local label=$1 rounds=$2 dir=$3
  local -n environment=$4
  shift 4
  local log="$LOG_DIR/$label.log" round status=0
  echo "== $label: every test $rounds times, $PARALLEL at a time (log: $log)"
  : >"$log"
  for ((round = 1; round <= rounds; ++round)); do
    echo "-- round $round of $rounds" >>"$log"
    env "${environment[@]}" ctest --test-dir "$dir" -j "$PARALLEL" \
      --timeout 1800 --output-on-failure "$@" >>"$log" 2>&1
    status=$?
    [ "$status" -eq 0 ] || break
  done
  echo "$label: $((status == 0 ? rounds : round - 1)) of $rounds rounds passed"
  grep -E "tests passed|tests failed" "$log" | tail -n 1
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "-- failed in $label (round $round):"
    sed -n '/The following tests FAILED:/,$p' "$log" | tail -n +2
  fi
}

run_repeated tsan "$REPEAT" "$TSAN_DIR" tsan_env -L tsan
run_repeated asan "${ASAN_REPEAT:-1}" "$ASAN_DIR" asan_env -LE benchmark

if [ "$failed" -ne 0 ]; then
  echo "== stress: failures (see $LOG_DIR/)"
  exit 1
fi
echo "== stress: no failure in $REPEAT rounds"
