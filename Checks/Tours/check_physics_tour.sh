#!/usr/bin/env bash
# check_physics_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the physics tour, runs the player headless
# until the tour asks it to quit, and checks where the pushed bodies are.
# A force of 10 on a body of mass 1 for 50 steps of 0.02 s moves it
# 10 * 0.02^2 * (1 + ... + 50) = 5.10 along x. Two balls dropped onto a
# sprite's polygon collider, one added by a script at run time and one by
# the data builder, rest on the sprite's flat outline at y 0.6, where they
# fell; on a pentagon they would slide off. The frame count only bounds a
# run that never finishes.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -physicsTour 200000
check PhysicsTour "Ball on Built Ledge after 100 steps: x 10.5 y 0.6
Ball on Script Ledge after 100 steps: x 0.5 y 0.6
Body2D after 50 steps: x 5.10
Body3D after 50 steps: x 5.10" sorted
finish
