#!/usr/bin/env bash
# check_animator_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the animator tour and runs the player
# headless: the dial's animator holds its script's float, bool and int
# fields at the clip's values, which the script prints.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -animatorTour 6
check AnimatorTour "amount 2.5 lit 1 count 42"
finish
