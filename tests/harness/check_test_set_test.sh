#!/usr/bin/env bash
# scripts/check-test-set.sh on test_set_fixtures/, a project whose tests carry
# each property that changes a verdict, set CI, start GoogleTest programs
# (linked to GoogleTest themselves or through a shared library) other than
# right after the runner or give them GoogleTest flags of their own, beside
# tests that do none of that; whose build and tree hold a CTestCustom file;
# whose lsan.supp names its own code beside a system library; and whose
# tests/ folder holds sources and scripts that no test starts beside ones a
# test does: the check fails, naming exactly those faults.
#
#   check_test_set_test.sh
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
build=$(mktemp -d "${TMPDIR:-/tmp}/check_test_set.XXXXXX")
trap 'rm -rf "$build"' EXIT
mkdir -p "$build/.cmake/api/v1/query/client-game"
: >"$build/.cmake/api/v1/query/client-game/codemodel-v2"
cmake -S "$here/test_set_fixtures" -B "$build" -G Ninja >/dev/null
# The objects whose functions lsan.supp may not name.
cmake --build "$build" --target support >/dev/null
# CTest lists a test's command once its program is there: stand-ins do, the
# GoogleTest ones listing their one case as GoogleTest does.
for program in started unity_started never_started through_library; do
  : >"$build/$program"
  chmod +x "$build/$program"
done
for program in through_runner around_runner extra_args; do
  printf '#!/bin/sh\nprintf "Case.\\n  Runs\\n"\n' >"$build/$program"
  chmod +x "$build/$program"
done
# The C runtime as the check finds it.
libc=$(ldd "$(command -v ctest)" | grep -o '/[^ ]*/libc\.so[^ ]*')

