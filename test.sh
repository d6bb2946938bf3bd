#!/usr/bin/env bash
# Builds everything and runs every test: unit and scenario tests, the tools' tests and
# the end-to-end tests in a real window under Xvfb.
# Installs the Debian packages it needs first (apt-get; sudo when not root). It shares the
# build folder with ./run.sh (which builds only the game in it).
set -euo pipefail
cd "$(dirname "$0")"
source tools/ensure-packages.sh
ensure_packages $(sed 's/#.*//' tools/test-packages.txt)
# CI (CI=true) makes every compiler warning an error, here and in the sanitized build the
# tests make; tools/web/build.sh does the same for the web build.
werror=()
[ "${CI:-}" = true ] && werror=(-DQUILL_WERROR=ON)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=ON "${werror[@]}" >/dev/null
cmake --build build -j"$(nproc)"
cd build
ALSOFT_DRIVERS=null ctest --output-on-failure -j"$(nproc)" "$@"
