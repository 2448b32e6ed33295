#!/usr/bin/env bash
# Builds the Debian packages and checks them: a build configured as Debian configures one (prefix
# /usr, the multiarch library folder, Debian's build flags with every hardening feature, no
# tests), CPack's DEB generator with the commit's time for every timestamp (SOURCE_DATE_EPOCH
# when set), then the files each package holds (and no private header), the dependencies they
# declare, lintian (any error or warning fails, unless an override in packaging/lintian-overrides/
# gives its reason; so does any hardening tag), and the packages installed with dpkg into a
# scratch root, whose tools, started by name, hand a request to the stand-in launcher that comes
# with them. The build lies in build-deb/ (PHOTOPLUGIN_PACKAGE_BUILD_DIR changes it); the
# arguments go to the configuring cmake.
#   bash scripts/package-deb.sh [-DNAME=VALUE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PHOTOPLUGIN_PACKAGE_BUILD_DIR:-build-deb}
for argument in "$@"; do
    case $argument in
    -*) ;;
    *)
        echo "package-deb: '$argument' is no cmake option; the packages are built in $build/" >&2
        exit 2
        ;;
    esac
done
jobs=${PHOTOPLUGIN_JOBS:-$(nproc)}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# Debian's flags (fortify, stack protector, relro, bindnow; the source folder's path mapped to
# "."), as a package build of Debian's own gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
# The packages' timestamps: the commit's time, so that two builds of one commit are alike.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
        SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*  //p' packaging/changelog.in)" +%s)
fi
export SOURCE_DATE_EPOCH

echo "== Debian packages"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" -DCMAKE_INSTALL_DOCDIR=share/doc/photoplugin-tools \
    -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DPHOTOPLUGIN_TESTS=OFF "$@" >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package" >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
arch=$(dpkg --print-architecture)
runtime="$build/package/libphotoplugin1_${version}_$arch.deb"
dev="$build/package/libphotoplugin-dev_${version}_$arch.deb"
tools="$build/package/photoplugin-tools_${version}_$arch.deb"
ls "$runtime" "$dev" "$tools"

# CPack writes no Multi-Arch field. The library can be installed for several architectures at
# once (its files lie in the multiarch folder or are the same for each): the runtime package is
# rebuilt with dpkg-deb with "Multi-Arch: same" (its times clamped to SOURCE_DATE_EPOCH).
unpacked=$(mktemp -d)
dpkg-deb -R "$runtime" "$unpacked/root"
sed -i '/^Architecture: /a Multi-Arch: same' "$unpacked/root/DEBIAN/control"
dpkg-deb --root-owner-group -Zxz --build "$unpacked/root" "$runtime" >/dev/null
rm -rf "$unpacked"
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
    usr/include/photoplugin/photoplugin_export.h \
    usr/include/photoplugin/skin/kstyleoptionpushbutton.h
expect_files "$tools" usr/bin/photoplugin-run usr/bin/photoplugin-tool \
    usr/libexec/photoplugin/vrnlaunch usr/share/man/man1/photoplugin-run.1.gz \
    usr/share/man/man1/photoplugin-tool.1.gz usr/share/doc/photoplugin-tools/README.md \
    usr/share/doc/photoplugin-tools/docs/locator.md
[ "$(dpkg-deb -f "$runtime" Multi-Arch)" = same ] || fail "libphotoplugin1 is not Multi-Arch: same"
private=$(dpkg-deb -c "$dev" | awk '{ print $6 }' | sed 's|^\./||' | grep '^usr/include/' |
    grep -vxE 'usr/include/(photoplugin/((skin/)?|photoplugin_export\.h|skin/k[a-z]+\.h))?' || true)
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
build_key=$(sed -n 's/^PHOTOPLUGIN_CONFIG_KEY:STRING=//p' "$build/CMakeCache.txt" | tr A-F a-f)
description=$(dpkg-deb -f "$runtime" Description)
if [ "$build_key" = "$development_key" ]; then
    grep -q "carries the development key" <<<"$description" ||
        fail "the description does not say that the package carries the development key"
elif grep -q "development key" <<<"$description"; then
    fail "the description names the development key, but the build has another"
fi

# Debian's own checker, with its pedantic and informational tags shown; lintian warns that it
# runs as root, which is no finding. Errors and warnings fail, and so does any hardening tag.
status=0
findings=$(lintian --pedantic -I --fail-on error,warning "$runtime" "$dev" "$tools" 2>&1) ||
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
