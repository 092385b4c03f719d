#!/usr/bin/env bash
# check_window_player.sh <databuilder> <check program> <work folder>
# The player in a window, on OpenGL ES 3.0 and on ES 2.0: writes the
# default data with the click tour's box for each, saves a headless frame of each,
# then starts a virtual display server on a free display number and runs the
# window case of the check program on it (see WindowPlayerCheck.cpp). The
# server is stopped however the check ends.
set -euo pipefail
source "$(dirname "$0")/virtual_display.sh"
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

start_virtual_display
for api in es3 es2; do
  echo "== $api"
  DISPLAY=":$display" "$check" window "$api" "$api-headless.png"
done
