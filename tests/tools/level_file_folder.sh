#!/usr/bin/env bash
# Every tool that reads a level file, given a folder in its place (or a file whose reading
# fails, like /proc/self/mem), says so in one line on standard error, with status 2, and
# writes nothing to standard output: a folder opens as a file would and only its first
# read fails, which must not abort the tool.
#   tests/tools/level_file_folder.sh BUILD_DIR
set -u
build=$1
folder=$(mktemp -d)
script=$(mktemp)
trap 'rm -rf "$folder" "$script"' EXIT
printf 'frames 1\n' >"$script"
failures=0
check() {  # NAME LEVELFILE ARGS...
  local name=$1 levels=$2 out err status
  shift 2
  out=$("$build/$name" "$@" 2>"$folder.err"); status=$?
  err=$(cat "$folder.err")
  local want="$name: $levels: cannot read the level file"
  if [ "$status" != 2 ] || [ -n "$out" ] || [ "$err" != "$want" ]; then
    echo "FAIL: $name $*: status $status, stdout '$out', stderr '$err' (want '$want', status 2)"
    failures=$((failures + 1))
  fi
}
for levels in "$folder" /proc/self/mem; do
  check quillibrant-sim "$levels" --levels "$levels" "$script"
  check quillibrant-solve "$levels" "$levels" 1
  check quillibrant-check "$levels" "$levels"
  check quillibrant-soak "$levels" --levels "$levels" --frames 10
  check quillibrant-preview "$levels" "$levels" "$folder"
  check quillibrant-shot "$levels" --levels "$levels" "$script" "$folder" 1=x
done
rm -f "$folder.err"
[ "$failures" = 0 ] && echo "every level tool refuses a level file it cannot read"
exit $((failures > 0))
