#!/usr/bin/env bash
# check_broken_links.sh <databuilder> <player> <work folder>
# For each kind of broken link the data builder can write into scene 0, and
# into the shared assets that scene 0 loads first (which wake one by one over
# frames, not as one scene), the headless player loads the scene, logs the
# repair, runs 10 frames and ends with status 0 (no signal, no failed start).
set -uo pipefail
databuilder=$1
player=$2
root=$3
status=0

# kind|a line the repair logs ("" when the load repairs silently)
cases=(
  "unlisted-component|A loaded component (MeshRenderer) names a game object that does not list it; the component was destroyed"
  "foreign-component|Failed to load component (MeshRenderer)! Removing it!"
  "listed-non-component|Failed to load component (MeshRenderer)! Removing it!"
  "missing-transform|Transform component could not be found on game object. Adding one!"
  "parent-cycle|A loaded transform is its own ancestor; its parent link was removed"
  "foreign-child|A loaded transform lists a child that is not its own; the entry was removed"
  "wrong-class-reference|"
)
for file in mainData sharedassets0.assets; do
  for entry in "${cases[@]}"; do
    kind=${entry%%|*}
    line=${entry#*|}
    work="$root/$file/$kind"
    rm -rf "$work"
    mkdir -p "$work"
    if ! "$databuilder" -brokenLinks "$kind" -brokenLinksIn "$file" "$work/Data" >"$work/build.log" 2>&1; then
      echo "$file $kind: the data builder failed"
      cat "$work/build.log"
      status=1
      continue
    fi
    "$player" -bundle "$work" -batchmode -frames 10 >"$work/player.log" 2>&1
    code=$?
    if [ $code -ne 0 ]; then
      echo "$file $kind: the player ended with status $code"
      tail -n 40 "$work/player.log"
      status=1
    elif [ -n "$line" ] && ! grep -qF -- "$line" "$work/player.log"; then
      echo "$file $kind: the player did not log: $line"
      tail -n 40 "$work/player.log"
      status=1
    else
      echo "$file $kind: ok"
    fi
  done
done
exit $status
