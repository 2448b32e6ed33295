#!/usr/bin/env bash
# Builds the Qt-free code for 32-bit Windows with mingw-w64 and runs its tests under wine, in the
# build tree build-windows (its wine prefix is created there on the first run).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}

for tool in i686-w64-mingw32-g++-posix wine wineboot wineserver flock; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool: run scripts/install-deps.sh (as root) first" >&2
        exit 1
    fi
done

echo "== Windows build (mingw-w64, i686) and tests under wine"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i686-w64-mingw32.cmake"
cmake --build build-windows -j "$jobs"
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300
