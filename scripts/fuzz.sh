#!/usr/bin/env bash
# Builds the readers' fuzz targets (libFuzzer programs of the instrumented
# clang build in build-test/, which the test suite shares: after
# scripts/test.sh there is nothing left to build) and runs each one from a copy
# of its seed corpus, as many at a time as there are cores. Any finding
# (crash, sanitizer report, leak, timeout, memory limit) fails the run; its
# log, stack and input (as hex) are printed, and the input is kept in
# build-test/findings/<target>/.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 20); TARGETs by name (default all, see
# build-test/fuzz_targets.txt). FUZZ_JOBS sets how many run at once (default
# the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift || true
build=build-test
jobs="${FUZZ_JOBS:-$(nproc)}"

bash scripts/configure-test-build.sh
cmake --build "$build" --target fuzz_targets --parallel "$jobs"

export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One target: a working corpus copied from the seeds, so the tree is never
# written; status 0 when nothing was found. The findings folder is given as
# an absolute path: a target may work in another folder (the editor's runs
# the program in the data set's).
fuzz_one() {
  local name="$1" program="$2" seeds="$3" input_seconds="$4"
  local findings="$PWD/$build/findings/$name"
  rm -rf "$findings"
  mkdir -p "$work/$name/corpus" "$findings"
  cp -r "$seeds/." "$work/$name/corpus/"
  if "$program" -max_total_time="$seconds" -timeout="$input_seconds" -rss_limit_mb=2048 -detect_leaks=1 \
       -artifact_prefix="$findings/" -print_final_stats=1 \
       "$work/$name/corpus" >"$work/$name/log" 2>&1; then
    echo "fuzz: $name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$') inputs, nothing found"
    rm -rf "$findings"
    return 0
  fi
  echo "fuzz: $name: FINDING"
  cat "$work/$name/log"
  for input in "$findings"/*; do
    [ -f "$input" ] || continue
    echo "fuzz: $name: input $input ($(stat -c %s "$input") bytes):"
    od -A x -t x1z -v "$input" | head -n 64
  done
  return 1
}

targets=()
while read -r name program seeds input_seconds; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  targets+=("$name $program $seeds $input_seconds")
done <"$build/fuzz_targets.txt"
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no target matches: $*" >&2
  exit 2
fi

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
failed=0
running=0
for entry in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  # Each report is printed whole once every target has run.
  # shellcheck disable=SC2086
  fuzz_one $entry >"$work/${entry%% *}.report" 2>&1 &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
for entry in "${targets[@]}"; do
  cat "$work/${entry%% *}.report"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings above; inputs kept in $build/findings/" >&2
  exit 1
fi
