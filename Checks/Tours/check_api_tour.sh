#!/usr/bin/env bash
# check_api_tour.sh <databuilder> <player> <work folder>
# Writes the default data with the script-API tour, runs the player headless
# until the tour asks it to quit, and checks each of the tour's sequences
# line by line. The frame count only bounds a run that never finishes.
set -euo pipefail
source "$(dirname "$0")/tour_lib.sh"
run_tour -apiTour 200000

check ApiTour "found TourChild under TourRoot
empty path finds null
body added: yes, engine pulled in: yes
second engine: refused
components on root: 3
TourChild heard up
TourRoot heard down
TourChild heard down
TourRoot heard past an inactive child
greeting: Hello from the resources folder (31 bytes)
settings: lives 3 speed 2.5 spawn (1.0, 2.0, 3.0) scratch 0
as any object: Greeting
climbing path finds null
missing path finds null
unknown scriptable object: null
fresh settings lives 0
outer coroutine: running
instant coroutine: null
done"

check ApiTourTick "once
beat 1
beat 2
beat 3
ticker gone"

check ApiTourCoroutine "outer 1
outer 2
outer 3
inner 1
inner 2
inner done
outer 4
outer done"

# The player's own messages: the refused component and the unknown class.
for text in "Instance of NoSuchTourClass couldn't be created because there is no script with that name." "Null"; do
  if ! printf '%s\n' "$output" | grep -qF -- "$text"; then
    echo "missing log line: $text"
    status=1
  fi
done
# Start-up finds every class the engine looks up by name among ours.
for name in AttributeHelperEngine ScriptableObject TextAsset AsyncOperation AssetBundleRequest AssetBundleCreateRequest SerializeField; do
  if printf '%s\n' "$output" | grep -E "Unable to find (type|method).*$name|Mono Class $name couldn't" >/dev/null; then
    echo "start-up still misses $name"
    status=1
  fi
done
finish 80
