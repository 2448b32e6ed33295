#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native build with its
# Debian packages, the commands of the documentation pages, the packages built twice alike and
# installed in a clean Debian root, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the runner's concurrency test under ThreadSanitizer, every fuzz
# target for a bounded time, then the Windows build and its tests under wine. Each stage after the
# packages can be skipped for a quick local run: PHOTOPLUGIN_DOCS_TESTS=0,
# PHOTOPLUGIN_REPRODUCIBLE_TESTS=0, PHOTOPLUGIN_INSTALL_TESTS=0, PHOTOPLUGIN_SANITIZER_TESTS=0,
# PHOTOPLUGIN_TSAN_TESTS=0, PHOTOPLUGIN_FUZZ_TESTS=0, PHOTOPLUGIN_WINDOWS_TESTS=0.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}

bash scripts/install-deps.sh

echo "== native build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
bash scripts/package-deb.sh

if [ "${PHOTOPLUGIN_DOCS_TESTS:-1}" = 1 ]; then
    bash scripts/test-docs.sh
fi
if [ "${PHOTOPLUGIN_REPRODUCIBLE_TESTS:-1}" = 1 ]; then
    bash scripts/check-reproducible.sh
fi
if [ "${PHOTOPLUGIN_INSTALL_TESTS:-1}" = 1 ]; then
    bash scripts/test-install.sh
fi

if [ "${PHOTOPLUGIN_SANITIZER_TESTS:-1}" = 1 ]; then
    bash scripts/test-sanitizers.sh
fi
if [ "${PHOTOPLUGIN_TSAN_TESTS:-1}" = 1 ]; then
    bash scripts/test-tsan.sh
fi
if [ "${PHOTOPLUGIN_FUZZ_TESTS:-1}" = 1 ]; then
    bash scripts/run-fuzzers.sh
fi
if [ "${PHOTOPLUGIN_WINDOWS_TESTS:-1}" = 1 ]; then
    bash scripts/test-windows.sh
fi
