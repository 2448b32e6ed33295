#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a bounded time from its seed corpus
# in fuzz/corpus/NAME; any crash, leak, sanitizer report or over-long input fails the run. At
# most PHOTOPLUGIN_JOBS (default: the processors) targets run at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}
seconds=${PHOTOPLUGIN_FUZZ_SECONDS:-60}

echo "== fuzz targets (libFuzzer, ${seconds}s each, $jobs at a time)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPHOTOPLUGIN_FUZZ=ON -DPHOTOPLUGIN_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-fuzz -j "$jobs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A sanitizer report stops the target with a failure (the build does not recover from any).
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The readers of files take inputs large enough to show a cost that grows faster than the
# input; an input that takes longer than the timeout fails the run.
options_for() {
    case $1 in
    ini | reg | inifile | hivefile) echo "-max_len=1048576 -timeout=10" ;;
    *) echo "-timeout=10" ;;
    esac
}

# Large seeds for those targets, made here rather than kept: 100 000 sections for the INI
# readers (the input's first three lines choose the buffer, the section and the key), and a
# hive of 1 000 keys 200 levels deep for the .reg readers; each just under 1 MiB. Such a target
# first reads its large seed once, with the same timeout, then fuzzes from the usual seeds.
large_seed() {
    case $1 in
    ini | inifile)
        printf '\377Support\nJUXPDFStandalone\n'
        seq 0 99999 | sed 's/.*/[S&]/'
        printf '[Support]\nJUXPDFStandalone=true\n'
        ;;
    reg | hivefile)
        printf 'Windows Registry Editor Version 5.00\n\n'
        path=$(seq 0 199 | sed 's/^/\\k/' | tr -d '\n')
        seq 0 999 | sed "s/.*/[HKEY_LOCAL_MACHINE\\\\Software\\\\K&${path//\\/\\\\}]/"
        ;;
    esac
}

status=0
running=()
report() {
    local pid=${1%%:*} name=${1#*:}
    if wait "$pid"; then
        echo "fuzz $name: ok ($(grep -o 'Done [0-9]* runs' "$work/$name.log" | tail -1))"
    else
        echo "fuzz $name: FAILED"
        tail -40 "$work/$name.log"
        status=1
    fi
}
for target in build-fuzz/bin/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    mkdir -p "$work/$name"
    # Each target gets a scratch corpus seeded from the repository's; the repository is untouched.
    cp -r fuzz/corpus/"$name"/. "$work/$name/" 2>/dev/null || true
    mkdir -p "$work/$name-large"
    large_seed "$name" >"$work/$name-large/seed"
    # shellcheck disable=SC2046
    {
        if [ -s "$work/$name-large/seed" ]; then
            "$target" -runs=0 $(options_for "$name") -rss_limit_mb=2048 \
                -artifact_prefix="$work/$name-" "$work/$name-large" || exit 1
        fi
        "$target" -max_total_time="$seconds" $(options_for "$name") -rss_limit_mb=2048 \
            -artifact_prefix="$work/$name-" "$work/$name"
    } >"$work/$name.log" 2>&1 &
    running+=("$!:$name")
    if [ "${#running[@]}" -ge "$jobs" ]; then
        report "${running[0]}"
        running=("${running[@]:1}")
    fi
done
for entry in "${running[@]}"; do
    report "$entry"
done
exit $status
