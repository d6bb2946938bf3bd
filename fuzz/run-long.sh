#!/usr/bin/env bash
# run-long.sh [SECONDS] [TARGET...] — the long fuzz run: builds the sanitized tree (clang,
# ASan + UBSan, libFuzzer) into build-fuzz/ and fuzzes each target for SECONDS (default
# 600) on all cores it is given, starting from the committed seed corpus. New inputs are
# kept in build-fuzz/corpus/TARGET (copy the interesting ones into fuzz/corpus/TARGET to
# keep them); crashes land in build-fuzz/findings/TARGET as crash-* files, which replay
# with: build-fuzz/fuzz/fuzz_TARGET FILE.
# Targets: level_loader, script, level_link, run_link, run_check, level_play (default: all
# six, one after the other).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(level_loader script level_link run_link run_check level_play)
out=${QUILL_FUZZ_BUILD:-$repo/build-fuzz}

# QUILL_FUZZ_SKIP_BUILD=1: the tree is built already (e.g. runs of two targets side by side).
if [ "${QUILL_FUZZ_SKIP_BUILD:-0}" != 1 ]; then
    "$repo/tests/reliability/sanitized-build.sh" "$repo" "$out" >/dev/null
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
    mkdir -p "$out/corpus/$t" "$out/findings/$t"
    rm -rf "$out/seeds/$t"
    mkdir -p "$out/seeds"
    cp -R "$repo/fuzz/corpus/$t" "$out/seeds/$t"   # the committed corpus stays as it is
    echo "== fuzz_$t for $seconds s" >&2
    (cd "$out/findings/$t" && "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=8192 \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$out/corpus/$t" "$out/seeds/$t" 2>"$out/findings/$t/log.txt") || status=1
    grep -aE 'INITED|DONE|stat::|ERROR|SUMMARY' "$out/findings/$t/log.txt" | tail -9 >&2
done
exit $status
