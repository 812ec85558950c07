#!/usr/bin/env bash
# Compiles every object of the tree with GCC in the configuration of the
# Release build (-O3; the libraries, programs and tools that the play build
# makes, and the tests, fuzz targets and benchmarks), in build-gcc-check/,
# so that the tree stays buildable and warning-clean with both compilers while
# the tests run on the clang build. Code is generated: the warnings that only
# GCC's optimiser gives (-Wrestrict, -Wstringop-overflow, -Warray-bounds...)
# are seen as well. Only what some objects wait for is linked and run (the
# two programs, a few tools and make_data, which writes the data set); the
# clang build links everything. Any warning or error fails the check.
#
#   bash scripts/gcc-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-gcc-check
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DGAME_BUILD_TESTS=ON -DGAME_BUILD_BENCH=ON "$@" >/dev/null
# Only the objects: nothing is archived or linked.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p')
log="$build/gcc-check.log"
status=0
ninja -C "$build" -k 0 --quiet "${objects[@]}" >"$log" 2>&1 || status=$?
grep -E -A3 'warning:|error:' "$log" || true
warnings=$(grep -c 'warning:' "$log" || true)
echo "gcc-check: ${#objects[@]} objects, $warnings warnings"
[ "$warnings" -eq 0 ] || status=1
exit "$status"
