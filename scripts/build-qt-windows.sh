#!/usr/bin/env bash
# Builds Qt 5.15.8 (qtbase: Core, Gui, Widgets, Network; the windows and offscreen platform
# plug-ins) for 32-bit Windows with mingw-w64's posix compilers, from Debian's own source package,
# and installs it into a versioned prefix, with Qt's licence texts and Debian's copyright file of
# qtbase in its folder licenses/ (the Windows ZIP's notices quote them). The prefix holds a stamp
# of the version and the options; when the stamp matches, nothing is built (a prefix without the
# licence files gets them from the source package alone).
#
#   PHOTOPLUGIN_QT_WINDOWS_PREFIX  the prefix (default /opt/photoplugin/qt-5.15.8-i686-w64-mingw32)
#   PHOTOPLUGIN_QT_JOBS            parallel jobs of the build (default PHOTOPLUGIN_JOBS, else all)
#
# The source comes through apt with a deb-src entry made from the machine's own sources and
# given to that one call only: the machine's apt configuration is not changed.
set -euo pipefail

qt_version=5.15.8
prefix=${PHOTOPLUGIN_QT_WINDOWS_PREFIX:-/opt/photoplugin/qt-$qt_version-i686-w64-mingw32}
jobs=${PHOTOPLUGIN_QT_JOBS:-${PHOTOPLUGIN_JOBS:-$(nproc)}}

# Only what the module, its tools and its tests use. Debian's tarball lacks wintab.h
# (tablet events) and the Direct2D sources.
options=(
    -opensource -confirm-license
    -xplatform win32-g++ -device-option CROSS_COMPILE=i686-w64-mingw32-
    -release -shared -strip
    -nomake examples -nomake tests
    -no-opengl -no-dbus -no-icu -no-openssl -no-direct2d -no-feature-tabletevent
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -no-gif
    -no-feature-sql -no-sql-odbc -no-sql-sqlite -no-feature-concurrent -no-feature-testlib
    -no-feature-printer -no-feature-xml -no-feature-vulkan
)
# configure refuses -static-runtime for a shared Qt; the same link flag in the target's mkspec
# links libgcc, libstdc++ and winpthread into each Qt DLL, so none of them needs a runtime DLL.
target_link_flags='QMAKE_LFLAGS += -static'
stamp_text=$(printf 'qtbase %s i686-w64-mingw32-posix\n%s\n%s\n' "$qt_version" "${options[*]}" \
    "$target_link_flags")
stamp=$prefix/photoplugin-qt.stamp

licence_files=(LICENSE.LGPL3 LICENSE.GPL3 copyright)
built() {
    [ -f "$stamp" ] && [ "$(head -n 3 "$stamp")" = "$stamp_text" ]
}
has_licences() {
    local file
    for file in "${licence_files[@]}"; do
        [ -f "$prefix/licenses/$file" ] || return 1
    done
}
# Copies the licence files from an unpacked source tree into the prefix's licenses/.
install_licences() {
    local source=$1 root=$2
    mkdir -p "$root/licenses"
    cp "$source/LICENSE.LGPL3" "$source/LICENSE.GPL3" "$source/debian/copyright" "$root/licenses/"
}

if built && has_licences; then
    echo "Qt $qt_version for Windows is in $prefix"
    exit 0
fi

for tool in i686-w64-mingw32-gcc-posix i686-w64-mingw32-g++-posix apt-get dpkg-source make perl \
    python3 g++; do
    if ! command -v "$tool" >/dev/null; then
        echo "missing $tool: run scripts/install-deps.sh (as root) first" >&2
        exit 1
    fi
done

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
if ! flock -n 9; then
    echo "waiting for another run that builds Qt into $prefix (its lock: $prefix.lock)"
    waited=0
    until flock -w 30 9; do
        waited=$((waited + 30))
        echo "  still waiting for the other run's Qt build ($waited s)"
    done
fi
# Another run may have finished the same build while this one waited.
if built && has_licences; then
    echo "Qt $qt_version for Windows is in $prefix"
    exit 0