expected="check-test-set: test will_fail carries WILL_FAIL true, which changes its verdict
check-test-set: test passes_on_output carries PASS_REGULAR_EXPRESSION [\"ok\"], which changes its verdict
check-test-set: test fails_on_output carries FAIL_REGULAR_EXPRESSION [\"bad\"], which changes its verdict
check-test-set: test skip_code carries SKIP_RETURN_CODE 4, which changes its verdict
check-test-set: test skip_output carries SKIP_REGULAR_EXPRESSION [\"later\"], which changes its verdict
check-test-set: test disabled carries DISABLED true, which changes its verdict
check-test-set: test leaks_unchecked carries ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=0\", which changes its checks
check-test-set: test filtered carries ENVIRONMENT \"TESTBRIDGE_TEST_ONLY=-A.B\", which changes its checks
check-test-set: test sharded carries ENVIRONMENT_MODIFICATION \"GTEST_TOTAL_SHARDS=set:2\", which changes its checks
check-test-set: test included_will_fail carries WILL_FAIL true, which changes its verdict
check-test-set: test ci_false carries ENVIRONMENT \"CI=false\", which changes its checks
check-test-set: test ci_modified carries ENVIRONMENT_MODIFICATION \"CI=unset:\", which changes its checks
check-test-set: test ci_modified carries ENVIRONMENT_MODIFICATION \"CI=reset:\", which changes its checks
check-test-set: test ci_modified carries ENVIRONMENT_MODIFICATION \"CI=set:false\", which changes its checks
check-test-set: test ci_cmake_env changes CI in its command (\"CI=false\"), which changes its checks
check-test-set: test ci_cmake_env_unset changes CI in its command (\"--unset=CI\"), which changes its checks
check-test-set: test ci_env_unset changes CI in its command (\"-u CI\"), which changes its checks
check-test-set: test ci_env_emptied changes CI in its command (\"env -i\"), which changes its checks
check-test-set: test ci_in_shell changes CI in its command (\"unset CI\"), which changes its checks
check-test-set: test ci_unset_variable changes CI in its command (\"unset -v CI\"), which changes its checks
check-test-set: test ci_export_dropped changes CI in its command (\"export -n CI\"), which changes its checks
check-test-set: test ci_declared_unexported changes CI in its command (\"declare +x CI\"), which changes its checks
check-test-set: test ci_typeset_unexported changes CI in its command (\"typeset -r +x CI\"), which changes its checks
check-test-set: test stock.Case.Runs starts the GoogleTest program around_runner other than right after tests/run_test_program.sh, its command's first word
check-test-set: test plain_gtest starts the GoogleTest program around_runner other than right after tests/run_test_program.sh, its command's first word
check-test-set: test gtest_in_shell starts the GoogleTest program around_runner other than right after tests/run_test_program.sh, its command's first word
check-test-set: test gtest_expecting_failure starts the GoogleTest program through_runner other than right after tests/run_test_program.sh, its command's first word
check-test-set: test runner_in_shell starts the GoogleTest program through_runner other than right after tests/run_test_program.sh, its command's first word
check-test-set: test runner_in_script starts the GoogleTest program through_runner other than right after tests/run_test_program.sh, its command's first word
check-test-set: test gtest_through_library starts the GoogleTest program through_library other than right after tests/run_test_program.sh, its command's first word
check-test-set: test extra.Case.Runs gives GoogleTest \"--gtest_list_tests\", beyond the filter that names its one case
check-test-set: test extra.Case.Runs gives GoogleTest \"--gtest_filter=Other.*\", beyond the filter that names its one case
check-test-set: test repeated gives GoogleTest \"--gtest_repeat=3\", beyond the filter that names its one case
check-test-set: test fail_fast gives GoogleTest \"--gtest_fail_fast\", beyond the filter that names its one case
check-test-set: test wildcard gives GoogleTest \"--gtest_filter=Case.*\", beyond the filter that names its one case
check-test-set: test excluding gives GoogleTest \"--gtest_filter=-Case.Fails\", beyond the filter that names its one case
check-test-set: test disabled_too gives GoogleTest \"--gtest_also_run_disabled_tests\", beyond the filter that names its one case
check-test-set: $build/CTestCustom.cmake is a CTestCustom file, which CTest reads in the build: its CTEST_CUSTOM_TESTS_IGNORE would drop tests from a run unsaid
check-test-set: tests/CTestCustom.ctest is a CTestCustom file, which CTest reads in the build: its CTEST_CUSTOM_TESTS_IGNORE would drop tests from a run unsaid
check-test-set: tests/lsan.supp:4: leak:free_fixture_buffers matches free_fixture_buffers(), which the build's objects define: a leak of the project's own code would go unreported
check-test-set: tests/lsan.supp:5: leak:deeper.cpp matches the project's file tests/deeper.cpp: a leak of the project's own code would go unreported
check-test-set: tests/lsan.supp:6: leak:unity_started matches the build's unity_started: a leak of the project's own code would go unreported
check-test-set: tests/lsan.supp:7: leak:libc.so matches $libc, a library the build's programs link: a leak of the project's own code would go unreported
check-test-set: tests/lsan.supp:8: leak:^malloc\$ matches malloc, a function of ${libc##*/}, which the build's programs link: a leak of the project's own code would go unreported
check-test-set: tests/lsan.supp:9: leak:testing::internal::UnitTestImpl::RunAllTests matches testing::internal::UnitTestImpl::RunAllTests(), a function of libgtest.a, which the build's programs link: a leak of the project's own code would go unreported
check-test-set: tests/forgotten_test.cpp is compiled into no program that a test starts
check-test-set: tests/forgotten.cc is compiled into no program that a test starts
check-test-set: tests/forgotten.cxx is compiled into no program that a test starts
check-test-set: tests/forgotten.C is compiled into no program that a test starts
check-test-set: tests/forgotten.c is compiled into no program that a test starts
check-test-set: tests/never_started_test.cpp is compiled into no program that a test starts
check-test-set: tests/forgotten_test.sh is started by no test
check-test-set: tests/forgotten_test.bash is started by no test
check-test-set: tests/forgotten_test.py is started by no test
check-test-set: tests/forgotten_checks_test is started by no test
check-test-set: program never_started is built from tests/never_started_test.cpp but no test starts it"
status=0
said=$(bash "$here/../../scripts/check-test-set.sh" "$build" 2>&1) || status=$?
if [ "$status" -ne 1 ] || [ "$(sort <<<"$said")" != "$(sort <<<"$expected")" ]; then
  echo "FAIL: check-test-set.sh ended with status $status; what it said against what it should say:"
  diff <(sort <<<"$said") <(sort <<<"$expected") || true
  exit 1
fi
