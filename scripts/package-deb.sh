#!/usr/bin/env bash
# Builds the Debian packages from the source package in debian/ and checks them: the files of the
# commit as they are in this checkout (no build folders) copied into a clean folder,
# dpkg-buildpackage there (the source package and the binary packages with their -dbgsym
# packages; without the tests, which the test command has run on its own build before; every
# timestamp the changelog's date), then the files each package holds (and no private header),
# the fields and dependencies they declare, lintian on the source and the binary packages (any
# error or warning fails, unless an override in debian/ gives its reason; so does any hardening
# tag), and the packages installed with dpkg into a scratch root, whose tools, started by name,
# hand a request to the stand-in launcher that comes with them. The packages lie in
# build-deb/package/ (PHOTOPLUGIN_PACKAGE_BUILD_DIR changes build-deb/); the arguments are
# further settings of the build.
#   bash scripts/package-deb.sh [-DNAME=VALUE...]
#   bash scripts/package-deb.sh --sources-hash [-DNAME=VALUE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PHOTOPLUGIN_PACKAGE_BUILD_DIR:-build-deb}
# The files the packages are built from: git's view of a checkout (no build folders), or every
# file but the build folders of a copy of one.
list_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z
    else
        find . \( -path './build*' -o -path './obj-*' -o -path ./.git \) -prune -o \
            \( -type f -o -type l \) -printf '%P\0' | LC_ALL=C sort -z
    fi
}
# The sources and the settings as one hash: --sources-hash prints it, and the packages' folder
# keeps the one they were built from (sources.sha256).
sources_hash() {
    { list_sources | xargs -0 sha256sum -- && echo "settings: $*"; } | sha256sum | cut -d ' ' -f 1
}
if [ "${1:-}" = --sources-hash ]; then
    shift
    sources_hash "$@"
    exit 0
fi
for argument in "$@"; do
    case $argument in
    -D*[[:space:]]*)
        echo "package-deb: '$argument' holds a space, which the package build cannot pass" >&2
        exit 2
        ;;
    -D*) ;;
    *)
        echo "package-deb: '$argument' is no cmake setting (-DNAME=VALUE)" >&2
        exit 2
        ;;
    esac
done
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
version=$(dpkg-parsechangelog -SVersion)
arch=$(dpkg --print-architecture)

echo "== Debian packages"
# The date of every file and of the packages is the changelog's, as dpkg-buildpackage sets it
# when nothing else does.
unset SOURCE_DATE_EPOCH
rm -rf "$build"
source="$build/source/photoplugin-$version"
mkdir -p "$source" "$build/package"
list_sources | tar --null -T - -cf - | tar -xf - -C "$source"
echo "building the packages in $source"
log="$build/package-build.log"
if ! (cd "$source" &&
    DEB_BUILD_OPTIONS="nocheck parallel=$jobs" PHOTOPLUGIN_CMAKE_OPTIONS="$*" \
        dpkg-buildpackage -us -uc) >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "package-deb: dpkg-buildpackage failed (the whole log: $log)" >&2
    exit 1
