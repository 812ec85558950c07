#!/usr/bin/env bash
# The real program on the default data set, as a player starts it: the build's
# game_d3d9 from its own folder (build/game), run from an unrelated folder in
# a private X server and driven by xdotool. It skips the intros, shows the
# main menu (captured with F9), clicks New game and then Start, captures
# again until the level shows, quits with F12 and Return, ends with 0 and
# prints no loader complaint on stderr. The last play capture must show a
# drawn level: the field lit, in many colours, and mostly changed from the
# menu's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/private_x.sh"
program="$1"

work=$(mktemp -d)
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/xdg" "$work/elsewhere"
fail() { echo "FAIL: $*" >&2; [ -f "$work/stderr.txt" ] && cat "$work/stderr.txt" >&2; exit 1; }

# "LIT COLOURS CHANGED" of the middle of the 24-bit TGA capture $2 (its
# outer eighth on each side left out): the percentage of pixels not near
# black, the number of distinct colours at four bits a channel, and the
# percentage of pixels that differ clearly from the same pixel of capture $1.
field_stats() {
  local width height
  width=$(od -An -j12 -N2 -tu2 "$2" | tr -d ' ')
  height=$(od -An -j14 -N2 -tu2 "$2" | tr -d ' ')
  paste -d ' ' <(tail -c +19 "$1" | od -An -v -tu1 -w3) <(tail -c +19 "$2" | od -An -v -tu1 -w3) |
    awk -v w="$width" -v h="$height" '
      function away(a, b) { return a > b ? a - b : b - a }
      { x = (NR - 1) % w; y = int((NR - 1) / w)
        if (x < w / 8 || x >= w * 7 / 8 || y < h / 8 || y >= h * 7 / 8) next
        n++
        if ($4 + $5 + $6 > 60) lit++
        if (away($1, $4) + away($2, $5) + away($3, $6) > 60) changed++
        colours[int($4 / 16) * 256 + int($5 / 16) * 16 + int($6 / 16)] = 1 }
      END { for (c in colours) count++
            printf "%d %d %d\n", n ? 100 * lit / n : 0, count, n ? 100 * changed / n : 0 }'
}

# A drawn level: most of the field lit, in many colours, mostly changed from the menu.
LIT_PERCENT_MIN=40
COLOURS_MIN=40
CHANGED_PERCENT_MIN=30
level_drawn() {
  local lit colours changed
  read -r lit colours changed < <(field_stats "$1" "$2")
  [ "$lit" -ge "$LIT_PERCENT_MIN" ] && [ "$colours" -ge "$COLOURS_MIN" ] && [ "$changed" -ge "$CHANGED_PERCENT_MIN" ]
}
{
  declare -p LIT_PERCENT_MIN COLOURS_MIN CHANGED_PERCENT_MIN
  declare -f field_stats level_drawn
} >"$work/stats.sh"

cat >"$work/drive.sh" <<DRIVE
#!/usr/bin/env bash
source "$work/stats.sh"
cd "$work/elsewhere"
env -u GAME_DRIVE_ROOT -u GAME_DATA_DIR SDL_VIDEODRIVER=x11 HOME="$work/home" XDG_DATA_HOME="$work/xdg" SDL_AUDIODRIVER=dummy \
  GAME_NO_BROWSER=1 GAME_WINDOWED=1 LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 \
  "$program" 2>"$work/stderr.txt" >/dev/null &
pid=\$!
window=\$(timeout 300 xdotool search --sync --onlyvisible --pid \$pid | head -1)
# Keys go to the focused window: there is no window manager to give it focus.
xdotool windowfocus --sync "\$window"
xdotool mousemove --window "\$window" 10 10
sleep 10
xdotool key Escape
# The opening pictures that follow end by Escape too, and F9 is taken only
# once the menu runs: F9 until the menu's capture comes, Escape between tries.
for i in \$(seq 1 30); do
  sleep 3
  xdotool key F9
  sleep 2
  [ -n "\$(find "$work/xdg" -name screenshot0000.tga)" ] && break
  xdotool key Escape
done
# The window takes the size of the display mode once the video device is
# made: it is measured once the menu runs.
eval \$(xdotool getwindowgeometry --shell "\$window")
# New game is the first menu line, at half height; Start the first line of the next screen.
xdotool mousemove --window "\$window" \$((WIDTH / 2)) \$((HEIGHT / 2 + HEIGHT / 60)) click 1
sleep 3
xdotool mousemove --window "\$window" \$((WIDTH / 2)) \$((HEIGHT / 2 + HEIGHT / 60)) click 1
# The level takes a while to load on a loaded machine: F9 every few seconds
# until a capture shows it drawn, for two minutes at most.
menu=\$(find "$work/xdg" -name screenshot0000.tga)
for i in \$(seq 1 24); do
  sleep 3
  count=\$(find "$work/xdg" -name 'screenshot*' | wc -l)
  xdotool key F9
  for j in \$(seq 1 20); do
    [ "\$(find "$work/xdg" -name 'screenshot*' | wc -l)" -gt "\$count" ] && break
    sleep 0.5
  done
  sleep 1
  level_drawn "\$menu" "\$(find "$work/xdg" -name 'screenshot*' | sort | tail -1)" && break
done
bash "$here/quit_game.sh" \$pid
wait \$pid
DRIVE
chmod +x "$work/drive.sh"
status=0
in_private_x 540 "$work/drive.sh" || status=$?
[ "$status" = 0 ] || fail "the game ended with $status"
if grep -qi "could not\|cannot\|missing\|error" "$work/stderr.txt"; then fail "the game complained"; fi

shots=$(find "$work/xdg" -name 'screenshot*' | sort)
[ "$(echo "$shots" | grep -c .)" -ge 2 ] || fail "expected two screenshots, got: $shots"
menu=$(echo "$shots" | head -1)
lit=$(tail -c +19 "$menu" | tr -d '\000' | wc -c)
[ "$lit" -gt 2000 ] || fail "the main menu capture is nearly black ($lit lit bytes)"
play=$(echo "$shots" | tail -1)
cmp -s "$menu" "$play" && fail "New game and Start changed nothing on screen"
read -r lit_percent colours changed_percent < <(field_stats "$menu" "$play")
echo "play capture: ${lit_percent}% of the field lit, $colours colours, ${changed_percent}% changed from the menu"
[ "$lit_percent" -ge "$LIT_PERCENT_MIN" ] || fail "the play capture shows no drawn level: ${lit_percent}% of the field lit"
[ "$colours" -ge "$COLOURS_MIN" ] || fail "the play capture shows no drawn level: $colours colours in the field"
[ "$changed_percent" -ge "$CHANGED_PERCENT_MIN" ] || fail "the play capture is still a menu: ${changed_percent}% of the field changed"
echo "real game test passed"
