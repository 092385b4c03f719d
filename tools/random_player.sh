#!/usr/bin/env bash
# The longer run of the random player: 2,000 seeds (or SEEDS, from FIRST)
# of seeded random taps through the dice game on the null device, JOBS
# players side by side, each seed for 20 minutes of game time (or
# PLAY_SECONDS) unless its run ends first, the layout rules on (LAYOUT=0
# turns them off). Each failing seed prints its fault
# and its move list; replay one (with RANDOM_PLAYER_SECONDS the same) with
#   build/Checks/Playthrough/tevlo_random_player_check replay <seed> <moves>
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-3}
SEEDS=${SEEDS:-2000}
FIRST=${FIRST:-1}
PLAY_SECONDS=${PLAY_SECONDS:-1200}
LAYOUT=${LAYOUT:-1}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target tevlo_random_player_check

# The data, the players' homes and their preferences in a folder of the
# run's own, never the user's.
work=$(mktemp -d)
log="$work/random-player.log"
status=0
TEVLO_TEST_TMP="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" RANDOM_PLAYER_JOBS="$JOBS" RANDOM_PLAYER_SECONDS="$PLAY_SECONDS" RANDOM_PLAYER_LAYOUT="$LAYOUT" \
  "$BUILD_DIR/Checks/Playthrough/tevlo_random_player_check" seeds "$FIRST" "$SEEDS" >"$log" 2>&1 || status=$?
grep '^random player:' "$log" || true
echo "random player: the whole output is in $log"
exit $status
