#!/usr/bin/env bash
# Checks that the Debian packages are reproducible: the packages of scripts/package-deb.sh in
# build-deb/ (brought up to date first, without its checks) against a second build of the same
# sources, copied into another folder and built there afterwards, with the same
# SOURCE_DATE_EPOCH (the commit's time). Every .deb must be byte-identical; when one is not,
# diffoscope names what differs.
set -euo pipefail
cd "$(dirname "$0")/.."
first=${PHOTOPLUGIN_PACKAGE_BUILD_DIR:-build-deb}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

echo "== reproducible packages"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
# Builds the packages in the checkout $1, in its build folder $2; the output shows only when
# that fails.
build_packages() {
    if ! (cd "$1" && PHOTOPLUGIN_PACKAGE_BUILD_DIR=$2 PHOTOPLUGIN_PACKAGE_CHECKS=0 \
        bash scripts/package-deb.sh) >"$copy.log" 2>&1; then
        cat "$copy.log" >&2
        rm -f "$copy.log"
        exit 1
    fi
    rm -f "$copy.log"
}
build_packages . "$first"
# The files of the commit as they are in this checkout (git's view: no build folders).
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
build_packages "$copy" build-deb

status=0
debs=("$first"/package/*.deb)
for deb in "${debs[@]}"; do
    name=$(basename "$deb")
    other="$copy/build-deb/package/$name"
    if [ ! -e "$other" ]; then
        echo "check-reproducible: the second build made no $name" >&2
        status=1
    elif ! cmp -s "$deb" "$other"; then
        echo "check-reproducible: $name differs between $PWD/$first and a build in $copy:" >&2
        diffoscope --text - "$deb" "$other" >&2 || true
        status=1
    fi
done
[ "$status" = 0 ] || exit 1
echo "the packages of two builds in two folders are byte-identical (${#debs[@]} packages," \
    "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
