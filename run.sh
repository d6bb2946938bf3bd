#!/usr/bin/env bash
# Builds Quillibrant and runs it from the repository root (where assets/ is); what follows
# ./run.sh goes to the game (./run.sh --scale 2 --timer).
# Installs the Debian packages it needs first (apt-get; sudo when not root). It shares the
# build folder with ./test.sh: it configures it only when it has never been configured, and
# builds the game alone, so that neither script undoes or rebuilds the other's work.
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages cmake g++ make libsfml-dev
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillibrant
exec ./build/quillibrant "$@"
