#!/usr/bin/env bash
# check_startup_lookups.sh <databuilder> <player> <work folder>
# Writes the default data, runs the player headless on it and checks that the
# only engine type or method its start-up cannot find is the web cache's
# record, which comes with the web cache.
set -euo pipefail
databuilder=$1
player=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$databuilder" "$work/Data"
output=$("$player" -bundle "$work" -batchmode -frames 5 2>&1)
got=$(printf '%s\n' "$output" | grep -o 'Unable to find [^\r]*' | sort -u || true)
want="Unable to find type [TevloEngine.dll]TevloEngine.CacheIndex"
if [ "$got" != "$want" ]; then
  echo "start-up lookups that failed:"
  printf '%s\n' "$got"
  echo "expected only: $want"
  exit 1
fi
