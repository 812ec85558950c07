#!/usr/bin/env bash
# Runs a GoogleTest program for CTest, both when the build lists its tests and
# when CTest runs them. The verdict is what the program did, not only the
# status it ended with:
# - What it runs is what its arguments name: every variable through which
#   GoogleTest would take a filter, a shard, an output file or another flag
#   from the environment (GTEST_*, TESTBRIDGE_*, TEST_* but TEST_TMPDIR,
#   XML_OUTPUT_FILE) is cleared. Its arguments give GoogleTest only what
#   CTest gives it: --gtest_list_tests alone (a listing), or at most one
#   --gtest_filter with --gtest_also_run_disabled_tests (a run, as
#   gtest_discover_tests writes each case). A listing among other arguments,
#   a second filter (GoogleTest would take the last alone) or any other
#   GoogleTest flag (--gtest_repeat, --gtest_fail_fast...) fails the run
#   before the program starts. Under CI=true a sanitizer's options from
#   outside (ASAN_OPTIONS, LSAN_OPTIONS...) fail the run: the test programs carry their own
#   (tests/sanitizer_options.cpp), and detect_leaks=0 would turn off the leak
#   check.
# - It must reach the end of its exit path: tests/test_main.cpp's last exit
#   handler runs LeakSanitizer's check and then writes the file
#   GAME_TEST_END_FILE names. A program that leaves by _exit (in a static
#   destructor, in an exit handler) or crashes on its way out fails, even with
#   status 0.
# - A run of tests is judged on GoogleTest's report (--gtest_output=json),
#   written once every test has run: there must be one, with at least one test;
#   every test it holds ran to its end without a failure (under CI=true without
#   a skip either, as tests/test_main.cpp says), nothing failed outside a test,
#   and each test its filter names in full (as CTest names each one) is in it.
#   A program whose report holds a failure fails whatever its status.
#
#   tests/run_test_program.sh PROGRAM [ARGUMENT...]
set -u
# (Names are gathered by prefix, not through a subshell: this runs for every test.)
for variable in ${!GTEST_@} ${!TESTBRIDGE_@} ${!TEST_@} XML_OUTPUT_FILE; do
  [ "$variable" = TEST_TMPDIR ] || unset "$variable"
done
under_ci=false
if [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; then under_ci=true; fi
if $under_ci; then
  for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS MSAN_OPTIONS TSAN_OPTIONS HWASAN_OPTIONS; do
    if [ -n "${!variable+set}" ]; then
      echo "run_test_program: $1: CI: $variable=${!variable} is set; the test programs carry their sanitizers' settings" >&2
      exit 1
    fi
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/run_test_program.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
end_file="$work/end"
report="$work/report.json"
listing=false
filters=()
refused=()
if [ $# -eq 2 ] && [ "$2" = --gtest_list_tests ]; then
  listing=true
else
  for argument in "${@:2}"; do
    case "$argument" in
      --gtest_filter=*) filters+=("$argument") ;;
      --gtest_also_run_disabled_tests) ;;
      --gtest[-_]* | -gtest[-_]* | /gtest[-_]*) refused+=("$argument") ;;
    esac
  done
  [ ${#filters[@]} -le 1 ] || refused+=("${filters[@]}")
fi
if [ ${#refused[@]} -gt 0 ]; then
  echo "run_test_program: $1: GoogleTest is given ${refused[*]}: a run takes one filter (with --gtest_also_run_disabled_tests) and a listing --gtest_list_tests alone" >&2
  exit 1
fi
filter="${filters[0]:-}"
filter="${filter#--gtest_filter=}"
output_option=()
$listing || output_option=("--gtest_output=json:$report")

status=0
GAME_TEST_END_FILE="$end_file" "$@" "${output_option[@]}" || status=$?

faults=()
if [ ! -e "$end_file" ]; then
  faults+=("it did not reach the end of its exit path, where LeakSanitizer's check runs: a leak reported above, a crash, or an _exit (in a static destructor, an exit handler) that skipped the check")
fi
# GoogleTest writes its report a key a line: a test suite's keys indented by
# 6, a test's by 10. judge_test adds the faults of the test read last.
test="" failed=false status_key="" result_key=""
judge_test() {
  [ -n "$test" ] || return 0
  if $failed && [ "$test" = NonTestSuiteFailure. ]; then faults+=("GoogleTest reported a failure outside any test")
  elif $failed; then faults+=("GoogleTest reported that $test failed")
  elif [ "$status_key" != RUN ]; then faults+=("$test did not run ($result_key)")
  elif [ "$result_key" = SKIPPED ] && $under_ci; then faults+=("$test was skipped; under CI=true that is a failure")
  fi
  test=""
}
if ! $listing; then
  if [ ! -s "$report" ]; then
    faults+=("it ended before GoogleTest's report: its tests did not all run and report")
  else
    declare -A reported=()
    suite=""
    while IFS= read -r line; do
      value=${line#*\": \"}
      value=${value%\"*}
      value=${value//\\\//\/}
      case "$line" in
        '      "name": "'*) suite=$value ;;
        '          "name": "'*)
          judge_test
          test="$suite.$value" failed=false status_key="" result_key=""
          reported[$test]=1 ;;
        '          "status": "'*) status_key=$value ;;
        '          "result": "'*) result_key=$value ;;
        '          "failures": ['*) failed=true ;;
      esac
    done <"$report"
    judge_test
    [ ${#reported[@]} -gt 0 ] || faults+=("it ran no test")
    # The tests a filter names in full (CTest names each test so), ":"-separated.
    case "$filter" in
      *[-*?]*) ;;
      *)
        IFS=: read -r -a named <<<"$filter"
        for name in "${named[@]}"; do
          [ -z "$name" ] || [ -n "${reported[$name]:-}" ] || faults+=("$name, which its filter names, is not in GoogleTest's report")
        done ;;
    esac
  fi
fi

if [ ${#faults[@]} -gt 0 ]; then
  for fault in "${faults[@]}"; do
    echo "run_test_program: $1 (status $status): $fault" >&2
  done
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
