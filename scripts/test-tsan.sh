#!/usr/bin/env bash
# Builds the runner's concurrency test, and only what it needs, with ThreadSanitizer and runs it:
# hand-offs from several threads at once on the one runner. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}

echo "== ThreadSanitizer build of the concurrency test"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPHOTOPLUGIN_TSAN=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-tsan -j "$jobs" --target runner_concurrency_test
ctest --test-dir build-tsan --output-on-failure -L '^runner_concurrency_test$'
