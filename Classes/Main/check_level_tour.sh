#!/usr/bin/env bash
# check_level_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the level tour, runs the player headless and
# checks that the script's object, kept with DontDestroyOnLoad, survives the
# load of the second scene with its child, while the rest of the first scene
# goes and the second scene's object arrives.
set -euo pipefail
databuilder=$1
player=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$databuilder" -levelTour "$work/Data"
output=$("$player" -bundle "$work" -batchmode -frames 6 2>&1)
got=$(printf '%s\n' "$output" | grep -o '^LevelTour: .*' || true)
want="LevelTour: start in Main
LevelTour: loaded level 1 Second
LevelTour: keeper kept, cargo kept
LevelTour: dropped gone, arrived here"
if [ "$got" != "$want" ]; then
  echo "--- LevelTour lines:"
  printf '%s\n' "$got"
  echo "--- expected:"
  printf '%s\n' "$want"
  echo "=== player output"
  printf '%s\n' "$output" | tail -60
  exit 1
fi
