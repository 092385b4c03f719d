# The fuzz stage of tools/test.sh, kept here so that its own test
# (tools/lib/fuzz_stage_test.sh) runs exactly the code CI runs. Source it after
# tools/lib/builds.sh, with BUILD_DIR and JOBS set.
#
#   build_fuzz            configures and builds the fuzz tree (clang, libFuzzer)
#   configure_fuzz_own    configures the fuzzers' tree of their own, no build
#   run_fuzzers F...      runs each fuzzer for FUZZ_SECONDS, JOBS at a time,
#                         prints the end of each log and fails when any failed
#   fuzz_stage_run        runs every fuzzer of the fuzz tree
#   fuzz_stage            both

# The AddressSanitizer tree holds the fuzzers too; tools/test.sh points
# FUZZ_DIR there when it has built that tree, and a tree of their own is built
# only otherwise.
FUZZ_DIR=${FUZZ_DIR:-"$BUILD_DIR-fuzz"}
# Corpora, logs and exit statuses; the stage's test points this elsewhere.
FUZZ_WORK=${FUZZ_WORK:-"$FUZZ_DIR"}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
# A single input that runs longer than this is a hang and fails the run;
# libFuzzer's own default (20 minutes) would let every short run pass.
FUZZ_INPUT_TIMEOUT=${FUZZ_INPUT_TIMEOUT:-25}
# An undefined-behaviour report ends the run as a failure (the build also
# compiles the checks without recovery); the first report is the one to read.
fuzz_env=("UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}")

# The settings of the fuzzers' tree of their own: no tests, no benchmarks.
# The player fuzzer's default data comes from the main tree's data builder
# (built before this tree), so this tree does not compile the builder and
# the game content that only the builder needs; no fuzzer runs them.
fuzz_own_config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "${clang[@]}" "${lines_only[@]}" -DTEVLO_FUZZ=ON
  "-DTEVLO_FUZZ_DATABUILDER=$(realpath -m "$BUILD_DIR")/Tools/DataBuilder/databuilder" "${launcher[@]}")
# Where the fuzzers' own tree goes when the AddressSanitizer tree is not
# built: the small machines' path.
FUZZ_OWN_DIR="$BUILD_DIR-fuzz"

build_fuzz() {
  if [ "$FUZZ_DIR" = "$ASAN_DIR" ]; then
    cmake -S . -B "$FUZZ_DIR" -G Ninja "${asan_config[@]}"
  else
    cmake -S . -B "$FUZZ_DIR" -G Ninja "${fuzz_own_config[@]}"
  fi
  cmake --build "$FUZZ_DIR" -j "$JOBS" --target fuzz_all
}

# Configures, without building, the tree of their own that the fuzzers get on
# a machine of fewer than four cores. A machine that builds them in the
# AddressSanitizer tree runs this too, so that the small machines' path is
# checked in every run: a link item that is no target fails here, in seconds.
configure_fuzz_own() {
  cmake -S . -B "$FUZZ_OWN_DIR" -G Ninja "${fuzz_own_config[@]}" >"$FUZZ_OWN_DIR.configure.log" 2>&1 || {
    cat "$FUZZ_OWN_DIR.configure.log"
    echo "-- the fuzzers' own tree ($FUZZ_OWN_DIR) does not configure"
    return 1
  }
  echo "-- the fuzzers' own tree ($FUZZ_OWN_DIR) configures"
}

# The fuzzers of the fuzz tree (each Fuzz/fuzz_* executable).
list_fuzzers() {
  local fuzzer
  for fuzzer in "$FUZZ_DIR"/Fuzz/fuzz_*; do
    if [ -f "$fuzzer" ] && [ -x "$fuzzer" ]; then
      echo "$fuzzer"
    fi
  done
  return 0
}

# One fuzzer over its corpus in FUZZ_WORK/corpus/<name>; its log and exit
# status go to FUZZ_WORK/<name>.log and .status, the input of a finding to
# FUZZ_WORK/<name>-crash-<hash> (or -timeout-, -leak-, ...).
run_fuzzer() { # <fuzzer>
  local name corpus status=0
  name=$(basename "$1")
  corpus="$FUZZ_WORK/corpus/$name"
  mkdir -p "$corpus"
  env "${fuzz_env[@]}" "$1" -max_total_time="$FUZZ_SECONDS" -timeout="$FUZZ_INPUT_TIMEOUT" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$FUZZ_WORK/$name-" "$corpus" \
    >"$FUZZ_WORK/$name.log" 2>&1 || status=$?
  echo "$status" >"$FUZZ_WORK/$name.status"
}

run_fuzzers() { # <fuzzer>...
  local fuzzer name running=0 failed=0
  mkdir -p "$FUZZ_WORK"
  # One fuzzer per job at a time; each writes its own log, printed in order.
  for fuzzer in "$@"; do
    rm -f "$FUZZ_WORK/$(basename "$fuzzer").status"
    run_fuzzer "$fuzzer" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || true
      running=$((running - 1))
    fi
  done
  wait
  for fuzzer in "$@"; do
    name=$(basename "$fuzzer")
    echo "-- $name"
    tail -n 12 "$FUZZ_WORK/$name.log" || true
    if [ "$(cat "$FUZZ_WORK/$name.status" 2>/dev/null || echo missing)" != 0 ]; then
      echo "-- $name FAILED (log: $FUZZ_WORK/$name.log)"
      failed=1
    fi
  done
  return "$failed"
}

# The runs alone, over a fuzz tree already built.
fuzz_stage_run() {
  local fuzzers
  mapfile -t fuzzers < <(list_fuzzers)
  if [ "${#fuzzers[@]}" -eq 0 ]; then
    echo "-- no fuzzers in $FUZZ_DIR/Fuzz"
    return 1
  fi
  run_fuzzers "${fuzzers[@]}"
}

fuzz_stage() {
  build_fuzz
  fuzz_stage_run
}
