#!/usr/bin/env bash
# Runs a Windows test program under wine in a prefix kept inside the build tree (created on first
# use, a 64-bit prefix so that 32-bit programs see what they see on 64-bit Windows).
set -euo pipefail
build_dir=${PHOTOPLUGIN_WINE_BUILD_DIR:-$PWD}
while [ ! -f "$build_dir/CMakeCache.txt" ] && [ "$build_dir" != / ]; do
    build_dir=$(dirname "$build_dir")
done
export WINEPREFIX=${WINEPREFIX:-$build_dir/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    (
        flock 9
        [ -f "$WINEPREFIX/system.reg" ] || { wineboot --init >/dev/null 2>&1; wineserver -w; }
    ) 9>"$build_dir/wineprefix.lock"
fi
exec wine "$@"
