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
# The tour's 2D settings allow a body 0.5 units in one step: the dash, at 50
# units a second, covers 0.5 of the 1.0 its speed asks for in its first step.
# Four boxes are driven at 5 units a second through a static box (at x 2.5)
# and a resting kinematic box (at x 5). A trigger meets both, on a kinematic
# body in the same steps as on a dynamic one: the physics library begins
# and ends every such contact, in the step after the boxes first overlap.
# Solid boxes need a dynamic body to touch: the kinematic one passes
# through both without a message, the dynamic one stops at the wall.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -physicsTour 200000
check PhysicsTour "Ball on Built Ledge after 100 steps: x 10.5 y 0.6
Ball on Script Ledge after 100 steps: x 0.5 y 0.6
Body2D after 50 steps: x 5.10
Body3D after 50 steps: x 5.10
Dash after 1 step at speed 50.0: x 0.50
Dynamic Solid OnCollisionEnter2D Wall D in step 15
Dynamic Solid after 70 steps: x 1.49
Dynamic Trigger OnTriggerEnter2D Block B in step 41
Dynamic Trigger OnTriggerEnter2D Wall B in step 16
Dynamic Trigger OnTriggerExit2D Block B in step 62
Dynamic Trigger OnTriggerExit2D Wall B in step 37
Dynamic Trigger after 70 steps: x 7.00
Kinematic Solid after 70 steps: x 7.00
Kinematic Trigger OnTriggerEnter2D Block A in step 41
Kinematic Trigger OnTriggerEnter2D Wall A in step 16
Kinematic Trigger OnTriggerExit2D Block A in step 62
Kinematic Trigger OnTriggerExit2D Wall A in step 37
Kinematic Trigger after 70 steps: x 7.00" sorted
# The settings' tuning values reach the library: nothing says otherwise.
if printf '%s\n' "$output" | grep -q "not applied"; then
  echo "--- the player says a 2D physics setting is not applied"
  status=1
fi
finish
