#!/usr/bin/env bash
# Test of the fuzz stage (tools/lib/fuzz.sh, as tools/test.sh runs it): a
# target that goes wrong on purpose must fail the stage, once through
# undefined behaviour and once through a hang, and pass on a harmless input.
# Builds the fuzz tree first when it is not up to date.
#
#   tools/lib/fuzz_stage_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
source tools/lib/builds.sh
source tools/lib/fuzz.sh

build_fuzz >/dev/null
broken="$FUZZ_DIR/Fuzz/fuzzcheck_broken"
FUZZ_WORK=$(mktemp -d)
trap 'rm -rf "$FUZZ_WORK"' EXIT
# Short runs: the broken inputs are in the corpus and run first. The hang
# loops forever, so any limit finds it; the harmless input ends in
# microseconds.
FUZZ_SECONDS=2
FUZZ_INPUT_TIMEOUT=3

failures=0
check() { # <case> <input> <pass|fail> <text the log must hold>
  local corpus="$FUZZ_WORK/corpus/fuzzcheck_broken" status=0 log="$FUZZ_WORK/fuzzcheck_broken.log"
  rm -rf "$corpus"
  mkdir -p "$corpus"
  printf '%s' "$2" >"$corpus/input"
  run_fuzzers "$broken" >"$FUZZ_WORK/stage.out" 2>&1 || status=$?
  local outcome=pass
  [ "$status" -ne 0 ] && outcome=fail
  if [ "$outcome" != "$3" ]; then
    echo "FAIL $1: the stage returned $status, expected it to $3"
    cat "$FUZZ_WORK/stage.out"
    failures=$((failures + 1))
  elif [ -n "$4" ] && ! grep -q -- "$4" "$log"; then
    echo "FAIL $1: the log does not say \"$4\""
    cat "$log"
    failures=$((failures + 1))
  else
    echo "ok   $1"
  fi
}

check "undefined behaviour fails the stage" "tevlo fuzz stage check: undefined behaviour" fail "runtime error: signed integer overflow"
check "a hang fails the stage" "tevlo fuzz stage check: hang" fail "libFuzzer: timeout"
check "a harmless input passes" "harmless" pass "stat::average_exec_per_sec"
test "$failures" -eq 0
