#!/usr/bin/env bash
# check_startup_lookups.sh <databuilder> <player> <work folder>
# Writes the default data, runs the player headless on it and checks that its
# start-up finds every engine type and method it looks up.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour "" 5
got=$(printf '%s\n' "$output" | grep -o 'Unable to find [^\r]*' | sort -u || true)
if [ -n "$got" ]; then
  echo "start-up lookups that failed:"
  printf '%s\n' "$got"
  exit 1
fi
