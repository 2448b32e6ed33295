#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (as root); installs nothing
# that is already there.
set -euo pipefail

native_packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev
    qtbase5-dev qtbase5-dev-tools
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libssl-dev
    python3
    dpkg-dev debhelper file pkg-config lintian
    mmdebstrap diffoscope-minimal faketime
    chrony tzdata
    shellcheck
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
)
# The Windows build, its tests under wine, what scripts/build-qt-windows.sh needs to build Qt for
# Windows from Debian's source package, and the signing of the Windows tree with a test
# certificate.
windows_packages=(mingw-w64 g++-mingw-w64-i686-posix wine wine64 wine32:i386 libcap2-bin
    make perl xz-utils osslsigncode openssl)

# wanted: the packages of the lists that are not installed yet.
wanted=()
add_missing() {
    local package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [[ "$status" == *"install ok installed"* ]] || wanted+=("$package")
    done
}
wants() {
    local package
    for package in "${wanted[@]}"; do
        [ "$package" = "$1" ] && return 0
    done
    return 1
}

need_windows=${PHOTOPLUGIN_WINDOWS_TESTS:-1}
need_update=0
if [ "$need_windows" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    need_update=1
fi

add_missing "${native_packages[@]}"
if [ "$need_windows" = 1 ]; then
    add_missing "${windows_packages[@]}"
fi
if [ ${#wanted[@]} -gt 0 ] || [ "$need_update" = 1 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    if wants chrony && [ ! -e /usr/sbin/policy-rc.d ]; then
        # The tests run chronyd themselves; the package's service would set the clock, so it
        # is not started while installing.
        printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
        chmod 755 /usr/sbin/policy-rc.d
        trap 'rm -f /usr/sbin/policy-rc.d' EXIT
    fi
    if [ ${#wanted[@]} -gt 0 ]; then
        echo "installing: ${wanted[*]}"
        apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
    fi
fi

if [ "$need_windows" = 1 ]; then
    bash "$(dirname "$0")/build-qt-windows.sh"
fi
