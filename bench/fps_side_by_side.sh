#!/usr/bin/env bash
# The frame rates of the main menu and of play (level 1, ball moving) of
# game_d3d9 and game_d3d8 beside Briquolo, Debian's 3D brick game, on Mesa's
# software renderer at 1024x768: one private Xvfb, every program pinned to the
# same cores (FPS_CORES, default 2,3) with LP_NUM_THREADS=2, the median of
# Mesa's frame-rate HUD over FPS_SECONDS (default 25) per screen, in
# FPS_ROUNDS (default 2) interleaved rounds. Briquolo is installed from Debian
# for this measurement when missing and run as root (its column is left out
# otherwise); it is no dependency of the game. Prints one table row per
# screen (the rounds' medians side by side), the frames per CPU-second of
# play, and last `play P menu M`: game_d3d9's medians over all rounds.
# Usage: bench/fps_side_by_side.sh [BUILD_DIR]   (default build, a Release tree
# holding game/game_d3d9, game/game_d3d8 and the data set: target game_data)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
seconds=${FPS_SECONDS:-25}
rounds=${FPS_ROUNDS:-2}
cores=${FPS_CORES:-2,3}

for tool in Xvfb xdotool taskset; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (packages xvfb, xdotool, util-linux)" >&2; exit 2; }
done
for program in game_d3d9 game_d3d8; do
  [ -x "$build/game/$program" ] || { echo "no $build/game/$program: build it and game_data first" >&2; exit 2; }
done
briquolo=/usr/games/briquolo
if [ ! -x "$briquolo" ] && [ "$(id -u)" = 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq briquolo >/dev/null 2>&1 || true
fi
programs="game_d3d9 game_d3d8"
[ -x "$briquolo" ] && programs="$programs briquolo"

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2

# The CPU seconds process $1 has used so far, all its threads.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f\n", ($12 + $13) / hz }' "/proc/$1/stat"
}

# The median of the numbers on stdin.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) printf "%.1f\n", v[(NR + 1) / 2];
                                       else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The game's main menu reached: F9 until its capture comes, Escape between tries.
game_to_menu() {
  local window=$1 captures=$2
  sleep 5
  for _ in $(seq 1 40); do
    xdotool key --window "$window" Escape
    sleep 2
    xdotool key --window "$window" F9
    sleep 1
    [ -n "$(find "$captures" -name 'screenshot*' 2>/dev/null)" ] && return 0
  done
  return 1
}

# From the game's main menu: New game, Start (each the first line, at half
# height), then the ball launched with a click.
game_to_play() {
  local window=$1
  xdotool mousemove --window "$window" 512 397 click 1
  sleep 3
  xdotool mousemove --window "$window" 512 397 click 1
  sleep 6
  xdotool click 1
  sleep 1
}

# Briquolo's play: Return on its first menu line (Play), Return on the first
# set of levels, Ok (two lines down) on its starting-level dialog, then the
# ball launched with a click.
briquolo_to_play() {
  local window=$1
  xdotool key --window "$window" Return
  sleep 2
  xdotool key --window "$window" Return
  sleep 2
  xdotool key --window "$window" Down
  sleep 0.5
  xdotool key --window "$window" Down
  sleep 0.5
  xdotool key --window "$window" Return
  sleep 3
  xdotool mousemove --window "$window" 512 600 click 1
  sleep 1
}

# measure PROGRAM SCREEN: prints "FPS FRAMES_PER_CPU_SECOND" for the screen
# (menu or play) of one run.
measure() {
  local program=$1 screen=$2 run="$work/run-$1-$2-$RANDOM"
  mkdir -p "$run/home" "$run/xdg" "$run/drives/c/QEV Games/Saves" "$run/hud"
  local command
  if [ "$program" = briquolo ]; then
    command=("$briquolo")
  else
    command=("$build/game/$program")
    # 1024x768, sound off, every other setting at its default.
    printf 'RESOLUTION 2\r\nCARTESON 0\r\nSOUND 0\r\nMUSIC 0\r\nVOLUME 10\r\nLANGUE 0\r\n' >"$run/drives/c/QEV Games/Saves/config.txt"
  fi
  HOME="$run/home" XDG_DATA_HOME="$run/xdg" GAME_DRIVE_ROOT="$run/drives" GAME_NO_BROWSER=1 GALLIUM_HUD=simple,fps GALLIUM_HUD_DUMP_DIR="$run/hud" \
    taskset -c "$cores" "${command[@]}" >/dev/null 2>&1 &
  local pid=$!
  local window
  window=$(timeout 120 xdotool search --sync --onlyvisible --pid "$pid" | head -1) || true
  if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "- -"
    return
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool mousemove --window "$window" 1000 20
  local reached=0
  if [ "$program" = briquolo ]; then
    sleep 3
    [ "$screen" = play ] && briquolo_to_play "$window"
    reached=1
  elif game_to_menu "$window" "$run/drives"; then
    [ "$screen" = play ] && game_to_play "$window"
    xdotool mousemove --window "$window" 1000 20
    reached=1
  fi
  local first cpu_before cpu_after samples
  first=$(($(cat "$run/hud/fps" 2>/dev/null | wc -l) + 2))
  cpu_before=$(cpu_seconds "$pid")
  sleep "$seconds"
  cpu_after=$(cpu_seconds "$pid")
  samples=$(tail -n +"$first" "$run/hud/fps" 2>/dev/null || true)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ "$reached" = 0 ]; then
    echo "- -"
    return
  fi
  local fps
  fps=$(echo "$samples" | grep . | median)
  awk -v f="$fps" -v c="$((seconds))" -v a="$cpu_before" -v b="$cpu_after" \
    'BEGIN { if (f == "-" || b <= a) print f, "-"; else printf "%s %.0f\n", f, f * c / (b - a) }'
}

declare -A fps cpu
for round in $(seq 1 "$rounds"); do
  for screen in menu play; do
    for program in $programs; do
      read -r f c < <(measure "$program" "$screen")
      fps[$program,$screen,$round]=$f
      cpu[$program,$screen,$round]=$c
      echo "round $round: $program $screen $f fps, $c frames per CPU-second" >&2
    done
  done
done

row() {
  local title=$1 table=$2 screen=$3 line="| $1 |"
  for program in $programs; do
    local cells=""
    for round in $(seq 1 "$rounds"); do
      local value
      if [ "$table" = fps ]; then value=${fps[$program,$screen,$round]}; else value=${cpu[$program,$screen,$round]}; fi
      cells="${cells:+$cells / }$value"
    done
    line="$line $cells |"
  done
  echo "$line"
}
header="| screen (1024x768, cores $cores, fps per round) |"
rule="|---|"
for program in $programs; do
  header="$header $program |"
  rule="$rule---|"
done
echo "$header"
echo "$rule"
row "main menu" fps menu
row "play, level 1, ball moving" fps play
row "frames per CPU-second, play" cpu play
overall() {
  for round in $(seq 1 "$rounds"); do echo "${fps[game_d3d9,$1,$round]}"; done | grep -v '^-$' | median
}
echo "play $(overall play) menu $(overall menu)"
