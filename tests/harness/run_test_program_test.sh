#!/usr/bin/env bash
# tests/run_test_program.sh's verdicts on verdict_probe, a GoogleTest program
# that fails, skips, leaks or leaves early as each case asks: a case gives
# what the runner must decide and a line its output must hold. The cases of
# a leak need LeakSanitizer: they run where the build's programs carry it
# (LEAK_CHECK leak_check), the others in every build.
#
#   run_test_program_test.sh RUNNER PROBE leak_check|no_leak_check
set -u
runner="$1"
probe="$2"
leak_check="$3"
failed=0

# check passes|fails LINE [VARIABLE=VALUE...] -- [ARGUMENT...]
check() {
  local verdict="$1" line="$2" environment=() status=0 output
  shift 2
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  output=$(env "${environment[@]}" "$runner" "$probe" "$@" 2>&1) || status=$?
  local seen=passes
  [ "$status" -eq 0 ] || seen=fails
  if [ "$seen" != "$verdict" ] || ! grep -qF -- "$line" <<<"$output"; then
    echo "FAIL: ${environment[*]} $* $seen (status $status), expected to $verdict saying: $line"
    sed 's/^/    /' <<<"$output"
    failed=1
  fi
}

check passes "[  PASSED  ] 1 test." -- --gtest_filter=Probe.Passes
check fails "(status 1): GoogleTest reported that Probe.Fails failed" -- --gtest_filter=Probe.Fails
# A failed test's program that leaves with status 0 after GoogleTest's summary.
for way in static_destructor exit_handler destructor_function; do
  check fails "(status 0): GoogleTest reported that Probe.Fails failed" VERDICT_PROBE_END=$way -- --gtest_filter=Probe.Fails
done
# Leaving by _exit before the last exit handler skips LeakSanitizer's check.
for way in static_destructor exit_handler; do
  check fails "(status 0): it did not reach the end of its exit path" VERDICT_PROBE_END=$way -- --gtest_filter=Probe.Passes
done
check fails "(status 0): it did not reach the end of its exit path" VERDICT_PROBE_END=exit_handler -- --gtest_list_tests
# Only the program itself marks its end, not the children it forks or starts.
check fails "(status 0): it did not reach the end of its exit path" VERDICT_PROBE_END=static_destructor -- --gtest_filter=Probe.ChildrenEndNormally
# The leak check runs before the loaded objects' destructors.
if [ "$leak_check" = leak_check ]; then
  check fails "LeakSanitizer: detected memory leaks" VERDICT_PROBE_END=destructor_function -- --gtest_filter=Probe.Leaks
fi
check fails "(status 0): it ended before GoogleTest's report" -- --gtest_filter=Probe.LeavesInTheMiddle
check fails "Probe.Absent, which its filter names, is not in GoogleTest's report" -- --gtest_filter=Probe.Passes:Probe.Absent
check fails "(status 0): it ran no test" CI=false -- --gtest_filter=Absent.*
check fails "Probe.Skips was skipped; under CI=true that is a failure" CI=true -- --gtest_filter=Probe.Skips
check passes "[  SKIPPED ] 1 test" CI=false -- --gtest_filter=Probe.Skips
check fails "CI: ASAN_OPTIONS=detect_leaks=0 is set" CI=true ASAN_OPTIONS=detect_leaks=0 -- --gtest_filter=Probe.Leaks
# What the program runs and lists is what its arguments name, whatever the environment says.
selection=(GTEST_FILTER=-Probe.Passes TESTBRIDGE_TEST_ONLY=-Probe.Passes GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1)
check passes "[  PASSED  ] 1 test." "${selection[@]}" -- --gtest_filter=Probe.Passes
check passes "  Passes" "${selection[@]}" -- --gtest_list_tests
# GoogleTest takes from the arguments only what CTest gives it.
check passes "[  PASSED  ] 1 test." -- --gtest_filter=Probe.Passes --gtest_also_run_disabled_tests
check fails "GoogleTest is given --gtest_list_tests: a run takes one filter" -- --gtest_filter=Probe.Fails --gtest_list_tests
check fails "GoogleTest is given --gtest_filter=Probe.Fails --gtest_filter=Probe.Passes: a run takes one filter" \
  -- --gtest_filter=Probe.Fails --gtest_filter=Probe.Passes
check fails "GoogleTest is given --gtest_repeat=2 --gtest_fail_fast: a run takes one filter" \
  -- --gtest_filter=Probe.Passes --gtest_repeat=2 --gtest_fail_fast
exit "$failed"
