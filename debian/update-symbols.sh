#!/usr/bin/env bash
# Writes debian/libphotoplugin1.symbols again from the module's real exports: builds the module
# in a build folder (build-symbols/, or the one given), lists its dynamic symbols with
# dpkg-gensymbols and writes the C++ ones in their demangled (c++) form, which stays the same
# when only a mangled spelling would change. Run it after a change of the exports, and commit
# the file: the package build fails while the file and the exports differ. A symbol already
# listed keeps the version it was listed with; a new one gets the changelog's version.
#   bash debian/update-symbols.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-symbols}
version=$(dpkg-parsechangelog -SVersion)
if [ ! -e "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DPHOTOPLUGIN_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target photoplugin >/dev/null
library=$(find "$build" -name 'libphotoplugin.so.*.*' -type f | head -n 1)
[ -n "$library" ] || {
    echo "update-symbols: $build holds no libphotoplugin.so" >&2
    exit 1
}
listed=$(mktemp)
trap 'rm -f "$listed" "$listed".*' EXIT
dpkg-gensymbols -q -plibphotoplugin1 -v"$version" -e"$library" -I/dev/null -O"$listed"
symbols=debian/libphotoplugin1.symbols
declare -A since
if [ -e "$symbols" ]; then
    while IFS=$'\t' read -r entry entry_version; do
        since[$entry]=$entry_version
    done < <(sed -n 's/^ \(.*\) \([^ ]*\)$/\1\t\2/p' "$symbols")
fi
# " NAME@Base VERSION" of dpkg-gensymbols; a mangled name is written (c++)"DEMANGLED@Base".
sed -n 's/^ \([^ ]*\)@Base .*/\1/p' "$listed" >"$listed.names"
c++filt <"$listed.names" >"$listed.demangled"
{
    echo "libphotoplugin.so.1 libphotoplugin1 #MINVER#"
    echo "* Build-Depends-Package: libphotoplugin-dev"
    paste "$listed.names" "$listed.demangled" | while IFS=$'\t' read -r name demangled; do
        case $name in
        _Z*) entry="(c++)\"$demangled@Base\"" ;;
        *) entry="$name@Base" ;;
        esac
        printf ' %s %s\n' "$entry" "${since[$entry]:-$version}"
    done | LC_ALL=C sort -u
} >"$symbols.new"
mv "$symbols.new" "$symbols"
echo "$symbols: $(($(wc -l <"$symbols") - 2)) symbols"
