#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release) and runs them all, printing their figures after
# a line on the machine: command line, NTP query, hand-off, module load, the locator over large
# hives, product configuration, and protected values twice, with OpenSSL as it is and with
# OpenSSL's AES-NI code switched off.
# Arguments go to the Google Benchmark programs (default: five repetitions, medians only).
set -euo pipefail
if [ $# = 0 ]; then
    set -- --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi
cd "$(dirname "$0")/.."
PHOTOPLUGIN_WINDOWS_TESTS=0 bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPHOTOPLUGIN_BENCH=ON \
    -DPHOTOPLUGIN_TESTS=OFF >/dev/null
cmake --build build-bench -j "${PHOTOPLUGIN_JOBS:-6}"
bin=build-bench/bin

echo "== machine: $(nproc) processors, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo |
    head -1), $(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) of memory," \
    "Linux $(uname -r)"
echo
echo "== command-line parsing and payload building"
"$bin/commandline_bench" "$@"
echo
echo "== NTP query"
"$bin/ntpquery_bench"
echo
echo "== hand-off"
"$bin/handoff_bench"
echo
echo "== module load"
"$bin/moduleload_bench"
echo
echo "== installation locator over large user hives"
"$bin/hivelocate_bench"
if [ -x "$bin/productconfig_bench" ]; then
    echo
    echo "== product configuration"
    "$bin/productconfig_bench"
fi
echo
echo "== protected values, OpenSSL with AES-NI"
"$bin/protectedvalue_bench" "$@"
echo
echo "== protected values, OpenSSL without AES-NI"
OPENSSL_ia32cap="~0x200000200000000" "$bin/protectedvalue_bench" "$@"
