#!/usr/bin/env bash
# Regenerates every file in assets/ from the generator's source in tools/assets/:
# builds quillibrant-assets (in build-assets/, or the folder given as $1) and runs it
# into assets/. Two runs give byte-for-byte the same files.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build-assets}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quillibrant-assets -j"$(nproc)" >/dev/null
mkdir -p assets
"$build/quillibrant-assets" assets
echo "assets/ regenerated:"
ls -l assets
