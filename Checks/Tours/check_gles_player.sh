#!/usr/bin/env bash
# check_gles_player.sh <databuilder> <player> <work folder>
# Runs the player headless without -batchmode on the default data, once with
# the default player settings (the ES 3.0 device) and once with settings that
# allow only ES 2.0 (the ES 2.0 device), then with the bundle given relative
# to the working directory; each run must end with status 0.
set -euo pipefail
databuilder=$1
player=$2
work=$3
run() {
  local name=$1 expected=$2
  shift 2
  rm -rf "$work/$name"
  mkdir -p "$work/$name"
  "$databuilder" "$@" "$work/$name/Data"
  local output status=0
  output=$("$player" -bundle "$work/$name" -frames 30 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "$output" | tail -n 20
    echo "$name: the player ended with status $status"
    exit 1
  fi
  if ! printf '%s\n' "$output" | grep -qx "$expected"; then
    printf '%s\n' "$output" | grep -E '^(Renderer|Vendor|Version|Creating)' || true
    echo "$name: no line '$expected'"
    exit 1
  fi
}
run es3 "Creating OpenGL ES 3.0 graphics device"
run es2 "Creating OpenGLES2.0 graphics device" -targetIOSGraphics 2
# A bundle folder given relative to the working directory works as well.
status=0
output=$(cd "$work" && "$player" -bundle es3 -frames 3 -batchmode 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$output" | tail -n 20
  echo "relative bundle: the player ended with status $status"
  exit 1
fi
