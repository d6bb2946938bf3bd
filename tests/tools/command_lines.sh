#!/usr/bin/env bash
# The game and every tool read their command line the same way: --help prints the usage
# on standard output with status 0; an unknown option gives one line naming it, with a
# pointer to --help, on standard error and status 2.
#   tests/tools/command_lines.sh PROGRAM...
set -u
err=$(mktemp)
trap 'rm -f "$err"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for program in "$@"; do
  name=$(basename "$program")
  out=$("$program" --help 2>"$err"); status=$?
  [ "$status" = 0 ] || fail "$name --help: status $status"
  [[ "$out" == "usage: $name "* ]] || fail "$name --help: starts with '${out%%$'\n'*}'"
  [[ "$out" == *"  --help "*"this text"* ]] || fail "$name --help: no line for --help"
  [ -s "$err" ] && fail "$name --help: wrote to standard error: $(cat "$err")"
  out=$("$program" --bogus 2>"$err"); status=$?
  [ "$status" = 2 ] || fail "$name --bogus: status $status"
  [ -z "$out" ] || fail "$name --bogus: wrote to standard output: $out"
  want="$name: unknown option '--bogus' (see --help)"
  [ "$(cat "$err")" = "$want" ] || fail "$name --bogus: '$(cat "$err")', not '$want'"
done
[ "$failures" = 0 ] && echo "$# programs read their command line alike"
exit $((failures > 0))
