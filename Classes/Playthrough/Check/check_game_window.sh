#!/usr/bin/env bash
# check_game_window.sh <databuilder> <check program> <work folder>
# Writes the dice game's data, starts a virtual display server on a free
# display number and runs the game-window check on it (see
# GameWindowCheck.cpp). The server is stopped however the check ends.
set -euo pipefail
databuilder=$1
check=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$databuilder" -game "$work/Data"
cd "$work"
# The server picks a free display itself and writes its number to the pipe
# once it accepts connections: no fixed wait, no guessed number.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >xvfb.log 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
display=""
if ! read -r -t 60 -u "$fd" display || [ -z "$display" ]; then
  cat xvfb.log
  echo "the display server did not start"
  exit 1
fi
unset WAYLAND_DISPLAY
DISPLAY=":$display" "$check" "$work" "$work/home"
