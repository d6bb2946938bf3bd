#!/usr/bin/env bash
# Builds Quillibrant and runs it from the repository root (where assets/ is).
#   ./run.sh [OPTION]...            the game (its options: build/quillibrant --help)
#   ./run.sh --server [OPTION]...   the page, built for the browser, served with the
#                                   community server on http://127.0.0.1:8080/ (its store:
#                                   SQLite in quillibrant-data/; options: docs/server.md)
# Installs the Debian packages it needs first (apt-get; sudo when not root).
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages cmake g++ make libsfml-dev
if [ "${1:-}" = --server ]; then
    shift
    ensure_packages libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev
    tools/web/build.sh build/web
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=OFF >/dev/null
    cmake --build build -j"$(nproc)" --target quillibrant-server
    exec ./build/quillibrant-server --data quillibrant-data --page build/web/page "$@"
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quillibrant
exec ./build/quillibrant "$@"
