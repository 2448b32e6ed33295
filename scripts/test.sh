#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native build with its
# Debian packages, the commands of the documentation pages, the packages built twice alike and
# installed in a clean Debian root, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the runner's concurrency test under ThreadSanitizer, every fuzz
# target for a bounded time, then the Windows build and its tests under wine. Each stage after the
# packages can be skipped for a quick local run: PHOTOPLUGIN_DOCS_TESTS=0,
# PHOTOPLUGIN_REPRODUCIBLE_TESTS=0, PHOTOPLUGIN_INSTALL_TESTS=0, PHOTOPLUGIN_SANITIZER_TESTS=0,
# PHOTOPLUGIN_TSAN_TESTS=0, PHOTOPLUGIN_FUZZ_TESTS=0, PHOTOPLUGIN_WINDOWS_TESTS=0 (a switch is 0
# or 1; anything else is an error). The run stops at the first stage that fails and ends with a
# summary: each stage, passed, failed, skipped (with its switch) or not run, and its time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}

# The stages in their order, each with the switch that skips it (none: always run).
stages=(dependencies - native - packages - docs PHOTOPLUGIN_DOCS_TESTS
    reproducible PHOTOPLUGIN_REPRODUCIBLE_TESTS install PHOTOPLUGIN_INSTALL_TESTS
    sanitizers PHOTOPLUGIN_SANITIZER_TESTS tsan PHOTOPLUGIN_TSAN_TESTS
    fuzz PHOTOPLUGIN_FUZZ_TESTS windows PHOTOPLUGIN_WINDOWS_TESTS)
for ((i = 1; i < ${#stages[@]}; i += 2)); do
    switch=${stages[i]}
    [ "$switch" = - ] && continue
    case ${!switch:-1} in
    0 | 1) ;;
    *)
        echo "test: $switch=${!switch} is neither 0 (skip the stage) nor 1 (run it)" >&2
        exit 2
        ;;
    esac
done

# A stage runs where errexit does not hold (its status is taken), so its steps are joined by &&.
native() {
    echo "== native build and tests" &&
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_COMPILE_WARNING_AS_ERROR=ON &&
        cmake --build build -j "$jobs" &&
        ctest --test-dir build --output-on-failure -j "$jobs"
}
stage_command() {
    case $1 in
    dependencies) bash scripts/install-deps.sh ;;
    native) native ;;
    packages) bash scripts/package-deb.sh ;;
    docs) bash scripts/test-docs.sh ;;
    reproducible) bash scripts/check-reproducible.sh ;;
    install) bash scripts/test-install.sh ;;
    sanitizers) bash scripts/test-sanitizers.sh ;;
    tsan) bash scripts/test-tsan.sh ;;
    fuzz) bash scripts/run-fuzzers.sh ;;
    windows) bash scripts/test-windows.sh ;;
    esac
}

declare -A outcome
for ((i = 0; i < ${#stages[@]}; i += 2)); do
    switch=${stages[i + 1]}
    if [ "$switch" != - ] && [ "${!switch:-1}" = 0 ]; then
        outcome[${stages[i]}]="skipped ($switch=0)"
    fi
done
summary() {
    echo "== summary"
    for ((i = 0; i < ${#stages[@]}; i += 2)); do
        printf '  %-13s %s\n' "${stages[i]}" "${outcome[${stages[i]}]:-not run}"
    done
}
trap summary EXIT

for ((i = 0; i < ${#stages[@]}; i += 2)); do
    stage=${stages[i]}
    [ -z "${outcome[$stage]:-}" ] || continue
    start=$SECONDS
    status=0
    stage_command "$stage" || status=$?
    if [ "$status" = 0 ]; then
        outcome[$stage]="passed $((SECONDS - start)) s"
    else
        outcome[$stage]="failed $((SECONDS - start)) s (status $status)"
        exit 1
    fi
done
