#!/usr/bin/env bash
# Configures build-test/, the one instrumented build that the test suite and
# the fuzzing share: clang, AddressSanitizer and UndefinedBehaviorSanitizer on
# everything, every library instrumented for libFuzzer's coverage, the readers'
# fuzz targets linked with libFuzzer. -O1 with line tables: sanitizer reports
# keep their file and line, and the build stays quick on a two-core machine.
# Extra arguments are passed on to cmake (e.g. a compiler launcher).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DGAME_SANITIZE=ON -DGAME_FUZZ=ON -DGAME_BUILD_BENCH=OFF "$@" >/dev/null
