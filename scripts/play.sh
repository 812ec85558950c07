#!/usr/bin/env bash
# Installs what is missing, builds both programs and the data set (Release,
# in build/, all that `cmake --install build` installs) and starts
# build/game/game_d3d9 (game_d3d8 with --d3d8) with the other arguments.
# GAME_WINDOWED=1 opens a window instead of the full screen.
set -euo pipefail
cd "$(dirname "$0")/.."

program=game_d3d9
if [ "${1:-}" = "--d3d8" ]; then
  program=game_d3d8
  shift
fi

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)" --target game_d3d9 game_d3d8 game_data

exec "build/game/$program" "$@"
