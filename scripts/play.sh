#!/usr/bin/env bash
# Installs what is missing, builds the game (Release, in build/) and starts
# game_d3d9 with the arguments given. GAME_WINDOWED=1 opens a window instead
# of the full screen.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target game_d3d9

exec build/app/game_d3d9 "$@"
