#!/usr/bin/env bash
# Quits the game of process $1 in the focused window as a player does: F12,
# then Return (which passes the closing screen), every two seconds until the
# process is gone, for two minutes at most.
pid="$1"
for i in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || exit 0
  xdotool key F12 2>/dev/null || true
  sleep 1
  xdotool key Return 2>/dev/null || true
  sleep 1
done
