#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a bounded time from its seed corpus
# in fuzz/corpus/NAME; any crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}
seconds=${PHOTOPLUGIN_FUZZ_SECONDS:-60}

echo "== fuzz targets (libFuzzer, ${seconds}s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPHOTOPLUGIN_FUZZ=ON -DPHOTOPLUGIN_TESTS=OFF
cmake --build build-fuzz -j "$jobs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
pids=()
for target in build-fuzz/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    mkdir -p "$work/$name"
    # Each target gets a scratch corpus seeded from the repository's; the repository is untouched.
    cp -r fuzz/corpus/"$name"/. "$work/$name/" 2>/dev/null || true
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/$name-" "$work/$name" >"$work/$name.log" 2>&1 &
    pids+=("$!:$name")
done
for entry in "${pids[@]}"; do
    pid=${entry%%:*}
    name=${entry#*:}
    if wait "$pid"; then
        echo "fuzz $name: ok ($(grep -o 'Done [0-9]* runs' "$work/$name.log" | tail -1))"
    else
        echo "fuzz $name: FAILED"
        tail -40 "$work/$name.log"
        status=1
    fi
done
exit $status
