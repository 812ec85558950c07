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
step() { echo "test.sh: $1 at $(date -u +%H:%M:%S)"; }

step "instrumented build"
bash scripts/configure-test-build.sh
cmake --build "$build" --parallel "$(nproc)"

# GCC's compile check takes only the time the tests leave idle.
step "test suite, with GCC's compile check beside it"
nice -n 19 bash scripts/gcc-check.sh >"$build/gcc-check.log" 2>&1 &
gcc_check=$!
tests_status=0
bash scripts/run-tests.sh "$build" || tests_status=$?
gcc_status=0
wait "$gcc_check" || gcc_status=$?
step "GCC compile check done"
cat "$build/gcc-check.log"
[ "$tests_status" -eq 0 ] && [ "$gcc_status" -eq 0 ] || exit 1

step "fuzzing"
# The readers' fuzz targets, from the same build, 20 seconds each.
bash scripts/fuzz.sh 20
step "done"
