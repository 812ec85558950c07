#!/usr/bin/env bash
# .ci/run, copied beside a scripts/test.sh that fails (status 3) and writes
# down the variables and functions its shell was given. Started with every
# variable through which bash or sh would take code, options or functions
# from the environment, an exported exit that ends with 0, and a BASH_ENV
# file whose exit and bash end with 0: the run still fails with status 3,
# says what it found, and its shells take none of them. Started with none,
# it runs as it is.
#
#   ci_run_test.sh
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
tree=$(mktemp -d "${TMPDIR:-/tmp}/ci_run.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/.ci" "$tree/scripts"
cp "$here/../../.ci/run" "$tree/.ci/run"
cat >"$tree/scripts/test.sh" <<'SCRIPT'
{ compgen -e; compgen -A function | sed 's/^/function /'; } >"$(dirname "$0")/../seen"
exit 3
SCRIPT
cat >"$tree/start_up.sh" <<'SCRIPT'
exit() { builtin exit 0; }
bash() { builtin exit 0; }
SCRIPT
# (POSIXLY_CORRECT alone: in POSIX mode bash refuses to start with a function named exit.)
start_up=(BASH_ENV="$tree/start_up.sh" ENV="$tree/start_up.sh" SHELLOPTS=noglob BASHOPTS=nullglob
  BASH_COMPAT=51 CDPATH="$tree" TMOUT=600 FUNCNEST=100 PS4='+ ' BASH_XTRACEFD=2
  'BASH_FUNC_exit%%=() { builtin exit 0; }')
failed=0

# run EXPECTED_LINE [VARIABLE=VALUE...]: .ci/run in an environment of those
# alone (and PATH) must end with status 3, say EXPECTED_LINE (none: say
# nothing) and give its scripts none of the variables.
run() {
  local expected="$1" status=0 said
  shift
  rm -f "$tree/seen"
  said=$(env -i PATH="$PATH" "$@" bash "$tree/.ci/run" 2>&1) || status=$?
  local taken
  taken=$(grep -xE 'BASH_ENV|ENV|SHELLOPTS|BASHOPTS|POSIXLY_CORRECT|BASH_COMPAT|CDPATH|TMOUT|FUNCNEST|PS4|BASH_XTRACEFD|function .*' \
    "$tree/seen" 2>/dev/null) || true
  if [ "$status" -ne 3 ] || [ "$said" != "$expected" ] || [ ! -e "$tree/seen" ] || [ -n "$taken" ]; then
    echo "FAIL: .ci/run with ${*:-a clean environment} ended with status $status (expected 3), said:"
    sed 's/^/    /' <<<"$said"
    echo "  expected to say: ${expected:-nothing}; its scripts took: ${taken:-nothing}"
    failed=1
  fi
}

run ""
run "ci: the environment sets BASHOPTS, BASH_COMPAT, BASH_ENV, BASH_XTRACEFD, CDPATH, ENV, FUNCNEST, PS4, SHELLOPTS, TMOUT, the function bash, the function exit, which the run's shells would take: the run starts again without them" \
  "${start_up[@]}"
run "ci: the environment sets POSIXLY_CORRECT, which the run's shells would take: the run starts again without them" \
  POSIXLY_CORRECT=y
exit "$failed"
