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
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
)
# The Windows build, its tests under wine, what scripts/build-qt-windows.sh needs to build Qt for
# Windows from Debian's source package, and the signing of the Windows tree with a test
# certificate.
windows_packages=(mingw-w64 g++-mingw-w64-i686-posix wine wine64 wine32:i386 libcap2-bin
    make perl xz-utils osslsigncode openssl)

missing() {
    local wanted=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            wanted+=("$package")
    done
    echo "${wanted[@]:-}"
}

need_windows=${PHOTOPLUGIN_WINDOWS_TESTS:-1}
if [ "$need_windows" = 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    updated=0
fi

wanted=$(missing "${native_packages[@]}")
if [ "$need_windows" = 1 ]; then
    wanted="$wanted $(missing "${windows_packages[@]}")"
fi
wanted=$(echo $wanted)
if [ -n "$wanted" ] || [ "${updated:-1}" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    if [[ " $wanted " == *" chrony "* ]] && [ ! -e /usr/sbin/policy-rc.d ]; then
        # The tests run chronyd themselves; the package's service would set the clock, so it
        # is not started while installing.
        printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
        chmod 755 /usr/sbin/policy-rc.d
        trap 'rm -f /usr/sbin/policy-rc.d' EXIT
    fi
    if [ -n "$wanted" ]; then
        echo "installing: $wanted"
        apt-get install -y -qq --no-install-recommends $wanted >/dev/null
    fi
fi

if [ "$need_windows" = 1 ]; then
    bash "$(dirname "$0")/build-qt-windows.sh"
fi
