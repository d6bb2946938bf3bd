#!/usr/bin/env bash
# Serves the page built by tools/web/build.sh on 127.0.0.1 and prints its address.
# Ctrl-C stops it. The examples/ folder is served beside it, for replays:
#   http://127.0.0.1:PORT/?replay=examples/whole-game.txt
#   tools/web/serve.sh [BUILD_DIR] [PORT]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-web}
port=${2:-8123}
[ -f "$build/page/index.html" ] || { echo "serve.sh: no page in $build/page; run tools/web/build.sh first" >&2; exit 2; }
exec node "$root/tools/web/serve.js" "$build/page" "$root/examples" "$port"
