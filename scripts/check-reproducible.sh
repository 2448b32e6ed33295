#!/usr/bin/env bash
# Checks that the Debian packages are reproducible: the packages of scripts/package-deb.sh in
# build-deb/ (built first when missing) against a second build of the same sources, copied into
# another folder and built there now, with the same SOURCE_DATE_EPOCH (the commit's time). Every
# .deb must be byte-identical; when one is not, diffoscope names what differs.
set -euo pipefail
cd "$(dirname "$0")/.."
first=${PHOTOPLUGIN_PACKAGE_BUILD_DIR:-build-deb}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

echo "== reproducible packages"
if ! compgen -G "$first/package/*.deb" >/dev/null; then
    bash scripts/package-deb.sh >/dev/null
fi
# The files of the commit as they are in this checkout (git's view: no build folders).
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
(cd "$copy" && PHOTOPLUGIN_PACKAGE_CHECKS=0 bash scripts/package-deb.sh >/dev/null)

status=0
for deb in "$first"/package/*.deb; do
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
echo "the packages of two builds in two folders are byte-identical ($(ls "$first"/package/*.deb |
    wc -l) packages, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
