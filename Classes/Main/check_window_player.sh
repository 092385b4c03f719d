#!/usr/bin/env bash
# check_window_player.sh <databuilder> <check program> <work folder>
# The player in a window, on OpenGL ES 3.0 and on ES 2.0: writes the
# default data with the click tour's box for each, saves a headless frame of each,
# then starts a virtual display server on a free display number and runs the
# window case of the check program on it (see WindowPlayerCheck.cpp). The
# server is stopped however the check ends.
set -euo pipefail
databuilder=$1
check=$2
work=$3
rm -rf "$work"
mkdir -p "$work/es3" "$work/es2"
"$databuilder" -clickTour "$work/es3/Data"
"$databuilder" -clickTour -targetIOSGraphics 2 "$work/es2/Data"
cd "$work"
for api in es3 es2; do
  "$check" headless "$api" "$api-headless.png"
done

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
for api in es3 es2; do
  echo "== $api"
  DISPLAY=":$display" "$check" window "$api" "$api-headless.png"
done
