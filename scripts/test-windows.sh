#!/usr/bin/env bash
# Builds the module, its tools and its tests for 32-bit Windows with mingw-w64 and Qt for Windows
# (scripts/build-qt-windows.sh), runs the tests under wine in the build tree build-windows (its
# wine prefix is created there on the first run), and makes and checks the ZIP of the Windows
# tree (scripts/package-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}
qt_prefix=${PHOTOPLUGIN_QT_WINDOWS_PREFIX:-/opt/photoplugin/qt-5.15.8-i686-w64-mingw32}

for tool in i686-w64-mingw32-g++-posix wine wineboot wineserver flock capsh; do
    if ! command -v "$tool" >/dev/null && ! PATH=/usr/sbin:/sbin command -v "$tool" >/dev/null; then
        echo "missing $tool: run scripts/install-deps.sh (as root) first" >&2
        exit 1
    fi
done
if [ ! -f "$qt_prefix/photoplugin-qt.stamp" ]; then
    echo "no Qt for Windows in $qt_prefix: run scripts/install-deps.sh (as root) or" \
        "scripts/build-qt-windows.sh first" >&2
    exit 1
fi

echo "== Windows build (mingw-w64, i686, Qt in $qt_prefix) and tests under wine"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i686-w64-mingw32.cmake" \
    -DPHOTOPLUGIN_QT_WINDOWS_PREFIX="$qt_prefix"
cmake --build build-windows -j "$jobs"
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300
bash scripts/package-windows.sh build-windows
echo "The Windows tree: build-windows/bin"
