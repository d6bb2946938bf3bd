# node-modules.sh — sourced by the web build's scripts (build.sh, lint.sh): installs what
# tools/web's lockfile names (esbuild and terser for the build, ESLint, puppeteer-core for
# the tests) with npm ci, when it is not there yet or the lockfile is newer. Needs Node.js
# and npm (build.sh installs them).
web_node_modules() {
  local web
  web=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  if [ ! -d "$web/node_modules/esbuild" ] || [ ! -d "$web/node_modules/eslint" ] ||
     [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
