#!/usr/bin/env bash
# bench/run.sh — builds the benchmarks and prints every performance figure of the game:
# the step cost, the simulator's replay speed, the level solver on each shipped room and
# on its tests' rooms (beside the solver before its rework), and, in a real window under a
# virtual X
# server of its own, the frame pacing, the start-up time and the peak memory, each
# beside its yardstick (the frame pacing also with another process keeping a core busy),
# the web page's and the level editor's figures (bench/web.sh) and the community server's
# (bench/server.sh). It closes with one table of every figure beside its goal. Figures
# only: nothing here passes or fails on a number.
#
#   bench/run.sh [BUILD_DIR]      (default: build-bench, next to build/)
#
# Installs the Debian packages it needs first (apt-get; sudo when not root), like
# test.sh. Takes about six minutes after the build (four of them the server's); keep the
# machine otherwise idle while it runs, since every figure here is a time.
set -euo pipefail
case ${1:-} in
  -*) echo "usage: bench/run.sh [BUILD_DIR]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
root=$(pwd)
source tools/ensure-packages.sh
ensure_packages $(sed 's/#.*//' tools/test-packages.txt)

build=${1:-build-bench}
case $build in /*) ;; *) build=$root/$build ;; esac
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillibrant quillibrant-sim quill_bench_step \
    quill_bench_sim quill_bench_window quill_bench_bare >/dev/null

# A virtual X server on a display number nobody else is using (it picks one itself).
# -noreset, as a desktop's X server: without it Xvfb resets itself each time its last
# client leaves, and the next program to connect (game or bare window alike) waits for
# the reset, a wait that belongs to neither.
tmp=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "bench/run.sh: Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
export ALSOFT_DRIVERS=null  # no sound card: OpenAL mixes into nothing

echo "Quillibrant performance, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores," \
     "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# Every bench prints its details, and "figure|NAME|MEASURED|GOAL" lines that are kept for
# the closing table.
figures="$tmp/figures"
: >"$figures"
keep_figures() {
    while IFS= read -r line; do
        case "$line" in
        figure\|*) printf '%s\n' "${line#figure|}" >>"$figures" ;;
        *) printf '%s\n' "$line" ;;
        esac
    done
}

echo "One frame's simulation, busy frame (Google Benchmark; per_frame = CPU time of one Game::step())"
"$build/bench/quill_bench_step" --benchmark_min_time=0.5 2>&1 \
    | grep -v -e '^Running' -e '^\*\*\*WARNING\*\*\* Library was built as DEBUG' -e '^Run on' -e '^CPU Caches' \
              -e '^  L[123]' -e '^Load Average' -e '^[0-9-]*T[0-9:]*[-+]' | tee "$tmp/step"
sed -n 's/^BM_BusyFrame .*per_frame=\([0-9.]*\)\([mun]*s\).*/one busy Game::step()|\1 \2|< 2 us/p' "$tmp/step" \
    >>"$figures"
echo

"$build/bench/quill_bench_sim" --sim "$build/quillibrant-sim" --screens examples/whole-game.txt | keep_figures
echo

"$build/bench/quill_bench_window" --seconds 10 --runs 5 --hold 3 --busy 1 --game "$build/quillibrant" \
    | keep_figures
echo

echo "Level solver (bench/solver.sh)"
bench/solver.sh "$build" | keep_figures
echo

echo "Web page and level editor (bench/web.sh)"
bench/web.sh "$build-web" | keep_figures || echo "  bench/web.sh failed"
echo
echo "Community server (bench/server.sh)"
bench/server.sh "$build" | keep_figures || echo "  bench/server.sh failed"
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "Every figure beside its goal"
awk -F'|' 'BEGIN { printf "  %-50s %-32s %s\n", "figure", "goal", "measured" }
           { printf "  %-50s %-32s %s\n", $1, $3, $2 }' "$figures"
