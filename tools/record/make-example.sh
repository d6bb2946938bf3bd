#!/usr/bin/env bash
# make-example.sh — remakes examples/whole-game.rec, the recording of the whole game.
#
# Plays examples/whole-game.txt in the real game (its window under Xvfb, OpenAL's null
# output) with `--replay examples/whole-game.txt --record ...`, so the recording is what
# the real game's rules saw; then checks it: the simulator's replay of the new recording
# must match its own run of the script, frame for frame. Run it from anywhere after the
# levels (assets/level1.txt) or the script change:
#
#     tools/record/make-example.sh [BUILD]      # BUILD: the build folder, default build/
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target quillibrant quillibrant-sim >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    "$build/quillibrant" --replay examples/whole-game.txt --record "$tmp/whole-game.rec"
# The game writes the recording out twice a second, which splits runs of frames at
# moments that differ from run to run: join them, so that the file changes only when the
# game played does.
awk '$1 == "frames" && NF == 2 { n += $2; next }
     { if (n) print "frames " n; n = 0; print }
     END { if (n) print "frames " n }' "$tmp/whole-game.rec" >"$tmp/joined.rec"
"$build/quillibrant-sim" --screens --trace examples/whole-game.txt >"$tmp/script.trace"
"$build/quillibrant-sim" --expect "$tmp/script.trace" "$tmp/joined.rec"
cp "$tmp/joined.rec" examples/whole-game.rec
echo "examples/whole-game.rec: $(grep -c . examples/whole-game.rec) lines, $(awk '$1 == "frames" { n += $2 } END { print n }' examples/whole-game.rec) frames"
