#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release) and runs each twice: with OpenSSL as it is,
# and with OpenSSL's AES-NI switched off. Arguments go to every benchmark program (default: five
# repetitions, medians only).
set -euo pipefail
if [ $# = 0 ]; then
    set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPHOTOPLUGIN_BENCH=ON \
    -DPHOTOPLUGIN_TESTS=OFF >/dev/null
cmake --build build-bench -j "${PHOTOPLUGIN_JOBS:-6}"
for program in build-bench/bin/*_bench; do
    echo "== $program, OpenSSL with AES-NI"
    "$program" "$@"
    echo "== $program, OpenSSL without AES-NI"
    OPENSSL_ia32cap="~0x200000200000000" "$program" "$@"
done
