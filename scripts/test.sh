#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the whole test suite, then fuzzes every
# reader for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# GL tests draw on Mesa's software renderer without X; audio tests use SDL's dummy driver.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE=1

# -O1 with line tables: sanitizer reports keep their file and line, and the
# build stays quick on a two-core machine.
build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DGAME_SANITIZE=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# The costliest tests first; only the X-server tests are retried (see the script).
bash scripts/run-tests.sh "$build"

# The readers' fuzz targets, built with clang, 20 seconds each.
bash scripts/fuzz.sh 20
