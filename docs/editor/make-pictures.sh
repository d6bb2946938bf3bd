#!/usr/bin/env bash
# Remakes the pictures of the level editor in this folder, from the editor's own test in
# headless Chromium: the editor at 1280 x 800 with the mouse, a phone (390 x 844, 3 device
# pixels a CSS pixel, touch, zoomed in by a pinch and painted by a finger), and a hand-made
# file's problems shown on their cells. Builds
# the page and the native level tools first.
#   docs/editor/make-pictures.sh [BUILD_DIR]     (default: build, with the page in BUILD_DIR/web)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quillibrant-check quillibrant-solve quillibrant-sim -j2 >/dev/null
"$root/tools/web/build.sh" "$build/web" >/dev/null
cd "$root"
QUILL_PAGE="$build/web/page" QUILL_CHECK="$build/quillibrant-check" QUILL_SOLVE="$build/quillibrant-solve" \
  QUILL_SIM="$build/quillibrant-sim" \
  QUILL_EDITOR_PICTURES="$root/docs/editor" \
  node --test-name-pattern='wall painted|a phone|files:' tools/web/editor-test.js >/dev/null
ls "$root"/docs/editor/editor-*.png
