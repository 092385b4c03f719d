#!/usr/bin/env bash
# check_log_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the logging tour, runs the player headless for
# a few frames and compares the console's log entries, their stack traces
# and what the script's log callback heard with the expected lines.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -logTour 8

# Each entry: its message, the script frames, then the source line.
expect_block() {
  local want=$1
  if [[ "$output" != *"$want"* ]]; then
    echo "--- missing console block:"
    printf '%s\n' "$want"
    status=1
  fi
}
expect_block "LogTour: hello
LogTour:Start()
 
(Filename: TevloEngineDebug Line: 56)"
expect_block "LogTour: careful
LogTour:Start()
 
(Filename: TevloEngineDebug Line: 56)"
expect_block "LogTour: broken
LogTour:Start()
 
(Filename: TevloEngineDebug Line: 56)"
expect_block "InvalidOperationException: LogTour: thrown from Update
LogTour:Update ()"

got=$(printf '%s\n' "$output" | grep -o '^LogTour: callback .*' || true)
want="LogTour: callback 3 LogTour: hello at LogTour:Start()
LogTour: callback 2 LogTour: careful at LogTour:Start()
LogTour: callback 0 LogTour: broken at LogTour:Start()
LogTour: callback 4 InvalidOperationException: LogTour: thrown from Update at LogTour:Update ()"
if [ "$got" != "$want" ]; then
  echo "--- callback lines:"
  printf '%s\n' "$got"
  echo "--- expected:"
  printf '%s\n' "$want"
  status=1
fi
# Start-up finds the classes and methods the engine calls by name.
for name in StackTraceUtility CallLogCallback; do
  if printf '%s\n' "$output" | grep -E "Unable to find (type|method).*$name" >/dev/null; then
    echo "start-up still misses $name"
    status=1
  fi
done
finish 80
