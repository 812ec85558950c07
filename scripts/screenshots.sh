#!/usr/bin/env bash
# Writes screenshots of the game into the folder given: levels 1, 10, 15, 20,
# 25 and 30, a bonus level, the main menu, the help page in English and in
# French, the credits, the options screen (each the game's own F9 capture of
# the program run on the generated data set, offscreen) and the three
# compositions as the presentation screens show them. PNG files.
# Usage: scripts/screenshots.sh OUT_DIR [BUILD_DIR]
# BUILD_DIR defaults to build-release, configured as a Release build when it
# does not exist yet. JOBS sets the build's parallel jobs (default: all cores).
set -euo pipefail
[ $# -ge 1 ] || { echo "Usage: $0 OUT_DIR [BUILD_DIR]" >&2; exit 2; }
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
build=${2:-build-release}

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target game_screens compose_render game_data

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
game="$build/game"
failed=0
for shot in level-1 level-10 level-15 level-20 level-25 level-30 bonus menu help-en help-fr credits options; do
  if timeout -s KILL 300 "$build/tools/game_screens/game_screens" "$game" "$shot" "$out/$shot.png" 2>"$out/$shot.log"; then
    rm -f "$out/$shot.log"
  else
    echo "no screenshot of $shot: see $out/$shot.log" >&2
    failed=1
  fi
done

title=$(sed -n 's/^WindowName=\(.*\)\r\?$/\1/p' "$game/data/gamename.ini" | tr -d '\r' | head -1)
for n in 1 2 3; do
  "$build/tools/compose_render/compose_render" "$game/data/presentation/ecran$n.txt" "$out/composition$n.png" \
    --size 800 600 --base "$game/data/presentation" --title "$title" || failed=1
done
echo "screenshots in $out"
exit $failed
