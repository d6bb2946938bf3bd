#!/usr/bin/env bash
# Builds Quillibrant and runs it from the repository root (where assets/ is).
# Installs the Debian packages it needs first (apt-get; sudo when not root).
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages cmake g++ make libsfml-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target quillibrant
exec ./build/quillibrant "$@"
