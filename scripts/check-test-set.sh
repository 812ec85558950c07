#!/usr/bin/env bash
# Checks a build's tests before CTest runs them, whatever part of them a run
# selects: each test's verdict is its own, and what CTest runs is what the
# tree holds. Every fault is named; any fails the check.
# - No test carries a property that changes its verdict or its checks:
#   WILL_FAIL, PASS_REGULAR_EXPRESSION, FAIL_REGULAR_EXPRESSION,
#   SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION (but for GoogleTest's own skip
#   line, which CMake's gtest_discover_tests gives every case: under CI=true a
#   skipped test fails all the same), DISABLED, or an ENVIRONMENT or
#   ENVIRONMENT_MODIFICATION naming CI, a sanitizer's options (*SAN_OPTIONS)
#   or a variable GoogleTest reads (GTEST_*, TESTBRIDGE_*, TEST_*,
#   XML_OUTPUT_FILE). A test that expects a command to fail runs it through
#   tests/expect_output.sh.
# - No test sets CI in its command either (CI=..., as env and cmake -E env
#   take it, or a shell; env -u CI, --unset=CI; env -i; a shell's unset CI,
#   export -n CI, declare, typeset or local +x CI, whatever other options): under
#   CI=true the runner and scripts/run-tests.sh fail a skip, and a test that
#   changes CI would pass its own.
# - A test that starts a GoogleTest program (a program of the build that
#   links GoogleTest, itself or through any library of the build it depends
#   on: a shared one keeps GoogleTest off the program's own link line) starts
#   it as tests/run_test_program.sh PROGRAM...: the runner is the command's
#   first word and the program the next, as CTest writes the command of a
#   program whose CROSSCOMPILING_EMULATOR is the runner (game_add_test,
#   game_check_test_program). Named anywhere else (first, in a shell's command
#   line, after the runner inside a shell or a script that may drop its
#   status or pipe what it says to grep, behind tests/expect_output.sh), the
#   runner's verdict is not the test's. The one exception is the runner's own
#   test, tests/harness/run_test_program_test.sh RUNNER PROGRAM..., which
#   checks that the runner fails a program whose cases fail on purpose. The
#   other tests start a program that does not link GoogleTest (a tool, a fuzz
#   target over its seeds), tests/expect_output.sh around one, CMake on a
#   script, or a test script (below).
# - A test gives GoogleTest no flag (--gtest_*) of its own: the only ones are
#   those gtest_discover_tests writes after the program for each case, a
#   filter naming that one test in full and --gtest_also_run_disabled_tests.
#   A listing, a second filter, a repeat, a fail-fast... would change what
#   runs.
# - No CTestCustom.cmake or CTestCustom.ctest lies in the build or in the tree
#   (outside the folders of fixtures): CTest reads one from the build, and
#   its CTEST_CUSTOM_TESTS_IGNORE drops tests from a run without a word.
# - No entry of tests/lsan.supp matches what the project's own code runs
#   through: LeakSanitizer drops a leak when any frame of its stack matches
#   an entry (a function, a source file or a loaded program or library), so
#   an entry may name only a library that never runs the project's code. The
#   check refuses an entry that matches a file of the tree, a program or
#   library of the build, a function the build's objects define, or a library
#   the build's programs link (the C and C++ runtimes among them: they start
#   the program and its threads, call its handlers and allocate for it) or one
#   of that library's functions.
# - Every test source of tests/ is compiled into a program that a test starts
#   (the program is named in the test's command), directly or through a
#   library it links, and every program compiled from one is started by a
#   test. The test sources are the C and C++ sources (.cpp, .cc, .cxx, .c++,
#   .cp, .CPP, .C, .c) outside the folders of fixtures (fixtures/,
#   *_fixtures/: inputs of tests, never compiled); headers are not. Every
#   test script of tests/ is named in a test's command: a script (a first
#   line "#!", or a suffix of a shell, Python, Perl, Ruby, Tcl, Lua,
#   JavaScript or CMake) whose name says test (install_test.sh,
#   test_saves.py: "test" or "tests" between "_", "-", "." or the ends); the
#   scripts that tests source or start have other names.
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
runner="$source_dir/tests/run_test_program.sh"
runner_test="$source_dir/tests/harness/run_test_program_test.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/check-test-set.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every word of every test's command is where a program or script is started.
tests=$(ctest --test-dir "$build" --show-only=json-v1)
# The files each unity source of the build includes: "UNITY<tab>INCLUDED" lines.
unity_includes=$(
  find "$build" -path '*/Unity/unity_*' -type f -print0 |
    xargs -0 -r awk '/^#include "/ { split($0, part, "\""); print FILENAME "\t" part[2] }'
)
# The test sources and test scripts of tests/: C and C++ sources, and files
# whose name says test that are scripts by their first line or suffix.
test_word='(^|[-_.])tests?([-_.]|$)'
script_suffix='\.(sh|bash|zsh|ksh|dash|py|pl|rb|tcl|lua|js|cmake)$'
tree_files=$(
  find "$source_dir/tests" \( -name fixtures -o -name '*_fixtures' \) -prune -o -type f -print |
    while IFS= read -r file; do
      name=${file##*/}
      if [[ $name =~ \.(cpp|cc|cxx|c\+\+|cp|CPP|C|c)$ ]]; then
        echo "source	$file"
      elif [[ $name =~ $test_word ]] && { [[ $name =~ $script_suffix ]] || [ "$(head -c 2 "$file")" = '#!' ]; }; then
        echo "script	$file"
      fi
    done
)
targets=$(
  jq -r '.configurations[0].targets[].jsonFile' "$codemodel" | sed "s|^|$reply/|" |
    xargs jq -c '{id, name, type, artifacts: [.artifacts[]?.path],
                  compiled: [.sources[] | select(has("compileGroupIndex")) | .path],
                  dependencies: [.dependencies[]?.id],
                  libraries: [.link.commandFragments[]? | select(.role == "libraries") | .fragment]}'
)

