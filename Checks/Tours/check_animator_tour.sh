#!/usr/bin/env bash
# check_animator_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the animator tour and runs the player
# headless: the dial's animator holds its script's float and bool fields at
# the clip's values, which the script prints; the clip's curve on the int
# field binds to nothing (ints are not animatable), so it keeps its 7.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -animatorTour 6
check AnimatorTour "amount 2.5 lit 1 count 7"
finish
