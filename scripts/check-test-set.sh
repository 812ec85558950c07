#!/usr/bin/env bash
# Checks a build's tests before CTest runs them, whatever part of them a run
# selects: each test's verdict is its own, and what CTest runs is what the
# tree holds. Every fault is named; any fails the check.
# - No test carries a property that changes its verdict or its checks:
#   WILL_FAIL, PASS_REGULAR_EXPRESSION, FAIL_REGULAR_EXPRESSION,
#   SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION (but for GoogleTest's own skip
#   line, which CMake's gtest_discover_tests gives every case: under CI=true a
#   skipped test fails all the same), DISABLED, or an ENVIRONMENT or
#   ENVIRONMENT_MODIFICATION naming a sanitizer's options (*SAN_OPTIONS) or a
#   variable GoogleTest reads (GTEST_*, TESTBRIDGE_*, TEST_*, XML_OUTPUT_FILE).
#   A test that expects a command to fail runs it through
#   tests/expect_output.sh.
# - Every test source of tests/ is compiled into a program that a test starts
#   (the program is named in the test's command), directly or through a
#   library it links, and every program compiled from one is started by a
#   test. The test sources are the C++ sources (*.cpp) outside the folders of
#   fixtures (fixtures/, *_fixtures/: inputs of tests, never compiled);
#   headers are not. A test script (*_test.sh) must be named in a test's
#   command; the scripts that tests source or start have other names.
#
# It reads CTest's listing (--show-only=json-v1) and CMake's code model, which
# CMake writes into the build for the query scripts/configure-test-build.sh
# makes before it configures.
#
#   bash scripts/check-test-set.sh [BUILD]
set -euo pipefail

reply="${1:-build-test}/.cmake/api/v1/reply"
index=$(ls "$reply"/index-*.json 2>/dev/null | sort | tail -n 1)
codemodel_file=""
[ -z "$index" ] || codemodel_file=$(jq -r '.reply["client-game"]["codemodel-v2"].jsonFile // empty' "$index")
if [ -z "$codemodel_file" ]; then
  echo "check-test-set: ${1:-build-test} holds no code model of CMake: configure it with scripts/configure-test-build.sh" >&2
  exit 1
fi
codemodel="$reply/$codemodel_file"
# The folders as CMake names them in the code model and in the tests' commands.
source_dir=$(jq -r '.paths.source' "$codemodel")
build=$(jq -r '.paths.build' "$codemodel")

# Every word of every test's command is where a program or script is started.
tests=$(ctest --test-dir "$build" --show-only=json-v1)
# The files each unity source of the build includes: "UNITY<tab>INCLUDED" lines.
unity_includes=$(
  find "$build" -path '*/Unity/unity_*' -type f -print0 |
    xargs -0 -r awk '/^#include "/ { split($0, part, "\""); print FILENAME "\t" part[2] }'
)
# The test sources and test scripts of the tree.
tree_files=$(
  find "$source_dir/tests" \( -name fixtures -o -name '*_fixtures' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*_test.sh' \) -print
)
targets=$(
  jq -r '.configurations[0].targets[].jsonFile' "$codemodel" | sed "s|^|$reply/|" |
    xargs jq -c '{id, name, type, artifacts: [.artifacts[]?.path],
                  compiled: [.sources[] | select(has("compileGroupIndex")) | .path],
                  dependencies: [.dependencies[]?.id]}'
)

faults=$(jq -nr --arg source "$source_dir/" --arg build "$build/" \
  --slurpfile tests <(printf '%s' "$tests") --slurpfile targets <(printf '%s\n' "$targets") \
  --rawfile unity <(printf '%s\n' "$unity_includes") --rawfile tree <(printf '%s\n' "$tree_files") '
  def absolute($base): if startswith("/") then . else $base + . end;
  def relative: ltrimstr($source);
  def lines: split("\n") | map(select(length > 0));
  def grow($dependencies):
    . as $set | ([$set[], ($set[] | $dependencies[.][]?)] | unique) as $more
    | if ($more | length) == ($set | length) then $set else $more | grow($dependencies) end;

  $tests[0].tests as $tests
  | ([$tests[] | .command[]?] | map({key: ., value: true}) | from_entries) as $started
  | ($unity | lines | map(split("\t")) | group_by(.[0])
     | map({key: .[0][0], value: map(.[1])}) | from_entries) as $unity
  | [$targets[] | .compiled = [.compiled[] | absolute($source) | ., ($unity[.] // [])[]]] as $targets
  | ($targets | map({key: .id, value: .dependencies}) | from_entries) as $dependencies
  | ($tree | lines) as $tree
  | ($tree | map(select(endswith(".cpp")))) as $sources
  | [$targets[] | select(.type == "EXECUTABLE")
     | select(any(.artifacts[]; absolute($build) | $started[.]))] as $run
  | ([$run[].id] | grow($dependencies)) as $reached
  | ([$targets[] | select(.id | IN($reached[])) | .compiled[]] | map({key: ., value: true}) | from_entries)
      as $compiled_for_tests

  | ($tests[] | .name as $test | .properties[]?
     | if .name | IN("WILL_FAIL", "PASS_REGULAR_EXPRESSION", "FAIL_REGULAR_EXPRESSION", "SKIP_RETURN_CODE", "DISABLED")
       then "test \($test) carries \(.name) \(.value | tojson), which changes its verdict"
       elif .name == "SKIP_REGULAR_EXPRESSION" and .value != ["\\[  SKIPPED \\]"]
       then "test \($test) carries \(.name) \(.value | tojson), which changes its verdict"
       elif .name | IN("ENVIRONMENT", "ENVIRONMENT_MODIFICATION")
       then .name as $property | .value[]
         | select(test("^([A-Z0-9_]*SAN_OPTIONS|GTEST_[A-Z0-9_]*|TESTBRIDGE_[A-Z0-9_]*|TEST_[A-Z0-9_]*|XML_OUTPUT_FILE)="))
         | "test \($test) carries \($property) \(tojson), which changes its checks"
       else empty end),
    ($sources[] | select($compiled_for_tests[.] | not)
     | "\(relative) is compiled into no program that a test starts"),
    ($tree[] | select(endswith("_test.sh")) | select($started[.] | not)
     | "\(relative) is started by no test"),
    ($targets[] | select(.type == "EXECUTABLE") | select(.id | IN($run[].id) | not)
     | [.compiled[] | select(IN($sources[]))] as $own | select($own | length > 0)
     | "program \(.name) is built from \($own | map(relative) | join(", ")) but no test starts it")
')
if [ -n "$faults" ]; then
  sed 's/^/check-test-set: /' <<<"$faults" >&2
  exit 1
fi
