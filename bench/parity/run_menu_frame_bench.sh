#!/bin/sh
# Runs the main-menu frame benchmark of both programs back to back and prints
# the ratio game_d3d8 / game_d3d9 of their mean frame times.
# Usage: bench/parity/run_menu_frame_bench.sh [BUILD_DIR]   (default build-release)
set -eu
build=${1:-build-release}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mean() {
  "$build/bench/parity/$1" 2>&1 >/dev/null | sed -n 's/.* menu frame: mean \([0-9.]*\) ms.*/\1/p'
}
d3d9=$(mean parity_menu_frame_bench_d3d9)
d3d8=$(mean parity_menu_frame_bench_d3d8)
if [ -z "$d3d9" ] || [ -z "$d3d8" ]; then
  echo "a benchmark did not report its frame time" >&2
  exit 1
fi
awk -v a="$d3d8" -v b="$d3d9" 'BEGIN { printf "menu frame: game_d3d9 %.3f ms, game_d3d8 %.3f ms, ratio %.3f\n", b, a, a / b }'
