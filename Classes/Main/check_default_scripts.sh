#!/usr/bin/env bash
# check_default_scripts.sh <databuilder> <player> <work folder>
# Writes the default data, runs the player headless on it and checks that the
# default script component's messages appear once each, in life-cycle order,
# the last two when the player quits.
set -euo pipefail
databuilder=$1
player=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$databuilder" "$work/Data"
output=$("$player" -bundle "$work" -batchmode -frames 40 2>&1)
got=$(printf '%s\n' "$output" | grep -o 'MessageLogger: [A-Za-z]*' | tr '\n' ' ')
want="MessageLogger: Awake MessageLogger: OnEnable MessageLogger: Start MessageLogger: FixedUpdate MessageLogger: Update MessageLogger: LateUpdate MessageLogger: OnDisable MessageLogger: OnDestroy "
if [ "$got" != "$want" ]; then
  echo "script messages: '$got'"
  echo "expected:        '$want'"
  exit 1
fi
