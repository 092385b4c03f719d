#!/usr/bin/env bash
# check_event_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the stored-event tour, runs the player
# headless for a few frames and checks that the event loaded with the scene
# calls its stored listeners in stored order, then the runtime one.
set -euo pipefail
databuilder=$1
player=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$databuilder" -eventTour "$work/Data"
output=$("$player" -bundle "$work" -batchmode -frames 4 2>&1)
got=$(printf '%s\n' "$output" | grep -o '^EventTour: .*' || true)
want="EventTour: ping
EventTour: count 7
EventTour: say hello
EventTour: take Main
EventTour: take component null
EventTour: toggle true
EventTour: runtime
EventTour: done"
if [ "$got" != "$want" ]; then
  echo "--- EventTour lines:"
  printf '%s\n' "$got"
  echo "--- expected:"
  printf '%s\n' "$want"
  echo "=== player output"
  printf '%s\n' "$output" | tail -60
  exit 1
fi
