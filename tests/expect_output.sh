#!/usr/bin/env bash
# Runs a command that a test expects to end with a given status and to say
# something: it passes when the status is STATUS and its standard output and
# error together match PATTERN, a Perl regular expression matched across
# lines (\n matches a line's end; . does not). Either one alone fails, so a
# crash that prints the expected line does not pass.
#
#   tests/expect_output.sh STATUS PATTERN COMMAND [ARGUMENT...]
set -u
expected_status="$1"
pattern="$2"
shift 2
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
verdict=0
if [ "$status" -ne "$expected_status" ]; then
  echo "expect_output: $1 ended with status $status, not $expected_status" >&2
  verdict=1
fi
if ! printf '%s\n' "$output" | grep -Pzq -- "$pattern"; then
  echo "expect_output: the output of $1 does not match: $pattern" >&2
  verdict=1
fi
exit "$verdict"
