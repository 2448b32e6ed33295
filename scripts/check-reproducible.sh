#!/usr/bin/env bash
# Checks that the Debian packages are reproducible whatever the builder's machine: the packages
# of scripts/package-deb.sh in build-deb/package/ (built first when they are missing or were
# built from other sources) against a second build of the same sources in another folder, with
# the variations Debian's reproducibility checks make: another build path, umask 002, another
# time zone and locale, a clock a year ahead (the packages' dates are the changelog's). Every
# .deb, the -dbgsym packages included, must be byte-identical; when one is not, diffoscope
# names what differs.
set -euo pipefail
cd "$(dirname "$0")/.."
first=${PHOTOPLUGIN_PACKAGE_BUILD_DIR:-build-deb}

echo "== reproducible packages"
for tool in faketime diffoscope; do
    command -v "$tool" >/dev/null || {
        echo "check-reproducible: missing $tool: run scripts/install-deps.sh (as root) first" >&2
        exit 1
    }
done
built_from=$(cat "$first/package/sources.sha256" 2>/dev/null || true)
if [ "$built_from" != "$(bash scripts/package-deb.sh --sources-hash)" ]; then
    echo "building the packages of these sources first"
    PHOTOPLUGIN_PACKAGE_CHECKS=0 bash scripts/package-deb.sh >/dev/null
fi
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tree="$copy/another/folder/photoplugin"
mkdir -p "$tree"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$tree"

# The variations: a locale of this machine other than the first build's, a time zone far from
# UTC, a umask that lets the group write, and a clock a year and a week ahead (faketime, as
# Debian's reproducibility checks shift it; the files' times stay what the system gives, which
# the build tools compare).
current=$(locale 2>/dev/null | sed -n 's/^LC_CTYPE="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p')
other_locale=$(locale -a | grep -vixF "${current:-C}" | grep -vix posix | head -n 1)
other_zone=Pacific/Kiritimati
later=(env NO_FAKE_STAT=1 faketime -f +373d)
echo "building them again in $tree (umask 002, TZ=$other_zone, LC_ALL=${other_locale:-C}," \
    "the clock at $("${later[@]}" date -u '+%F %R UTC'))"
log="$copy/build.log"
if ! (cd "$tree" && umask 002 && TZ=$other_zone LC_ALL=${other_locale:-C} LANG='' LANGUAGE='' \
    PHOTOPLUGIN_PACKAGE_CHECKS=0 "${later[@]}" bash scripts/package-deb.sh) >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi

status=0
debs=("$first"/package/*.deb)
for deb in "${debs[@]}"; do
    name=$(basename "$deb")
    other="$tree/build-deb/package/$name"
    if [ ! -e "$other" ]; then
        echo "check-reproducible: the second build made no $name" >&2
        status=1
    elif ! cmp -s "$deb" "$other"; then
        echo "check-reproducible: $name differs between $PWD/$first and a build in $tree:" >&2
        diffoscope --text - "$deb" "$other" >&2 || true
        status=1
    fi
done
[ "$status" = 0 ] || exit 1
echo "the packages of two builds in two folders are byte-identical (${#debs[@]} packages," \
    "SOURCE_DATE_EPOCH of the changelog: $(dpkg-parsechangelog -STimestamp))"
