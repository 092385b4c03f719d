#!/usr/bin/env bash
# Installs the dependencies, builds, writes the dice game's data
# (databuilder -game) and runs the player on its first scene, rendering
# through OpenGL ES on the machine's GL: in a window when a display is there
# (DISPLAY or WAYLAND_DISPLAY set; the mouse is the finger), else headless.
# Arguments go to the player (for example -frames 300; without arguments a
# window runs until it is closed and a headless run does 300 frames;
# -batchmode keeps the null device).
# TARGET_IOS_GRAPHICS=2 writes player settings that allow only OpenGL ES 2.0.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

# The configuration of tools/test.sh's main tree: either script may run
# first, and the other then builds only what it lacks.
source tools/lib/builds.sh
cmake -S . -B "$BUILD_DIR" -G Ninja "${main_config[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS" --target player databuilder

# The player's default bundle is the "bundle" folder beside its executable.
bundle="$BUILD_DIR/Classes/bundle"
rm -rf "$bundle/Data"
mkdir -p "$bundle"
data_options=()
if [ -n "${TARGET_IOS_GRAPHICS:-}" ]; then
  data_options=(-targetIOSGraphics "$TARGET_IOS_GRAPHICS")
fi
"$BUILD_DIR/Tools/DataBuilder/databuilder" -game "${data_options[@]}" "$bundle/Data"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  set -- -window "$@"
elif [ "$#" -eq 0 ]; then
  set -- -frames 300
fi
exec "$BUILD_DIR/Classes/player" "$@"
