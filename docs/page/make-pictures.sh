#!/usr/bin/env bash
# Remakes the pictures of the page in this folder: the game in play in headless Chromium
# at each screen size the page's test checks, phones and the tablet with their touch
# controls (at 2 device pixels a CSS pixel), desktops with a mouse (at 1). Builds the page
# and the native simulator first.
#   docs/page/make-pictures.sh [BUILD_DIR]     (default: build, with the page in BUILD_DIR/web)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quillibrant-sim -j"$(nproc)" >/dev/null
"$root/tools/web/build.sh" "$build/web" >/dev/null
cd "$root"
QUILL_PAGE="$build/web/page" QUILL_SIM="$build/quillibrant-sim" QUILL_PAGE_PICTURES="$root/docs/page" \
  node --test-name-pattern='fits every screen' tools/web/page-device-test.js >/dev/null
ls "$root"/docs/page/page-*.png
