#!/usr/bin/env bash
# Quits the game of process $1 in the focused window as a player does: F12,
# then Return (which passes the closing screen), every two seconds until the
# process is gone, for two minutes at most. F12 is pressed again each time,
# since the opening pictures take no keys but Escape until they end. A game
# that the keys did not reach is then asked to end as a window close asks it
# (SIGTERM), and that is said on stderr.
pid="$1"
for i in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || exit 0
  xdotool key F12 2>/dev/null || true
  sleep 1
  xdotool key Return 2>/dev/null || true
  sleep 1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "quit_game: the keys did not reach the game; ending it with SIGTERM" >&2
  kill -TERM "$pid"
fi
