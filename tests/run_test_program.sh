#!/usr/bin/env bash
# Runs a GoogleTest program for CTest, both when its tests are listed at build
# time and when they run: the program's own status, except that a program that
# ended before GoogleTest finished (an _exit or exit in a test, in a static
# initialiser or in the code it calls; a crash) fails, even with status 0.
#
# GoogleTest writes the file TEST_PREMATURE_EXIT_FILE names when its run
# begins and removes it once it has reported; the file is made here first,
# so that a program ending before GoogleTest starts leaves it too.
#
#   tests/run_test_program.sh PROGRAM [ARGUMENT...]
set -u
marker=$(mktemp "${TMPDIR:-/tmp}/gtest-premature-exit.XXXXXX") || exit 1
status=0
TEST_PREMATURE_EXIT_FILE="$marker" "$@" || status=$?
if [ -e "$marker" ]; then
  rm -f "$marker"
  echo "run_test_program: $1 ended with status $status before GoogleTest's own summary:" \
    "its tests did not all run and report" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
