#!/usr/bin/env bash
# Builds Quillibrant and runs it from the repository root (where assets/ is).
#   ./run.sh [OPTION]...            the game (its options: build/quillibrant --help)
#   ./run.sh --server [OPTION]...   the page, built for the browser, served with the
#                                   community server on http://127.0.0.1:8080/ (its store:
#                                   SQLite in quillibrant-data/; options: docs/server.md)
# Installs the Debian packages it needs first (apt-get; sudo when not root). It shares the
# build folder with ./test.sh: it configures it only when it has never been configured, and
# builds what it runs alone, so that neither script undoes or rebuilds the other's work.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages cmake g++ make libsfml-dev
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = --server ]; then
    shift
    ensure_packages libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev
    tools/web/build.sh build/web
    # The server's libraries may have come just now: the build folder looks for them again.
    cmake -S . -B build >/dev/null
    cmake --build build -j"$(nproc)" --target quillibrant-server
    exec ./build/quillibrant-server --data quillibrant-data --page build/web/page "$@"
fi
cmake --build build -j"$(nproc)" --target quillibrant
exec ./build/quillibrant "$@"
