#!/usr/bin/env bash
# bench/solver.sh — the level solver's figures: on each shipped room and on each room of
# its tests' table (tests/support/SolverRooms.h), beside the solver before its rework
# (e6b6223, built from git into BUILD_DIR/solver-e6b6223 the first time): the first
# verdict's time (the reach analysis's first steps and the search to the first way
# through, as --stats gives it; for a proof, the time to it), the final verdict and its
# time, the states kept, and the process's peak memory (/usr/bin/time), the median of
# 3 runs each. The old solver has no first verdict: its one answer is given with the time
# it took. Also "figure|NAME|MEASURED|GOAL" lines, for bench/run.sh's closing table.
# Figures only: nothing here passes or fails on a number.
#   bench/solver.sh [BUILD_DIR] [RUNS]     (default: build-bench, built first; 3 runs)
set -euo pipefail
case ${1:-} in
  -*) echo "usage: bench/solver.sh [BUILD_DIR] [RUNS]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-3}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${QUILL_BUILD_JOBS:-$(nproc)}" --target quillibrant-solve quill_bench_rooms >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

old_solver=$build/solver-e6b6223/build/quillibrant-solve
if [ ! -x "$old_solver" ] && git cat-file -e 'e6b6223^{commit}' 2>/dev/null; then
    mkdir -p "$build/solver-e6b6223/src"
    git archive e6b6223 | tar -x -C "$build/solver-e6b6223/src"
    { cmake -S "$build/solver-e6b6223/src" -B "$build/solver-e6b6223/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
      cmake --build "$build/solver-e6b6223/build" -j"${QUILL_BUILD_JOBS:-$(nproc)}" --target quillibrant-solve; } >/dev/null 2>&1 ||
        echo "  (the solver of e6b6223 did not build: no comparison)"
fi

rooms=$tmp/rooms
mkdir -p "$rooms"
cp assets/level1.txt "$rooms/shipped.txt"
{ for level in 1 2 3 4 5; do echo "shipped-level-$level $level shipped"; done
  "$build/bench/quill_bench_rooms" "$rooms"; } >"$tmp/room-list"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The answer of one run, in few words.
words() { sed 's/^Can be finished in \([0-9]*\) frames.*/\1 frames/; s/^Cannot be finished: .*/cannot (proven)/;
               s/^No route found.*/no route/; s/^finished in \([0-9]*\) frames.*/\1 frames/;
               s/^cannot be finished: the search bound.*/no route (bound)/;
               s/^cannot be finished: every reachable.*/cannot (searched out)/'; }

echo "quillibrant-solve FILE N --stats, median of $runs runs; old: e6b6223's quillibrant-solve FILE N;" \
     "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-26s %-9s %-9s %-17s %-8s %-8s | %-22s %s\n' room first states final time memory "e6b6223: answer" "time, memory"
while read -r name level kind; do
    file=$rooms/$name.txt
    [ "$kind" = shipped ] && file=$rooms/shipped.txt
    firsts=() times=() memories=()
    for _ in $(seq "$runs"); do
        out=$( { /usr/bin/time -f "memory %M" "$build/quillibrant-solve" "$file" "$level" --stats; } 2>&1 ) || true
        stats=$(printf '%s\n' "$out" | sed -n 's/^# search: //p')
        final=$(printf '%s\n' "$out" | sed -n "s/^# level $level: //p" | words)
        states=$(printf '%s\n' "$stats" | sed 's/ states.*//')
        total=$(printf '%s\n' "$stats" | sed 's/.*, \([0-9.]*\) s; first way.*/\1/')
        first=$(printf '%s\n' "$stats" | sed -n 's/.*first way through [0-9]* frames at [0-9]* states in \([0-9.]*\) s.*/\1/p')
        case $final in *frames) ;; *) first=$total ;; esac
        firsts+=("$first") times+=("$total")
        memories+=("$(printf '%s\n' "$out" | sed -n 's/^memory //p')")
    done
    first=$(printf '%s\n' "${firsts[@]}" | median)
    seconds=$(printf '%s\n' "${times[@]}" | median)
    memory=$(( $(printf '%s\n' "${memories[@]}" | median) / 1024 ))
    old="-" old_figures=""
    if [ -x "$old_solver" ]; then
        old_times=() old_memories=()
        for _ in $(seq "$runs"); do
            out=$( { /usr/bin/time -f "memory %M" "$old_solver" "$file" "$level"; } 2>&1 ) || true
            old=$(printf '%s\n' "$out" | sed -n "s/^# level $level: //p" | words)
            old_times+=("$(printf '%s\n' "$out" | sed -n "s/^# level $level: .* in \([0-9.]*\) s)$/\1/p")")
            old_memories+=("$(printf '%s\n' "$out" | sed -n 's/^memory //p')")
        done
        old_figures="$(printf '%s\n' "${old_times[@]}" | median) s, $(( $(printf '%s\n' "${old_memories[@]}" | median) / 1024 )) MiB"
    fi
    printf '  %-26s %-9s %-9s %-17s %-8s %-8s | %-22s %s\n' "$name" "$first s" "$states" "$final" "$seconds s" \
        "$memory MiB" "$old" "$old_figures"
    case $kind in
    shipped) printf 'figure|solver, level %s: first verdict, par, time, memory|%s s, %s, %s s, %s MiB|<= 0.05 s, par, <= 2 s, <= 100 MiB\n' \
                 "$level" "$first" "$final" "$seconds" "$memory" ;;
    deadend) printf 'figure|solver, %s: proven in|%s s (%s)|<= 0.2 s\n' "$name" "$first" "$final" ;;
    esac
done <"$tmp/room-list"
