# Sourced by the tests that drive the game in a private X server.
#
# in_private_x SECONDS SCRIPT: runs SCRIPT under xvfb-run, killed after
# SECONDS; its status. When no X server came up (xvfb-run gives up, or runs
# the script without one once its tries are spent) it says so on standard
# error with the line scripts/run-tests.sh retries on, and on no other
# failure.
in_private_x() {
  local seconds="$1" script="$2" errors status=0
  local missing="FAIL: the private X server did not start"
  errors=$(mktemp)
  timeout "$seconds" xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c 'xdotool getdisplaygeometry >/dev/null 2>&1 || { echo "$1" >&2; exit 1; }; exec "$0"' \
    "$script" "$missing" 2>"$errors" || status=$?
  cat "$errors" >&2
  if grep -q "Xvfb failed to start" "$errors"; then echo "$missing" >&2; fi
  rm -f "$errors"
  return "$status"
}
