#!/usr/bin/env bash
# Configures build-test/, the one instrumented build that the test suite and
# the fuzzing share: clang, AddressSanitizer and UndefinedBehaviorSanitizer on
# everything, every library instrumented for libFuzzer's coverage, the readers'
# fuzz targets linked with libFuzzer, the benchmarks built (so that they keep
# compiling; they are timed in a release build). -O1 with line tables:
# sanitizer reports keep their file and line, and the build stays quick on a
# two-core machine. So that it does, the sources of each library and program
# are compiled in groups of eight (a unity build: each group parses its
# headers once; file-local names must not clash within a library), and the
# programs are linked with LLVM's linker, several times faster than GNU ld on
# these large instrumented programs. The GCC check still compiles every file
# on its own.
# Under CI=true a compiler warning is an error. Extra arguments are passed on
# to cmake (e.g. a compiler launcher). CMake also writes its code model into
# the build (its file API), which scripts/check-test-set.sh reads.
set -euo pipefail
cd "$(dirname "$0")/.."

mkdir -p build-test/.cmake/api/v1/query/client-game
: >build-test/.cmake/api/v1/query/client-game/codemodel-v2

warnings_as_errors=OFF
if [ "${CI:-}" = true ] || [ "${CI:-}" = 1 ]; then warnings_as_errors=ON; fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR="$warnings_as_errors" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DGAME_SANITIZE=ON -DGAME_FUZZ=ON -DGAME_BUILD_BENCH=ON "$@" >/dev/null
