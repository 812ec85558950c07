#!/usr/bin/env bash
# Installs what is missing, builds everything once with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer (the fuzz targets linked with libFuzzer in the
# same tree), checks that GCC compiles the tree as well, runs the whole test
# suite, then fuzzes every reader for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# GL tests draw on Mesa's software renderer without X; audio tests use SDL's dummy driver.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE=1

build=build-test
# Each phase says when it starts and how long it took.
step() { echo "test.sh: $1 at $(date -u +%H:%M:%S)"; }
took() { echo "test.sh: $1 took $((SECONDS - $2)) s"; }

step "instrumented build"
started=$SECONDS
bash scripts/configure-test-build.sh
cmake --build "$build" --parallel "$(nproc)"
took "the instrumented build" "$started"

# GCC's compile check takes only the time the tests leave idle.
step "test suite, with GCC's compile check beside it"
started=$SECONDS
# Its processor time (user and system, of all its compilers) is said too.
nice -n 19 bash -c 'TIMEFORMAT="gcc-check: %U s user, %S s system"; time bash scripts/gcc-check.sh' \
  >"$build/gcc-check.log" 2>&1 &
gcc_check=$!
tests_status=0
bash scripts/run-tests.sh "$build" || tests_status=$?
took "the test suite" "$started"
gcc_status=0
wait "$gcc_check" || gcc_status=$?
step "GCC compile check done"
took "the test suite with the GCC check" "$started"
cat "$build/gcc-check.log"
[ "$tests_status" -eq 0 ] && [ "$gcc_status" -eq 0 ] || exit 1

step "fuzzing"
started=$SECONDS
# The readers' fuzz targets, from the same build, 20 seconds each.
bash scripts/fuzz.sh 20
took "fuzzing" "$started"
step "done"
