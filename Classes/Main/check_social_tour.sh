#!/usr/bin/env bash
# check_social_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the social tour and runs the player headless
# twice over one configuration folder: the first run finds nothing kept and
# reports a score and half of an achievement; the second reads both back
# and completes the achievement.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
export XDG_CONFIG_HOME="$work/config"
run_tour -socialTour 6
check SocialTour "no achievements
no scores
progress reported True
score reported False
score reported True
signed in True as Player" sorted
output=$("$player" -bundle "$work" -batchmode -frames 6 2>&1)
check SocialTour "achievement tour.first 50 open
progress reported True
score reported False
score reported True
score tour.best 42
signed in True as Player" sorted
finish
