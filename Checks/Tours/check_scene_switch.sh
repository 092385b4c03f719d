#!/usr/bin/env bash
# check_scene_switch.sh <databuilder> <player> <work folder>
# Writes the default data with the scene switch, once loading by scene name
# and once by build index, and runs the player headless on each: a script on
# every later scene's main camera reports what it sees in Awake, Start and
# its first Update while the player goes from the first scene to SceneA, to
# SceneB and back to SceneA. Each loaded scene's own camera is Camera.main
# from its script's Awake on, every object of the scene is there, and no
# load logs a loading-thread error.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
expected="Main Awake camera other objects 1
Main Start camera other objects 1
Main Update camera other objects 1
SceneA Awake camera own objects 2
SceneA Start camera own objects 2
SceneA Update camera own objects 2
SceneB Awake camera own objects 2
SceneB Start camera own objects 2
SceneB Update camera own objects 2
SceneA Awake camera own objects 2
SceneA Start camera own objects 2
SceneA Update camera own objects 2"
root=$work
for route in -sceneSwitchByName -sceneSwitchByIndex; do
  work=$root/$route
  run_tour "$route" 20
  check SceneSwitch "$expected"
  for sign in "Internal thread activation error" "Stalling Integration" "does not reference component"; do
    if printf '%s\n' "$output" | grep -q "$sign"; then
      echo "$route: the player logged \"$sign\""
      status=1
    fi
  done
  if [ $status -ne 0 ]; then
    echo "--- route $route failed"
    finish
  fi
done
finish
