#!/usr/bin/env bash
# bench/web.sh — the page's and the level editor's figures in headless Chromium: what a
# first visit fetches to play the whole game (raw and gzipped), navigation to the first
# title frame (first and return visits), steps per second over 20 s of play and the main
# thread's time per animation frame (p50 / p99) (tools/web/bench.js); the actions a maker
# needs to make the reference room (bench/editor-room.txt) with the tools for areas and
# with the brush alone, and how long after an edit each shipped room's verdict shows
# (tools/web/editor-bench.js); each also as a figure line for bench/run.sh's table.
# Builds the page first.
#   bench/web.sh [BUILD_DIR] [SECONDS]     (default: build-web, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-web}
tools/web/build.sh "$build" >/dev/null
echo "Quillibrant in a browser, $(date -u '+%Y-%m-%d %H:%M UTC'), $(chromium --version 2>/dev/null | head -n1)," \
     "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
node tools/web/bench.js "$build/page" "${2:-20}"
node tools/web/editor-bench.js "$build/page"
