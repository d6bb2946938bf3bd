#!/usr/bin/env bash
# sanitized-build.sh SOURCE BUILD — configures and builds the sanitized build: the core,
# the headless platform, the tools that need no SFML, every headless test, the soak and
# the libFuzzer targets, all compiled by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report aborts: -fno-sanitize-recover=all) and with
# libFuzzer's coverage hooks. Called by the test "reliability.sanitized_build" and by
# fuzz/run-long.sh. WERROR ON makes every compiler warning an error (the test passes its
# own tree's QUILL_WERROR; the default is OFF).
#   sanitized-build.sh SOURCE BUILD [WERROR]
set -euo pipefail
src=$1
out=$2
werror=${3:-OFF}
cxx=${QUILL_SANITIZER_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null; then
    echo "sanitized build: $cxx not found (install the packages in tools/test-packages.txt)" >&2
    exit 1
fi
flags="-O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
flags="$flags -fsanitize=fuzzer-no-link"
cmake -S "$src" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
    -DQUILL_BUILD_GAME=OFF -DQUILL_SANITIZED_BUILD=ON -DQUILL_WERROR="$werror" \
    "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$out" -j"$(nproc)"