fi
mv "$build"/source/*.deb "$build"/source/*.dsc "$build"/source/*.tar.* "$build"/source/*.changes \
    "$build"/source/*.buildinfo "$build/package/"
runtime="$build/package/libphotoplugin1_${version}_$arch.deb"
dev="$build/package/libphotoplugin-dev_${version}_$arch.deb"
tools="$build/package/photoplugin-tools_${version}_$arch.deb"
changes="$build/package/photoplugin_${version}_$arch.changes"
sources_hash "$@" >"$build/package/sources.sha256"
ls "$build"/package/*.deb
# PHOTOPLUGIN_PACKAGE_CHECKS=0 builds the packages only (the reproducibility check's second build).
[ "${PHOTOPLUGIN_PACKAGE_CHECKS:-1}" = 1 ] || exit 0

fail() {
    echo "package-deb: $*" >&2
    exit 1
}

# Each package holds the wanted files; the headers are the public ones only.
expect_files() {
    local deb=$1 contents
    shift
    contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||')
    for wanted in "$@"; do
        grep -qxF "$wanted" <<<"$contents" || fail "$wanted is not in $(basename "$deb")"
    done
}
lib=usr/lib/$multiarch
for deb in "$runtime" "$dev" "$tools"; do
    package=$(dpkg-deb -f "$deb" Package)
    expect_files "$deb" "usr/share/doc/$package/copyright" "usr/share/doc/$package/changelog.gz"
done
expect_files "$runtime" "$lib/libphotoplugin.so.1" "$lib/libphotoplugin.so.$version" \
    "$lib/photoplugin/" "$lib/photoplugin/version.so" "$lib/photoplugin/photoplugin-metatypes.so"
expect_files "$dev" "$lib/libphotoplugin.so" "$lib/cmake/photoplugin/photopluginConfig.cmake" \
    "$lib/cmake/photoplugin/photopluginConfigVersion.cmake" "$lib/pkgconfig/photoplugin.pc" \
    usr/include/photoplugin/photoplugin_entrypoint.h usr/include/photoplugin/photoplugin_export.h \
    usr/include/photoplugin/skin/kstyleoptionpushbutton.h
expect_files "$tools" usr/bin/photoplugin-run usr/bin/photoplugin-tool \
    usr/libexec/photoplugin/vrnlaunch usr/share/man/man1/photoplugin-run.1.gz \
    usr/share/man/man1/photoplugin-tool.1.gz usr/share/doc/photoplugin-tools/README.md.gz \
    usr/share/doc/photoplugin-tools/docs/locator.md.gz usr/share/doc/photoplugin-tools/docs/ntp.md
# Policy 12.3: every document over 4 kB is compressed.
large=$(dpkg-deb --fsys-tarfile "$tools" | tar -tv | awk '$3 > 4096 && $6 ~ /^\.\/usr\/share\/doc\// && $6 !~ /\.gz$/ { print $6 }')
[ -z "$large" ] || fail "documents over 4 kB left uncompressed: $large"
for expected in "$runtime same" "$dev same" "$tools foreign"; do
    deb=${expected% *}
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = "${expected##* }" ] ||
        fail "$(basename "$deb") is not Multi-Arch: ${expected##* }"
done
# The library's symbols file, with the shlibs file and the trigger that runs ldconfig.
for member in symbols shlibs triggers; do
    dpkg-deb -I "$runtime" "$member" >/dev/null 2>&1 || fail "libphotoplugin1 has no $member file"
done
# The symbols file as the package build checks it against the module's exports (as the next
# version's build, so that no symbol of this version goes unnoticed): the file passes, and the
# file with one export left out or with one symbol the module does not export fails.
symbols_check() {
    (cd "$source" && dpkg-gensymbols -q -plibphotoplugin1 -Pdebian/libphotoplugin1 -I"$1" \
        -O/dev/null -c4 -v"$version+next") >/dev/null 2>&1
}
symbols=$(realpath "$source/debian/libphotoplugin1.symbols")
symbols_check "$symbols" || fail "the symbols file does not match the module's exports"
variant=$(mktemp)
grep -v 'EntryPoint@Base' "$symbols" >"$variant"
! symbols_check "$variant" || fail "a symbols file without EntryPoint passes the check"
{ cat "$symbols" && echo ' (c++)"skin::KMenu::notExported()@Base" 1.0.0'; } >"$variant"
! symbols_check "$variant" || fail "a symbols file with a symbol not exported passes the check"
rm -f "$variant"
# The debugging information of every binary, in the -dbgsym package of its package.
for package in libphotoplugin1 photoplugin-tools; do
    [ -e "$build/package/$package-dbgsym_${version}_$arch.deb" ] || fail "no $package-dbgsym"
done
private=$(dpkg-deb -c "$dev" | awk '{ print $6 }' | sed 's|^\./||' | grep '^usr/include/' |
    grep -vxE 'usr/include/(photoplugin/((skin/)?|photoplugin_(entrypoint|export)\.h|skin/k[a-z]+\.h))?' || true)
[ -z "$private" ] || fail "headers that are not public: $private"

# The dependencies: the Qt runtime from the binaries, the packages on each other by version.
names_of() {
    dpkg-deb -f "$1" Depends | sed 's/[,|]/\n/g' | sed 's/^ *//; s/ .*//'
}
for package in libqt5core5a libqt5gui5 libqt5widgets5 libqt5network5 libstdc++6; do
    names_of "$runtime" | grep -qxF "$package" || fail "libphotoplugin1 does not depend on $package"
