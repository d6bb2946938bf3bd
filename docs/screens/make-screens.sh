#!/usr/bin/env bash
# Makes the README's pictures of the screens and of each level in play, from the game's own
# frames (quillibrant-shot), and the level previews (quillibrant-preview). Run from the
# repository root after a build: docs/screens/make-screens.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
export ALSOFT_DRIVERS=null
xvfb-run -a "$build/quillibrant-shot" --screens docs/screens/screens.txt docs/screens \
    1=title 481=intro 680=play 684=paused
xvfb-run -a "$build/quillibrant-shot" --screens examples/whole-game.txt docs/screens \
    555=level1 1355=level2 2180=level3 3049=level4 3915=level5 4093=fade 4131=ending
xvfb-run -a "$build/quillibrant-preview" assets/level1.txt docs/levels
