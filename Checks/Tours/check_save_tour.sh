#!/usr/bin/env bash
# check_save_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the save tour and runs the player headless
# three times over one data folder: each run's auto-save component loads the
# position the run before saved when the player quit, and the tour's script
# prints it and moves the object on.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
export XDG_DATA_HOME="$work/data"
export XDG_CONFIG_HOME="$work/config"
run_tour -saveTour 4
check SaveTour "crate at 0"
output=$("$player" -bundle "$work" -batchmode -frames 4 2>&1)
check SaveTour "crate at 1"
output=$("$player" -bundle "$work" -batchmode -frames 4 2>&1)
check SaveTour "crate at 2"
finish
