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
