#!/usr/bin/env bash
# check_game_window.sh <databuilder> <check program> <work folder>
# Writes the dice game's data, starts a virtual display server on a free
# display number and runs the game-window check on it (see
# GameWindowCheck.cpp). The server is stopped however the check ends.
set -euo pipefail
source "$(dirname "$0")/../../Tours/virtual_display.sh"
databuilder=$1
check=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
"$databuilder" -game "$work/Data"
cd "$work"
start_virtual_display
DISPLAY=":$display" "$check" "$work" "$work/home"
# The window's size: the game's own on a screen it fits, a size asked for
# with -screen, and both on screens smaller than the window (4:3 and 800x600).
DISPLAY=":$display" "$check" "$work" "$work/home-size" size 1280x1024
DISPLAY=":$display" "$check" "$work" "$work/home-size" size 1280x1024 960x720
for screen in 1024x768 800x600; do
  virtual_screen=${screen}x24 start_virtual_display
  DISPLAY=":$display" "$check" "$work" "$work/home-size" size "$screen"
done
