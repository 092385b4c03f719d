#!/usr/bin/env bash
# Installs the dependencies, builds, writes the default data and runs the
# player on it headless. Arguments go to the player (for example -frames 300;
# without arguments it runs 300 frames).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build "$BUILD_DIR" -j "$JOBS" --target player databuilder

# The player's default bundle is the "bundle" folder beside its executable.
bundle="$BUILD_DIR/Classes/bundle"
rm -rf "$bundle/Data"
mkdir -p "$bundle"
"$BUILD_DIR/Tools/DataBuilder/databuilder" "$bundle/Data"

if [ "$#" -eq 0 ]; then
  set -- -frames 300
fi
exec "$BUILD_DIR/Classes/player" -batchmode "$@"
