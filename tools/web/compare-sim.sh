#!/usr/bin/env bash
# The simulator built with Emscripten and run under Node must write, for every script in
# examples/, the very trace the native simulator writes, byte for byte. Each script is run
# with the options its first line names ("quillibrant-sim OPTIONS examples/NAME.txt").
#   tools/web/compare-sim.sh NATIVE_SIM WASM_SIM_JS
set -euo pipefail
native=$1 wasm=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0 compared=0
for script in examples/*.txt; do
  # shellcheck disable=SC2207
  options=($(sed -n '1s/.*quillibrant-sim \(.*\) examples\/.*/\1/p' "$script"))
  name=$(basename "$script" .txt)
  "$native" "${options[@]}" --trace "$script" >"$out/$name.native"
  node "$wasm" "${options[@]}" --trace "$script" >"$out/$name.wasm"
  lines=$(wc -l <"$out/$name.native")
  if [ "$lines" -eq 0 ]; then
    echo "FAIL $script: the native simulator wrote no trace"; failed=1
  elif cmp -s "$out/$name.native" "$out/$name.wasm"; then
    echo "same  $script (${options[*]:-no options}): $lines lines"
  else
    echo "FAIL $script (${options[*]:-no options}): the traces differ"
    diff <(head -c 100000000 "$out/$name.native") "$out/$name.wasm" | head -6
    failed=1
  fi
  compared=$((compared + 1))
done
[ "$compared" -gt 0 ] || { echo "FAIL: no scripts in examples/"; exit 1; }
exit $failed
