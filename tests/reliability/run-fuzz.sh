#!/usr/bin/env bash
# run-fuzz.sh TARGET CORPUS SCRATCH RUNS — a short, repeatable fuzz run: the committed
# seed corpus CORPUS is read (never written), new inputs go to SCRATCH (emptied first),
# the seed is fixed. Fails on any crash, sanitizer report, broken check or timeout.
set -euo pipefail
target=$1
corpus=$2
scratch=$3
runs=$4
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"   # crash-*, leak-* and timeout-* files land here
exec "$target" -runs="$runs" -seed=1 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$scratch" "$corpus"
