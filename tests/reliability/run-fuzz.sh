#!/usr/bin/env bash
# run-fuzz.sh TARGET CORPUS SCRATCH RUNS — a short, repeatable fuzz run: a copy of the
# committed seed corpus CORPUS is read (the corpus itself is never touched), new inputs
# go to SCRATCH/new, the seed is fixed. Fails on any crash, sanitizer report, broken
# check or timeout; the input that did it is left in SCRATCH as crash-*, leak-* or timeout-*.
set -euo pipefail
target=$1
corpus=$2
scratch=$3
runs=$4
rm -rf "$scratch"
mkdir -p "$scratch/new"
cp -R "$corpus" "$scratch/seeds"
cd "$scratch"
exec "$target" -runs="$runs" -seed=1 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$scratch/new" "$scratch/seeds"