fi
if [ -e "$prefix" ] && [ ! -f "$stamp" ] && [ -n "$(ls -A "$prefix")" ]; then
    echo "$prefix exists and is no Qt of this script (no stamp): move it away first" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/photoplugin-qt.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Source entries for the machine's own suites, as deb-src, in a list of their own.
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/src"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        >"$work/apt/sources.list.d/debian.sources"
else
    echo "deb-src http://deb.debian.org/debian bookworm main" >"$work/apt/sources.list.d/debian.list"
fi
apt_options=(
    -o Dir::Etc::SourceList=/dev/null
    -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
    -o Dir::State::Lists="$work/apt/lists"
    -o APT::Sandbox::User=root
)
apt-get "${apt_options[@]}" update -qq

# A prefix that holds the built Qt without its licence files: they come from the tarballs of the
# source package it was built from, without unpacking the tree.
if built; then
    built_version=$(sed -n 's/^source qtbase-opensource-src //p' "$stamp")
    echo "== licence files of Qt $qt_version ($built_version) into $prefix"
    (cd "$work/src" && apt-get "${apt_options[@]}" source -qq --download-only \
        "qtbase-opensource-src${built_version:+=$built_version}")
    mkdir -p "$work/src/tree"
    tar -xJf "$work"/src/qtbase-opensource-src_*.orig.tar.xz -C "$work/src/tree" \
        --strip-components=1 --wildcards '*/LICENSE.LGPL3' '*/LICENSE.GPL3'
    tar -xJf "$work"/src/qtbase-opensource-src_*.debian.tar.xz -C "$work/src/tree" \
        debian/copyright
    install_licences "$work/src/tree" "$work"
    rm -rf "$prefix/licenses"
    mv "$work/licenses" "$prefix/licenses"
    echo "Qt $qt_version for Windows is in $prefix"
    exit 0
fi

echo "== Qt $qt_version for i686-w64-mingw32 into $prefix (jobs: $jobs; scratch: $work)"
(cd "$work/src" && apt-get "${apt_options[@]}" source -qq qtbase-opensource-src)
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qtbase-opensource-src-*')
source_version=$(cd "$source_dir" && dpkg-parsechangelog -S Version)
case "$source_version" in
"$qt_version"+*) ;;
*)
    echo "apt gave qtbase $source_version, not $qt_version" >&2
    exit 1
    ;;
esac

echo "$target_link_flags" >>"$source_dir/mkspecs/win32-g++/qmake.conf"

# i686-w64-mingw32-gcc is the win32 thread model by default; Qt's make files call the
# unsuffixed names.
mkdir -p "$work/bin"
for tool in gcc g++; do
    ln -s "$(command -v i686-w64-mingw32-$tool-posix)" "$work/bin/i686-w64-mingw32-$tool"
done
export PATH=$work/bin:$PATH

# Runs one long step with its output in LOG, saying every 30 s that it is alive (its time and
# the objects compiled so far); shows the end of LOG when the step fails.
#   long_step WHAT LOG COMMAND [ARGUMENT...]
long_step() {
    local what=$1 log=$2 started=$SECONDS status=0 pid report
    shift 2
    echo "-- $what"
    "$@" >"$log" 2>&1 &
    pid=$!
    report=$((started + 30))
    while kill -0 "$pid" 2>/dev/null; do
        sleep 1
        if [ "$SECONDS" -ge "$report" ]; then
            echo "  $what: $((SECONDS - started)) s, $(find "$work/build" -name '*.o' | wc -l)" \
                "objects compiled"
            report=$((report + 30))
        fi
    done
    wait "$pid" || status=$?
    if [ "$status" != 0 ]; then
        tail -n 60 "$log" >&2
        exit 1
    fi
    echo "  ($what: $((SECONDS - started)) s)"
}

mkdir -p "$work/build"
cd "$work/build"
long_step "configuring Qt" "$work/configure.log" \
    "$source_dir/configure" -prefix "$prefix" "${options[@]}"
long_step "building Qt" "$work/build.log" make -s -j "$jobs"
long_step "installing Qt into a staging root" "$work/install.log" \
    make -s install INSTALL_ROOT="$work/root"

install_licences "$source_dir" "$work/root$prefix"

rm -rf "$prefix"
mv "$work/root$prefix" "$prefix"
{
    echo "$stamp_text"
    echo "source qtbase-opensource-src $source_version"
} >"$stamp"
echo "Qt $qt_version for Windows installed in $prefix"
