#!/usr/bin/env bash
# check_event_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the stored-event tour, runs the player
# headless for a few frames and checks that the event loaded with the scene
# calls its stored listeners in stored order, then the runtime one.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -eventTour 4
check EventTour "ping
count 7
say hello
take Main
take component null
toggle true
runtime
done"
finish
