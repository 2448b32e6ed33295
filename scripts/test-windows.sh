#!/usr/bin/env bash
# Builds the module, its tools and its tests for 32-bit Windows with mingw-w64 and Qt for Windows
# (scripts/build-qt-windows.sh), runs the tests under wine in the build tree build-windows (its
# wine prefix is created there on the first run), makes the ZIP of the Windows tree, signed with a
# throwaway certificate (scripts/package-windows.sh), and checks it unpacked beside a fresh wine
# prefix (tests/package/windows_zip_test.sh). Then it builds the tree once more in
# build-windows-again, signing with the same certificate given the other way, and checks that
# the DLL, the programs and the ZIP are the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}
qt_prefix=${PHOTOPLUGIN_QT_WINDOWS_PREFIX:-/opt/photoplugin/qt-5.15.8-i686-w64-mingw32}

for tool in i686-w64-mingw32-g++-posix wine wineboot wineserver flock capsh osslsigncode openssl \
    python3; do
    if ! command -v "$tool" >/dev/null && ! PATH=/usr/sbin:/sbin command -v "$tool" >/dev/null; then
        echo "missing $tool: run scripts/install-deps.sh (as root) first" >&2
        exit 1
    fi
done
if [ ! -f "$qt_prefix/photoplugin-qt.stamp" ] || [ ! -f "$qt_prefix/licenses/copyright" ]; then
    echo "no Qt for Windows with its licence files in $qt_prefix: run scripts/install-deps.sh" \
        "(as root) or scripts/build-qt-windows.sh first" >&2
    exit 1
fi
configure() {
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i686-w64-mingw32.cmake" \
        -DPHOTOPLUGIN_QT_WINDOWS_PREFIX="$qt_prefix" "${@:2}"
}
zip_of() {
    echo "$1/package/photoplugin-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' \
        "$1/CMakeCache.txt")-win32.zip"
}

# A throwaway certificate for code signing, made anew on each run; a real one is named the same
# way (docs/windows-build.md).
signing=$PWD/build-windows/test-signing
mkdir -p "$signing"
openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj "/CN=photoplugin test signing" \
    -addext keyUsage=critical,digitalSignature -addext extendedKeyUsage=codeSigning \
    -keyout "$signing/key.pem" -out "$signing/certificate.pem" 2>/dev/null

echo "== Windows build (mingw-w64, i686, Qt in $qt_prefix) and tests under wine"
configure build-windows -DPHOTOPLUGIN_SIGN_CERTIFICATE="$signing/certificate.pem" \
    -DPHOTOPLUGIN_SIGN_KEY="$signing/key.pem"
cmake --build build-windows -j "$jobs"
# Under wine a test program now and then crashes as it ends, after its case passed (each case is a
# program run of its own, some 860 of them): a failed case gets one more run, and both runs show.
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2
bash scripts/package-windows.sh build-windows

echo "== the Windows ZIP unpacked"
started=$SECONDS
bash tests/package/windows_zip_test.sh "$(zip_of build-windows)" "$signing/certificate.pem"
echo "(checked in $((SECONDS - started)) s)"

echo "== the Windows tree built again in build-windows-again: the same bytes"
started=$SECONDS
log=build-windows/again.log
: >"$log"
# Each step says what it does and how long it took; its output goes to the log, shown when it
# fails.
again_step() {
    local what=$1 step_started=$SECONDS
    shift
    echo "  $what"
    "$@" >>"$log" 2>&1 || {
        cat "$log" >&2
        exit 1
    }
    echo "  ($what: $((SECONDS - step_started)) s)"
}
again_step "configuring build-windows-again" configure build-windows-again
again_step "building the Windows tree there" \
    cmake --build build-windows-again -j "$jobs" --target photoplugin_windows_tree
again_step "making and signing its ZIP" env PHOTOPLUGIN_SIGN_CERTIFICATE="$signing/certificate.pem" \
    PHOTOPLUGIN_SIGN_KEY="$signing/key.pem" bash scripts/package-windows.sh build-windows-again
echo "  comparing the two trees"
zip=$(zip_of build-windows)
differ=()
for file in "${zip#build-windows/}" bin/photoplugin.dll bin/photoplugin-run.exe \
    bin/photoplugin-tool.exe bin/vrnlaunch.exe archive/photoplugin.dll.a; do
    cmp -s "build-windows/$file" "build-windows-again/$file" || differ+=("$file")
done
if [ ${#differ[@]} -gt 0 ]; then
    echo "two builds of the same tree differ: ${differ[*]}" >&2
    python3 - "$zip" "$(zip_of build-windows-again)" <<'PY' >&2
import sys, zipfile
first, second = (zipfile.ZipFile(name) for name in sys.argv[1:])
for entry in sorted(set(first.namelist()) | set(second.namelist())):
    if entry not in first.namelist() or entry not in second.namelist() or \
            first.read(entry) != second.read(entry):
        print("  in the ZIP:", entry)
PY
    exit 1
fi
echo "the DLL, the programs, the import library and the ZIP are the same from both folders" \
    "(checked in $((SECONDS - started)) s)"
echo "The Windows tree: build-windows/bin; its ZIP: $zip"
