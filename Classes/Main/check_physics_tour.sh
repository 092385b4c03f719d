#!/usr/bin/env bash
# check_physics_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the physics tour, runs the player headless
# until the tour asks it to quit, and checks where the pushed bodies are.
# A force of 10 on a body of mass 1 for 50 steps of 0.02 s moves it
# 10 * 0.02^2 * (1 + ... + 50) = 5.10 along x. The frame count only bounds
# a run that never finishes.
set -euo pipefail
databuilder=$1
player=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$databuilder" -physicsTour "$work/Data"
output=$("$player" -bundle "$work" -batchmode -frames 200000 2>&1)
got=$(printf '%s\n' "$output" | grep -o '^PhysicsTour: .*' | sort || true)
want="PhysicsTour: Body2D after 50 steps: x 5.10
PhysicsTour: Body3D after 50 steps: x 5.10"
if [ "$got" != "$want" ]; then
  echo "--- PhysicsTour lines:"
  printf '%s\n' "$got"
  echo "--- expected:"
  printf '%s\n' "$want"
  echo "=== player output"
  printf '%s\n' "$output" | tail -60
  exit 1
fi
