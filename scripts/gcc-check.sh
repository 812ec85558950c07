#!/usr/bin/env bash
# Compiles every source of the tree with GCC in the configuration of the
# Release build, in build-gcc-check/, so that the tree stays buildable and
# warning-clean with both compilers while the tests run on the clang build.
# What players build (the libraries, the two programs and the tools) is
# compiled to objects at -O3, so the warnings that only GCC's optimiser gives
# (-Wrestrict, -Wstringop-overflow, -Warray-bounds...) are seen as well; the
# tests, fuzz targets and benchmarks, which only the clang build makes into
# programs, are compiled for GCC's diagnostics alone (-fsyntax-only), at a
# fraction of the cost. Only what some objects wait for is linked and run (a
# few tools and make_data, which writes the data set); the clang build links
# everything. Any warning or error fails the check.
#
#   bash scripts/gcc-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-gcc-check
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DGAME_BUILD_TESTS=ON -DGAME_BUILD_BENCH=ON \
  -DGAME_TEST_CODE_DIAGNOSTICS_ONLY=ON "$@" >/dev/null
# Only the objects: nothing is archived or linked.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p')
log="$build/gcc-check.log"
status=0
ninja -C "$build" -k 0 --quiet "${objects[@]}" >"$log" 2>&1 || status=$?
grep -E -A3 'warning:|error:' "$log" || true
warnings=$(grep -c 'warning:' "$log" || true)
echo "gcc-check: ${#objects[@]} sources, $warnings warnings"
[ "$warnings" -eq 0 ] || status=1
exit "$status"
