#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native build first, with
# its Debian package, then the Windows build of the Qt-free code under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}

bash scripts/install-deps.sh

echo "== native build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
bash scripts/package-deb.sh build

if [ "${PHOTOPLUGIN_WINDOWS_TESTS:-1}" = 1 ]; then
    bash scripts/test-windows.sh
fi
