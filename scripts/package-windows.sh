#!/usr/bin/env bash
# Makes the ZIP of the Windows tree from a Windows build (build-windows/ unless given): installs
# the build, stripped and, when a certificate is given, signed (cmake/PhotopluginWindowsSigning
# .cmake), into BUILD-DIR/package/photoplugin-VERSION-win32 and zips that folder into
# BUILD-DIR/package/photoplugin-VERSION-win32.zip. Two builds of one commit give the same ZIP:
# the signing time and every entry's time are the commit's (SOURCE_DATE_EPOCH, unless set), the
# entries are in a fixed order with fixed permissions. Prints the ZIP's path last.
#   bash scripts/package-windows.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=photoplugin-$version-win32

echo "== Windows ZIP $build/package/$name.zip"
rm -rf "$build/package"
mkdir -p "$build/package"
cmake --install "$build" --prefix "$build/package/$name" --strip >"$build/package/install.log" || {
    cat "$build/package/install.log" >&2
    exit 1
}
grep -E '^-- (Signed|Not signed)' "$build/package/install.log" | sed "s|$PWD/||" || true
python3 scripts/zip-tree.py "$build/package/$name" "$build/package/$name.zip"
echo "$build/package/$name.zip"
