#!/usr/bin/env bash
# Runs the whole test suite of a build folder (default build-test) with CTest,
# twice as many tests at a time as there are cores (many tests spend more
# time waiting for a program, a window or a file than computing), the
# costliest first.
#
# A test labelled x_server (one that starts a private X server, which a loaded
# machine can fail to bring up) is run a second time only when its output says
# that its X server did not start (the line of X_SERVER_DID_NOT_START), and the
# log says so; any other failure, an x_server test's failed assertion among
# them, fails the run at once.
#
# Under CI=true a test that CTest did not run (skipped, disabled, not run) is
# a failure like any other: it is named with its output, which holds the
# reason.
#
# Before any test runs, scripts/check-test-set.sh checks all the build's tests,
# whatever CTEST-OPTIONs select: a test carrying a property that changes its
# verdict or setting CI, a GoogleTest program started other than right after
# tests/run_test_program.sh as the command's first word or given GoogleTest
# flags of the test's own, a CTestCustom file, an entry of
# tests/lsan.supp naming the project's own code, a test source no program
# that a test starts is built from, such a program that no test starts, or a
# test script no test starts, fails the run.
#
#   bash scripts/run-tests.sh [BUILD] [CTEST-OPTION...]
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-test}"
shift || true
bash scripts/check-test-set.sh "$build"
# The tests' temporary files go to a folder of this build: two checkouts
# testing side by side never meet in one /tmp under the same file name.
scratch="$(cd "$build" && pwd)/Testing/tmp"
rm -rf "$scratch"
mkdir -p "$scratch"
export TMPDIR="$scratch" TEST_TMPDIR="$scratch"
# A test without a bound of its own gets 15 minutes: a bound only a hang
# reaches. The heaviest whole-program tests need 3 to 5 minutes of two cores
# shared with a second run (the frame-floor replay took 300 s there).
ctest_options=(--test-dir "$build" --output-on-failure --no-tests=error --parallel "$((2 * $(nproc)))" --timeout 900 "$@")
under_ci() { [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; }
ctest_log="$build/Testing/run-tests.log"
# Said by the X-server tests (tests/platform/window/xvfb_session.h and the
# scripts under tests/gamedata) when their server never came up.
X_SERVER_DID_NOT_START="the private X server did not start"
last_log="$build/Testing/Temporary/LastTest.log"
# LastTest.log of the last run, kept from the listings that follow it.
run_log="$build/Testing/run-tests-output.log"
failed_log="$build/Testing/Temporary/LastTestsFailed.log"

# The output of one test of the last run, as LastTest.log held it.
test_output() {
  awk -v name="$1" '
    $0 ~ /^[0-9]+\/[0-9]+ Testing: / { current = substr($0, index($0, ": ") + 2); inside = 0; next }
    current == name && $0 == "Output:" { inside = 1; getline; next }
    inside && $0 == "<end of output>" { inside = 0; next }
    inside { print "    " $0 }' "$run_log"
}

# The tests of a block of CTest's summary, as "NUMBER<tab>REASON<tab>NAME" lines.
summary_block() {
  sed -n "/^$1/,/^\$/p" "$ctest_log" |
    sed -n 's/^[[:space:]]*\([0-9][0-9]*\) - \(.*\) (\([^()]*\))$/\1\t\3\t\2/p'
}

# Prints "NUMBER NAME" for every test of the last run that did not pass: the
# failed ones and, under CI=true, those CTest did not run (each named with
# its reason on standard error).
not_passed() {
  summary_block "The following tests FAILED:" | while IFS=$'\t' read -r number why name; do echo "$number $name"; done
  under_ci || return 0
  summary_block "The following tests did not run:" | while IFS=$'\t' read -r number why name; do
    echo "run-tests: CI: $name did not run ($why); under CI=true that is a failure. Its output:" >&2
    test_output "$name" >&2
    echo "$number $name"
  done
}

run_ctest() {
  local status=0
  mkdir -p "$build/Testing"
  ctest "${ctest_options[@]}" "$@" 2>&1 | tee "$ctest_log" || status=$?
  cp "$last_log" "$run_log" 2>/dev/null || : >"$run_log"
  mapfile -t left < <(not_passed | sort -u)
  [ "$status" -eq 0 ] && [ ${#left[@]} -eq 0 ]
}

left=()
if run_ctest; then
  exit 0
fi
[ ${#left[@]} -gt 0 ] || exit 1
mapfile -t x_tests < <(ctest --test-dir "$build" -N -L '^x_server$' | sed -n 's/^ *Test *#[0-9]*: //p')
names=()
others=()
for entry in "${left[@]}"; do
  name="${entry#* }"
  names+=("$name")
  output=$(test_output "$name")
  if ! printf '%s\n' "${x_tests[@]}" | grep -qxF -- "$name" || ! grep -qF -- "$X_SERVER_DID_NOT_START" <<<"$output"; then
    others+=("$name")
  fi
done
if [ ${#others[@]} -gt 0 ]; then
  echo "run-tests: failed (not retried): ${others[*]}" >&2
  exit 1
fi
echo "run-tests: RETRY of the X-server tests whose X server did not start: ${names[*]}"
# CTest's --rerun-failed runs the tests this file lists, skipped ones included.
printf '%s\n' "${left[@]}" | sed 's/ /:/' >"$failed_log"
run_ctest --rerun-failed || exit 1
echo "run-tests: the retried X-server tests passed on their second run: ${names[*]}"
