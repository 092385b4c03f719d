#!/usr/bin/env bash
# check_default_scripts.sh <databuilder> <player> <work folder>
# Writes the default data, runs the player headless on it and checks that the
# default script component's messages appear once each, in life-cycle order,
# the last two when the player quits.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour "" 40
got=$(printf '%s\n' "$output" | grep -o 'MessageLogger: [A-Za-z]*' | tr '\n' ' ')
want="MessageLogger: Awake MessageLogger: OnEnable MessageLogger: Start MessageLogger: FixedUpdate MessageLogger: Update MessageLogger: LateUpdate MessageLogger: OnDisable MessageLogger: OnDestroy "
if [ "$got" != "$want" ]; then
  echo "script messages: '$got'"
  echo "expected:        '$want'"
  exit 1
fi
