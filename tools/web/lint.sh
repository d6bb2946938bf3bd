#!/usr/bin/env bash
# lint.sh — ESLint (locked in tools/web's lockfile) over the page's, the editor's and the
# worker's scripts (src/app/web) and the web build's tools and tests (tools/web), by
# tools/web/eslint.config.js. Installs Node.js and the lockfile's packages first when needed.
#   tools/web/lint.sh [ESLINT OPTIONS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/ensure-packages.sh"
ensure_packages nodejs
command -v npm >/dev/null || ensure_packages npm
source "$root/tools/web/node-modules.sh"
web_node_modules
cd "$root"
exec tools/web/node_modules/.bin/eslint --config tools/web/eslint.config.js --max-warnings 0 "$@" src/app/web tools/web
