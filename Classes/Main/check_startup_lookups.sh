#!/usr/bin/env bash
# check_startup_lookups.sh <databuilder> <player> <work folder>
# Writes the default data, runs the player headless on it and checks that the
# only engine type or method its start-up cannot find is the web cache's
# record, which comes with the web cache.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour "" 5
got=$(printf '%s\n' "$output" | grep -o 'Unable to find [^\r]*' | sort -u || true)
want="Unable to find type [TevloEngine.dll]TevloEngine.CacheIndex"
if [ "$got" != "$want" ]; then
  echo "start-up lookups that failed:"
  printf '%s\n' "$got"
  echo "expected only: $want"
  exit 1
fi
