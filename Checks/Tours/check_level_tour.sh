#!/usr/bin/env bash
# check_level_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the level tour, runs the player headless and
# checks that the script's object, kept with DontDestroyOnLoad, survives the
# load of the second scene with its child, while the rest of the first scene
# goes and the second scene's object arrives.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -levelTour 6
check LevelTour "start in Main
loaded level 1 Second
keeper kept, cargo kept
dropped gone, arrived here"
finish
