#!/usr/bin/env bash
# check_social_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the social tour and runs the player headless
# twice over one configuration folder: the first run finds nothing kept and
# reports a score and half of an achievement; the second reads both back
# and completes the achievement. Each run's leaderboard query, made after
# the report, finds the kept best score.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
export XDG_CONFIG_HOME="$work/config"
run_tour -socialTour 8
check SocialTour "leaderboard True tour.best 1 of 1, best 42
no achievements
no scores
progress reported True
score reported False
score reported True
signed in True as Player" sorted
output=$("$player" -bundle "$work" -batchmode -frames 8 2>&1)
check SocialTour "achievement tour.first 50 open
leaderboard True tour.best 1 of 1, best 42
progress reported True
score reported False
score reported True
score tour.best 42
signed in True as Player" sorted
finish
