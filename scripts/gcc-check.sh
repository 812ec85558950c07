#!/usr/bin/env bash
# Compiles every source of the game's libraries and programs (both renderer
# forms; not the tests, fuzz targets or benchmarks) with GCC without
# generating code (-fsyntax-only), in GCC's configuration of the Release play
# build, so that the tree stays buildable and warning-clean with both
# compilers while the tests run on the clang build. The Release play build
# (README) is GCC's full build of everything. Warnings are printed; an error
# fails.
#
#   bash scripts/gcc-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-gcc-check
launcher="$PWD/scripts/syntax-only.sh"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
# Only the objects: with -fsyntax-only there is nothing to archive or link.
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' |
                       grep -v -e '^tests/' -e '^fuzz/' -e '^bench/')
log="$build/gcc-check.log"
status=0
ninja -C "$build" -k 0 --quiet "${objects[@]}" >"$log" 2>&1 || status=$?
grep -E -A3 'warning:|error:' "$log" || true
echo "gcc-check: ${#objects[@]} sources, $(grep -c 'warning:' "$log" || true) warnings"
exit "$status"
