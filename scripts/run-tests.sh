#!/usr/bin/env bash
# Runs the whole test suite of a build folder (default build-test) with CTest,
# as many tests at a time as there are cores, the costliest first.
#
# Only the tests labelled x_server (those that start a private X server, which
# a loaded machine can lose) are run a second time when they fail, and the log
# says so; any other failure fails the run at once.
#
#   bash scripts/run-tests.sh [BUILD] [CTEST-OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-test}"
shift || true
ctest_options=(--test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300 "$@")

if ctest "${ctest_options[@]}"; then
  exit 0
fi

failed_log="$build/Testing/Temporary/LastTestsFailed.log"
[ -f "$failed_log" ] || exit 1
mapfile -t failed < <(sed 's/^[0-9]*://' "$failed_log")
mapfile -t x_tests < <(ctest --test-dir "$build" -N -L '^x_server$' | sed -n 's/^ *Test *#[0-9]*: //p')
others=()
for name in "${failed[@]}"; do
  if ! printf '%s\n' "${x_tests[@]}" | grep -qxF -- "$name"; then
    others+=("$name")
  fi
done
if [ ${#others[@]} -gt 0 ]; then
  echo "run-tests: failed (not retried): ${others[*]}" >&2
  exit 1
fi
echo "run-tests: RETRY of the X-server tests that failed once: ${failed[*]}"
ctest "${ctest_options[@]}" --rerun-failed
echo "run-tests: the retried X-server tests passed on their second run: ${failed[*]}"
