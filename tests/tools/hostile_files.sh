#!/usr/bin/env bash
# Every program that reads a file a player names reads only a regular file, and only up
# to its cap: given a FIFO with no writer, /dev/zero, a folder, a socket, a symbolic link
# that loops, a file whose reading fails part way, or a file larger than any real one,
# it says so in one line naming the file
# on standard error, with status 2, and writes nothing to standard output. Nothing waits:
# each run has 10 s, and one that needs them fails as a hang.
#   tests/tools/hostile_files.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source" || exit 1
mkfifo "$scratch/fifo"
ln -s "$scratch/loop" "$scratch/loop"
mkdir "$scratch/folder"
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$scratch/socket"
# Larger than the caps (a level file 1 MiB, a script 16 MiB); sparse, so cheap to make.
truncate -s $((1024 * 1024 + 1)) "$scratch/big-levels"
truncate -s $((16 * 1024 * 1024 + 1)) "$scratch/big-script"
script=$scratch/script
printf 'frames 1\n' >"$script"
recording=examples/whole-game.rec
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# NAME FILE WANT ARGS...: status 2, nothing on standard output, one line on standard
# error that names FILE and holds WANT.
refuses() {
  local name=$1 file=$2 want=$3 out err status lines
  shift 3
  out=$(timeout 10 env -u DISPLAY "$build/$name" "$@" 2>"$scratch/err" </dev/null); status=$?
  err=$(cat "$scratch/err")
  lines=$(wc -l <"$scratch/err")
  if [ "$status" = 124 ]; then
    fail "$name $*: still running after 10 s"
  elif [ "$status" != 2 ] || [ -n "$out" ] || [ "$lines" != 1 ] || [[ "$err" != *"$file"*"$want"* ]]; then
    fail "$name $*: status $status, stdout '${out:0:200}', stderr '$err' (want one line naming $file with '$want', status 2)"
  fi
}

for kind in fifo zero folder socket loop mem; do
  case $kind in
    fifo) file=$scratch/fifo want="it is a FIFO, not a regular file" ;;
    zero) file=/dev/zero want="it is a device, not a regular file" ;;
    folder) file=$scratch/folder want="it is a folder" ;;
    socket) file=$scratch/socket want="it is a socket, not a regular file" ;;
    loop) file=$scratch/loop want="Too many levels of symbolic links" ;;
    # A regular file whose reading fails part way (it opens, its first read fails).
    mem) file=/proc/self/mem want="Input/output error" ;;
  esac
  refuses quillibrant-sim "$file" "$want" --levels "$file" "$script"
  refuses quillibrant-sim "$file" "$want" "$file"
  refuses quillibrant-sim "$file" "$want" --expect "$file" "$script"
  refuses quillibrant-check "$file" "$want" "$file"
  refuses quillibrant-check "$file" "$want" --link "$file"
  refuses quillibrant-check "$file" "$want" --run-link "$file"
  refuses quillibrant-check "$file" "$want" --run-link "$recording" --levels "$file"
  refuses quillibrant-solve "$file" "$want" "$file" 1
  refuses quillibrant-soak "$file" "$want" --levels "$file" --frames 10
  refuses quillibrant-preview "$file" "$want" "$file" "$scratch/folder"
  refuses quillibrant-shot "$file" "$want" --levels "$file" "$script" "$scratch/folder" 1=x
  refuses quillibrant-shot "$file" "$want" "$file" "$scratch/folder" 1=x
  refuses quillibrant "$file" "$want" --replay "$file"
  refuses quillibrant "$file" "$want" --ghost "$file"
  [ "$kind" != zero ] && [ "$kind" != mem ] && refuses quillibrant "$file" "cannot write the recording" --record "$file"
  [ "$kind" != zero ] && [ "$kind" != mem ] && refuses quillibrant "$file" "cannot write the trace" --trace "$file"
  # The checker's sprite sheet is not the level file: it is left unchecked, said once.
  out=$(timeout 10 "$build/quillibrant-check" --sprites "$file" assets/level1.txt 2>&1); status=$?
  [ "$status" = 0 ] && [[ "$out" == *"cannot read the sprite sheet"* ]] ||
    fail "quillibrant-check --sprites $file: status $status: $out"
  # The game given such a level file plays the loader's empty rooms, as for a missing one:
  # it says so and goes on (here, to find no display).
  out=$(timeout 10 env -u DISPLAY "$build/quillibrant" --levels "$file" 2>&1); status=$?
  [ "$status" = 1 ] && [[ "$out" == *"$file: cannot read the level file ($want); its rooms are empty"* ]] ||
    fail "quillibrant --levels $file: status $status: $out"
done

# A ghost that is neither a file nor a run link is named as what it is not.
refuses quillibrant "$scratch/missing.rec" "cannot read the script (No such file or directory)" --ghost "$scratch/missing.rec"
refuses quillibrant "--ghost myrun: no such file, nor a run link" "" --ghost myrun

big="it holds more than 1 MiB"
refuses quillibrant-sim "$scratch/big-levels" "$big" --levels "$scratch/big-levels" "$script"
refuses quillibrant-check "$scratch/big-levels" "$big" "$scratch/big-levels"
refuses quillibrant-solve "$scratch/big-levels" "$big" "$scratch/big-levels" 1
refuses quillibrant-sim "$scratch/big-script" "it holds more than 16 MiB" "$scratch/big-script"
refuses quillibrant "$scratch/big-script" "it holds more than 16 MiB" --replay "$scratch/big-script"

[ "$failures" = 0 ] && echo "every reader refuses what is not a file it may read, at once"
exit $((failures > 0))