faults=$(jq -nr --arg source "$source_dir/" --arg build "$build/" --arg runner "$runner" --arg runner_test "$runner_test" \
  --slurpfile tests <(printf '%s' "$tests") --slurpfile targets <(printf '%s\n' "$targets") \
  --rawfile unity <(printf '%s\n' "$unity_includes") --rawfile tree <(printf '%s\n' "$tree_files") '
  def absolute($base): if startswith("/") then . else $base + . end;
  def relative: ltrimstr($source) | ltrimstr($build);
  def lines: split("\n") | map(select(length > 0));
  def grow($dependencies):
    . as $set | ([$set[], ($set[] | $dependencies[.][]?)] | unique) as $more
    | if ($more | length) == ($set | length) then $set else $more | grow($dependencies) end;
  # A word GoogleTest takes for a flag of its own (or for a request for help).
  def gtest_flag: test("^(--?|/)gtest[-_]");
  # The filter gtest_discover_tests gives a case: its one full name.
  def case_filter: test("^--gtest_filter=[^-*?:]+$");
  # The words of a command as a shell would read them, near enough.
  def shell_words: [splits("[\\s\"\u0027\u0060;|&()<>]+") | select(length > 0)];

  $tests[0].tests as $tests
  | [$tests[] | select(.command)] as $commanded
  | ([$tests[] | .command[]?] | map({key: ., value: true}) | from_entries) as $started
  | ($unity | lines | map(split("\t")) | group_by(.[0])
     | map({key: .[0][0], value: map(.[1])}) | from_entries) as $unity
  | [$targets[] | .compiled = [.compiled[] | absolute($source) | ., ($unity[.] // [])[]]] as $targets
  | ($targets | map({key: .id, value: .dependencies}) | from_entries) as $dependencies
  | ($tree | lines | map(split("\t") | {kind: .[0], path: .[1]})) as $tree
  | [$tree[] | select(.kind == "source") | .path] as $sources
  | [$targets[] | select(any(.libraries[]; test("(^|/)lib(gtest|gmock)(_main)?\\.(a|so)|^-l(gtest|gmock)(_main)?$")))
     | .id] as $gtest_linked
  # A program links GoogleTest itself or through a library of the build (a
  # shared one keeps it off the link line of the program).
  | [$targets[] | select(.type | endswith("_LIBRARY")) | .id] as $libraries
  | ($targets | map({key: .id, value: [.dependencies[] | select(IN($libraries[]))]}) | from_entries)
      as $library_dependencies
  | [$targets[] | select(.type == "EXECUTABLE")
     | select([.id] | grow($library_dependencies) | any(.[]; IN($gtest_linked[])))
     | .artifacts[] | absolute($build)] as $gtest_programs
  | ($gtest_programs | map({key: ., value: true}) | from_entries) as $gtest_program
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
         | select(test("^(CI|[A-Z0-9_]*SAN_OPTIONS|GTEST_[A-Z0-9_]*|TESTBRIDGE_[A-Z0-9_]*|TEST_[A-Z0-9_]*|XML_OUTPUT_FILE)="))
         | "test \($test) carries \($property) \(tojson), which changes its checks"
       else empty end),
    ($commanded[] | .name as $test | .command as $command | range($command | length) as $at
     | ($command[$at] | shell_words) as $words
     | first($words[] | select($gtest_program[.])
             | select($command[$at] != .
                      or (($at == 1 and $command[0] == $runner)
                          or ($at == 3 and ($command[0] | test("(^|/)bash$")) and $command[1] == $runner_test
                              and $command[2] == $runner) | not)))
     | "test \($test) starts the GoogleTest program \(relative) other than right after tests/run_test_program.sh, its command\u0027s first word"),
    ($commanded[] | .name as $test | [.command[] | shell_words[]] as $words | range(1; $words | length) as $at
     | $words[$at] as $word | $words[$at - 1] as $before
     | if $word | test("^CI=|^--unset=CI$|^-uCI$") then $word
       elif $word == "CI" and ($before | IN("-u", "--unset")) then "\($before) CI"
       elif $word == "CI" then
         # The shell command that names CI, past its options.
         (first(range($at - 1; -1; -1) | select($words[.] | test("^[-+]") | not)) // -1) as $named_at
         | ($words[$named_at + 1:$at]) as $options
         | select($named_at >= 0)
         | select(($words[$named_at] == "unset")
                  or ($words[$named_at] == "export" and any($options[]; test("^-[a-z]*n")))
                  or ($words[$named_at] | IN("declare", "typeset", "local")) and any($options[]; test("^\\+[a-z]*x")))
         | [$words[$named_at], $options[], "CI"] | join(" ")
       elif ($word | IN("-i", "-", "--ignore-environment")) and ($before | test("(^|/)env$")) then "env \($word)"
       else empty end
     | "test \($test) changes CI in its command (\(tojson)), which changes its checks"),
    ($commanded[] | .name as $test | .command as $command
     | (first(range($command | length) as $at | select($gtest_program[$command[$at]]) | $at) // -2) as $program
     | (if $program >= 0 then $command[$program + 1] // "" | case_filter else false end) as $filtered
     | range($command | length) as $at | $command[$at] | select(gtest_flag)
     | select(($at == $program + 1 and $filtered)
              or ($at == $program + 2 and $filtered and . == "--gtest_also_run_disabled_tests") | not)
     | "test \($test) gives GoogleTest \(tojson), beyond the filter that names its one case"),
    ($sources[] | select($compiled_for_tests[.] | not)
     | "\(relative) is compiled into no program that a test starts"),
    ($tree[] | select(.kind == "script") | .path | select($started[.] | not)
     | "\(relative) is started by no test"),
    ($targets[] | select(.type == "EXECUTABLE") | select(.id | IN($run[].id) | not)
     | [.compiled[] | select(IN($sources[]))] as $own | select($own | length > 0)
     | "program \(.name) is built from \($own | map(relative) | join(", ")) but no test starts it")
')

# The files of the tree (tracked or not, but ignored ones), relative to it.
tree_listing() {
  if ! git -C "$source_dir" ls-files --cached --others --exclude-standard 2>/dev/null; then
    find "$source_dir" -path "$build" -prune -o -type f -printf '%P\n'
  fi
}

custom_faults=$(
  {
    find "$build" -type f \( -name CTestCustom.cmake -o -name CTestCustom.ctest \)
    tree_listing | grep -vE '(^|/)(fixtures|[^/]*_fixtures)/' | sed "s|^|$source_dir/|"
  } | grep -E '(^|/)CTestCustom\.(cmake|ctest)$' | sort -u |
    while IFS= read -r file; do
      echo "${file#"$source_dir/"} is a CTestCustom file, which CTest reads in the build: its CTEST_CUSTOM_TESTS_IGNORE would drop tests from a run unsaid"
    done || true
)

tab=$'\t'
# LeakSanitizer's pattern ("*" is any text, a leading "^" and a "$" anchor
# it, anything else is literal) as an extended regular expression on the
# first tab-separated field of a line.
lsan_regex() {
  local pattern="$1" start="^[^$tab]*" end=""
  if [ "${pattern:0:1}" = "^" ]; then start="^" pattern="${pattern:1}"; fi
  if [[ $pattern == *'$'* ]]; then
    pattern="${pattern%%\$*}"
    [[ $pattern == *'*' ]] || end="($tab|\$)"
  fi
  printf '%s%s%s' "$start" "$(sed "s/[][\\.^\$+?(){}|]/\\\\&/g; s/\\*/[^$tab]*/g" <<<"$pattern")" "$end"
}

# What a stack of the project's own code can show, as "FRAME<tab>KIND" lines
# ("FRAME<tab>library_function<tab>LIBRARY" for a library's functions), the
# most telling kinds first.
project_frames() {
  tree_listing | sed "s|^|$source_dir/|; s|\$|${tab}file|"
  jq -r --arg build "$build/" '.artifacts[] | if startswith("/") then . else $build + . end' <<<"$targets" |
    sed "s|\$|${tab}build|"
  { find "$build" -name '*.o' -print0 | xargs -0 -r nm --defined-only --format=just-symbols 2>/dev/null || true; } |
    sort -u | c++filt | sed "s|\$|${tab}function|"
  # The libraries the programs are linked with, and the C and C++ runtimes
  # (as the system's own C++ programs, CTest among them, load them).
  local runtime library_folder libraries=() library
  runtime=$(ldd "$(command -v ctest)" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\//) { print $i; break } }' |
    grep -E '/(libc|libm|libstdc\+\+|libgcc_s|libdl|libpthread|librt)\.so|/ld-linux' || true)
  library_folder=$(dirname "$(grep -m 1 '/libc\.so' <<<"$runtime")")
  mapfile -t libraries < <(
    {
      printf '%s\n' "$runtime"
      jq -r '.libraries[] | select(startswith("/"))' <<<"$targets"
      jq -r '.libraries[] | select(startswith("-l")) | ltrimstr("-l")' <<<"$targets" | sort -u |
        while IFS= read -r name; do
          compgen -G "$library_folder/lib$name.so*" | head -n 1 || true
        done
    } | sed '/^$/d' | sort -u
  )
  [ ${#libraries[@]} -gt 0 ] || return 0
  { printf '%s\n' "${libraries[@]}"; readlink -f "${libraries[@]}"; } | sed "s|\$|${tab}library|"
  {
    printf '%s\0' "${libraries[@]}" | grep -z '\.a$' | xargs -0 -r nm -C --defined-only -A 2>/dev/null || true
    printf '%s\0' "${libraries[@]}" | grep -zv '\.a$' | xargs -0 -r nm -C -D --defined-only -A 2>/dev/null || true
  } | awk '
    # "PATH:[MEMBER:]ADDRESS TYPE NAME[@VERSION]" as "NAME<tab>library_function<tab>LIBRARY"
    match($0, /:[0-9a-f]+ [A-Za-z] /) {
      name = substr($0, RSTART + RLENGTH)
      sub(/@.*/, "", name)
      count = split(substr($0, 1, index($0, ":") - 1), path, "/")
      print name "\tlibrary_function\t" path[count]
    }'
}

# What a frame of each kind is, @frame@ and @library@ standing for it and its library.
declare -A kinds=(
  [file]="the project's file @frame@"
  [build]="the build's @frame@"
  [function]="@frame@, which the build's objects define"
  [library]="@frame@, a library the build's programs link"
  [library_function]="@frame@, a function of @library@, which the build's programs link"
)
suppressions="$source_dir/tests/lsan.supp"
suppression_faults=""
if [ -f "$suppressions" ]; then
  project_frames >"$work/frames"
  suppression_faults=$(
    grep -n '^[[:space:]]*leak:' "$suppressions" | while IFS= read -r entry; do
      line=${entry%%:*}
      pattern=${entry#*:}
      pattern=${pattern#"${pattern%%[![:space:]]*}"}
      found=$(grep -m 1 -E -- "$(lsan_regex "${pattern#leak:}")" "$work/frames") || continue
      IFS=$'\t' read -r frame kind library <<<"$found"
      frame=${frame#"$source_dir/"}
      description=${kinds[$kind]//@frame@/${frame#"$build/"}}
      echo "tests/lsan.supp:$line: $pattern matches ${description//@library@/$library}: a leak of the project's own code would go unreported"
    done || true
  )
fi

faults=$(printf '%s\n' "$faults" "$custom_faults" "$suppression_faults" | sed '/^$/d')
if [ -n "$faults" ]; then
  sed 's/^/check-test-set: /' <<<"$faults" >&2
  exit 1
fi