done
for deb in "$dev" "$tools"; do
    dpkg-deb -f "$deb" Depends | grep -qF "libphotoplugin1 (= $version)" ||
        fail "$(basename "$deb") does not depend on libphotoplugin1 (= $version)"
done
names_of "$dev" | grep -qxF qtbase5-dev || fail "libphotoplugin-dev does not depend on qtbase5-dev"
for deb in "$runtime" "$dev" "$tools"; do
    echo "$(dpkg-deb -f "$deb" Package): Depends: $(dpkg-deb -f "$deb" Depends)"
done

# A build with the development key says so in its description; one with another key does not.
development_key=$(sed -n 's/^ *"\([0-9a-f]\{64\}\)")$/\1/p' cmake/PhotopluginConfigKey.cmake)
build_key=$(sed -n 's/^PHOTOPLUGIN_CONFIG_KEY:STRING=//p' "$source/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)/CMakeCache.txt" | tr A-F a-f)
description=$(dpkg-deb -f "$runtime" Description)
if [ "$build_key" = "$development_key" ]; then
    grep -q "carries the development key" <<<"$description" ||
        fail "the description does not say that the package carries the development key"
elif grep -q "development key" <<<"$description"; then
    fail "the description names the development key, but the build has another"
fi

# Debian's own checker on the source package and every binary package, with its pedantic and informational tags shown; lintian warns that it
# runs as root, which is no finding. Errors and warnings fail, and so does any hardening tag.
status=0
findings=$(lintian --pedantic -I --fail-on error,warning "$changes" 2>&1) ||
    status=$?
grep -v '^running with root privileges is not recommended!$' <<<"$findings" || true
[ "$status" = 0 ] || fail "lintian reports errors or warnings"
! grep -q ' hardening-' <<<"$findings" || fail "lintian reports a binary built without hardening"
echo "lintian: no error, warning or hardening tag"

# Installed with dpkg into a scratch root, with a database of its own: the machine's packages
# stay as they are. The Qt libraries come from the machine, so dependencies are not checked
# there, and maintainer scripts (ldconfig) are not run.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless \
    --no-triggers --unpack "$runtime" "$dev" "$tools" >/dev/null
[ "$(dpkg --root="$root" -l 'libphotoplugin1' 'libphotoplugin-dev' 'photoplugin-tools' |
    grep -c '^iU')" = 3 ] || fail "dpkg did not unpack the three packages into the scratch root"
# The tools started by name from PATH, as a user of the packages starts them.
export PATH="$root/usr/bin:$PATH"
photoplugin-run --help >/dev/null
photoplugin-tool --help >/dev/null
suite="$scratch/Demo Suite"
mkdir -p "$suite/office6" "$scratch/config/torvanel"
cp "$root/usr/libexec/photoplugin/vrnlaunch" "$suite/vrnlaunch.exe"
printf '[6.0]\nCommon\\InstallRoot="%s"\n' "$suite/office6" >"$scratch/config/torvanel/Office.conf"
env -u PHOTOPLUGIN_SYSTEM_DIR HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CONFIG_DIRS="$scratch/system-config" PHOTOPLUGIN_LAUNCHER_RECORD="$scratch/record.json" \
    photoplugin-run /photo2pdf 'C:\My Pictures\a.jpg' -src=menu ||
    fail "photoplugin-run from the scratch root could not start the launcher"
for _ in $(seq 100); do
    [ -e "$scratch/record.json" ] && break
    sleep 0.1
done
[ -e "$scratch/record.json" ] || fail "the launcher left no record"
grep -qF "\"workingDirectory\": \"$(realpath "$root/$lib/photoplugin")\"" "$scratch/record.json" ||
    fail "the launcher ran elsewhere: $(cat "$scratch/record.json")"
echo "photoplugin-run installed in a scratch root handed the request to its stand-in launcher"
