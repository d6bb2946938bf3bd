#!/usr/bin/env bash
# Builds the game for the browser from the same CMake project and the same core sources
# as the desktop game, with Debian's Emscripten, into BUILD_DIR (default build-web/):
#   BUILD_DIR/page/              the page: index.html, quillibrant.{js,wasm,data},
#                                the sounds' copies, icons, manifest and service worker;
#                                the level tools' Web Worker and the level editor
#   BUILD_DIR/quillibrant-sim.js the simulator as WebAssembly, for Node
# Installs what it needs first (Debian packages with apt-get, through sudo when not root:
# Emscripten, Node.js, ffmpeg for the sounds' copies, imagemagick for the icons, Chromium
# for the tests; then from tools/web's lockfile with npm ci: esbuild and terser, which
# bundle and minify the pages' scripts, ESLint, and the tests' puppeteer-core).
#   tools/web/build.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-web}
source "$root/tools/ensure-packages.sh"
ensure_packages cmake make emscripten nodejs chromium ffmpeg imagemagick
# Some nodejs packages bring their own npm (and conflict with Debian's).
command -v npm >/dev/null || ensure_packages npm
# Debian's emcc runs its JavaScript optimizer with the system node, which finds Debian's
# acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
source "$root/tools/web/node-modules.sh"
web_node_modules
# CI (CI=true) makes every compiler warning an error.
werror=()
[ "${CI:-}" = true ] && werror=(-DQUILL_WERROR=ON)
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DQUILL_BUILD_GAME=OFF -DQUILL_BUILD_TESTS=OFF "${werror[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillibrant-page quillibrant-sim
echo "The page is in $build/page (tools/web/serve.sh $build serves it)."
