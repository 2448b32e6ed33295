#!/usr/bin/env bash
# Builds the Debian package from the native build in build/ with CPack and checks it: the files it
# holds (and no private header), the dependencies it declares, and its tools run from the
# unpacked package, photoplugin-run handing a request to the stand-in launcher that comes with it.
#   bash scripts/package-deb.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

echo "== Debian package"
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package" >/dev/null
debs=("$build"/package/photoplugin_*.deb)
deb=${debs[0]}
echo "$deb"

fail() {
    echo "package-deb: $*" >&2
    exit 1
}

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||')
lib=$(grep -E '^usr/lib/(.*/)?libphotoplugin\.so\.[0-9]+$' <<<"$contents" | xargs -r dirname)
[ -n "$lib" ] || fail "no libphotoplugin.so.N in the package"
for wanted in "$lib/libphotoplugin.so" "$lib/photoplugin/" "$lib/photoplugin/version.so" \
    "$lib/cmake/photoplugin/photopluginConfig.cmake" \
    "$lib/cmake/photoplugin/photopluginConfigVersion.cmake" "$lib/pkgconfig/photoplugin.pc" \
    usr/bin/photoplugin-run usr/bin/photoplugin-tool usr/libexec/photoplugin/vrnlaunch \
    usr/include/photoplugin/photoplugin_export.h \
    usr/include/photoplugin/skin/kstyleoptionshadowborder.h \
    usr/share/man/man1/photoplugin-run.1.gz usr/share/man/man1/photoplugin-tool.1.gz \
    usr/share/doc/photoplugin/README.md; do
    grep -qxF "$wanted" <<<"$contents" || fail "$wanted is not in the package"
done
private=$(grep '^usr/include/' <<<"$contents" |
    grep -vxE 'usr/include/(photoplugin/((skin/)?|photoplugin_export\.h|skin/k[a-z]+\.h))?' || true)
[ -z "$private" ] || fail "headers that are not public: $private"

depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
for package in libqt5core5a libqt5gui5 libqt5widgets5 libqt5network5 libstdc++6; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
echo "Depends: $depends"

# A build with the development key says so in its description; one with another key does not.
development_key=$(sed -n 's/^ *"\([0-9a-f]\{64\}\)")$/\1/p' cmake/PhotopluginConfigKey.cmake)
build_key=$(sed -n 's/^PHOTOPLUGIN_CONFIG_KEY:STRING=//p' "$build/CMakeCache.txt" | tr A-F a-f)
description=$(dpkg-deb -f "$deb" Description)
if [ "$build_key" = "$development_key" ]; then
    grep -q "carries the development key" <<<"$description" ||
        fail "the description does not say that the package carries the development key"
elif grep -q "development key" <<<"$description"; then
    fail "the description names the development key, but the build has another"
fi

# The unpacked package stands in for an installed one: every lookup in it is relative.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/root"
"$root/root/usr/bin/photoplugin-run" --help >/dev/null
"$root/root/usr/bin/photoplugin-tool" --help >/dev/null
suite="$root/Demo Suite"
mkdir -p "$suite/office6" "$root/config/torvanel"
cp "$root/root/usr/libexec/photoplugin/vrnlaunch" "$suite/vrnlaunch.exe"
printf '[6.0]\nCommon\\InstallRoot="%s"\n' "$suite/office6" >"$root/config/torvanel/Office.conf"
env -u PHOTOPLUGIN_SYSTEM_DIR HOME="$root" XDG_CONFIG_HOME="$root/config" \
    XDG_CONFIG_DIRS="$root/system-config" PHOTOPLUGIN_LAUNCHER_RECORD="$root/record.json" \
    "$root/root/usr/bin/photoplugin-run" /photo2pdf 'C:\My Pictures\a.jpg' -src=menu ||
    fail "photoplugin-run from the package could not start the launcher"
for _ in $(seq 100); do
    [ -e "$root/record.json" ] && break
    sleep 0.1
done
[ -e "$root/record.json" ] || fail "the launcher left no record"
grep -qF "\"workingDirectory\": \"$(realpath "$root/root/$lib/photoplugin")\"" "$root/record.json" ||
    fail "the launcher ran elsewhere: $(cat "$root/record.json")"
echo "the unpacked package's photoplugin-run handed the request to its stand-in launcher"
