#!/usr/bin/env bash
# scripts/check-test-set.sh on test_set_fixtures/, a project whose tests carry
# each property that changes a verdict beside allowed ones, and whose tests/
# folder holds sources and scripts that no test starts beside ones a test
# does: the check fails, naming exactly those faults.
#
#   check_test_set_test.sh
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build=$(mktemp -d "${TMPDIR:-/tmp}/check_test_set.XXXXXX")
trap 'rm -rf "$build"' EXIT
mkdir -p "$build/.cmake/api/v1/query/client-game"
: >"$build/.cmake/api/v1/query/client-game/codemodel-v2"
cmake -S "$here/test_set_fixtures" -B "$build" -G Ninja >/dev/null
# CTest lists a test's command once its program is there: empty stand-ins do.
for program in started unity_started never_started; do
  : >"$build/$program"
  chmod +x "$build/$program"
done

expected='check-test-set: test will_fail carries WILL_FAIL true, which changes its verdict
check-test-set: test passes_on_output carries PASS_REGULAR_EXPRESSION ["ok"], which changes its verdict
check-test-set: test fails_on_output carries FAIL_REGULAR_EXPRESSION ["bad"], which changes its verdict
check-test-set: test skip_code carries SKIP_RETURN_CODE 4, which changes its verdict
check-test-set: test skip_output carries SKIP_REGULAR_EXPRESSION ["later"], which changes its verdict
check-test-set: test disabled carries DISABLED true, which changes its verdict
check-test-set: test leaks_unchecked carries ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0", which changes its checks
check-test-set: test filtered carries ENVIRONMENT "TESTBRIDGE_TEST_ONLY=-A.B", which changes its checks
check-test-set: test sharded carries ENVIRONMENT_MODIFICATION "GTEST_TOTAL_SHARDS=set:2", which changes its checks
check-test-set: test included_will_fail carries WILL_FAIL true, which changes its verdict
check-test-set: tests/forgotten_test.cpp is compiled into no program that a test starts
check-test-set: tests/never_started_test.cpp is compiled into no program that a test starts
check-test-set: tests/forgotten_test.sh is started by no test
check-test-set: program never_started is built from tests/never_started_test.cpp but no test starts it'
status=0
said=$(bash "$here/../../scripts/check-test-set.sh" "$build" 2>&1) || status=$?
if [ "$status" -ne 1 ] || [ "$(sort <<<"$said")" != "$(sort <<<"$expected")" ]; then
  echo "FAIL: check-test-set.sh ended with status $status; what it said against what it should say:"
  diff <(sort <<<"$said") <(sort <<<"$expected") || true
  exit 1
fi
