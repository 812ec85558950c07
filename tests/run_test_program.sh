#!/usr/bin/env bash
# Runs a GoogleTest program for CTest, both when the build lists its tests and
# when CTest runs them. The verdict is what the program did, not only the
# status it ended with:
# - What it runs is what its arguments name: every variable through which
#   GoogleTest would take a filter, a shard, an output file or another flag
#   from the environment (GTEST_*, TESTBRIDGE_*, TEST_* but TEST_TMPDIR,
#   XML_OUTPUT_FILE) is cleared. Under CI=true a sanitizer's options from
#   outside (*SAN_OPTIONS) fail the run: the test programs carry their own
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
for variable in $(compgen -e); do
  case "$variable" in
    TEST_TMPDIR) ;;
    GTEST_* | TESTBRIDGE_* | TEST_* | XML_OUTPUT_FILE) unset "$variable" ;;
  esac
done
under_ci=false
if [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; then under_ci=true; fi
if $under_ci; then
  for variable in $(compgen -e); do
    case "$variable" in
      *SAN_OPTIONS)
        echo "run_test_program: $1: CI: $variable=${!variable} is set; the test programs carry their sanitizers' settings" >&2
        exit 1 ;;
    esac
  done
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/run_test_program.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
end_file="$work/end"
report="$work/report.json"
listing=false
filter=""
for argument in "${@:2}"; do
  case "$argument" in
    --gtest_list_tests) listing=true ;;
    --gtest_filter=*) filter="${argument#--gtest_filter=}" ;;
  esac
done
output_option=()
$listing || output_option=("--gtest_output=json:$report")

status=0
GAME_TEST_END_FILE="$end_file" "$@" "${output_option[@]}" || status=$?

faults=()
if [ ! -e "$end_file" ]; then
  faults+=("it did not reach the end of its exit path, where LeakSanitizer's check runs: a leak reported above, a crash, or an _exit (in a static destructor, an exit handler) that skipped the check")
fi
if ! $listing; then
  # The tests a filter names in full (CTest names each test so), ":"-separated.
  named=""
  case "$filter" in
    *[-*?]*) ;;
    *) named="$filter" ;;
  esac
  if [ ! -s "$report" ]; then
    faults+=("it ended before GoogleTest's report: its tests did not all run and report")
  else
    # GoogleTest writes its report one key a line, a test's keys indented by 10.
    found=$(awk -v ci="$under_ci" -v named="$named" '
      function value(line) { sub(/^ *"[a-z]+": "/, "", line); sub(/",?$/, "", line); gsub(/\\\//, "/", line); return line }
      function judge() {
        if (test == "") return
        if (failed && test == "NonTestSuiteFailure.") print "GoogleTest reported a failure outside any test"
        else if (failed) print "GoogleTest reported that " test " failed"
        else if (status != "RUN") print test " did not run (" result ")"
        else if (result == "SKIPPED" && ci == "true") print test " was skipped; under CI=true that is a failure"
        else if (result != "COMPLETED" && result != "SKIPPED") print test " ended as " result
        test = ""
      }
      /^      "name": "/ { suite = value($0) }
      /^          "name": "/ { judge(); test = suite "." value($0); seen[test] = 1; tests++; failed = 0; status = result = "" }
      /^          "status": "/ { status = value($0) }
      /^          "result": "/ { result = value($0) }
      /^          "failures": \[/ { failed = 1 }
      /^}$/ { whole = 1 }
      END {
        judge()
        if (!whole) print "GoogleTest'"'"'s report is cut short"
        if (!tests) print "it ran no test"
        count = split(named, names, ":")
        for (i = 1; i <= count; i++)
          if (names[i] != "" && !(names[i] in seen)) print names[i] ", which its filter names, is not in GoogleTest'"'"'s report"
      }' "$report")
    [ -z "$found" ] || mapfile -t -O "${#faults[@]}" faults <<<"$found"
  fi
fi

if [ ${#faults[@]} -gt 0 ]; then
  for fault in "${faults[@]}"; do
    echo "run_test_program: $1 (status $status): $fault" >&2
  done
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
