#!/usr/bin/env bash
# Runs a Windows program under wine in a prefix of the build tree:
#   wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# The prefix is a 64-bit one, so that a 32-bit program sees what it sees on 64-bit Windows: a
# WOW64 system directory and the 32-bit view of the registry. It is created on first use, once:
# concurrent callers (CTest running tests in parallel) wait on a lock, and a marker written last
# tells a finished prefix from one whose creation was cut short. No window or dialog appears:
# wine gets no display (its null graphics driver still lets programs make windows), the Mono and
# Gecko installers are off, and so is the crash dialog.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 PREFIX PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
export WINEPREFIX=$1
shift
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unset DISPLAY WAYLAND_DISPLAY
# Wine keeps the caller's QT_ variables from Windows programs unless they are named WINEQT_; the
# tests set them (QT_QPA_PLATFORM=offscreen) for the Windows programs as for the Linux ones.
while IFS= read -r name; do
    export "WINE$name=${!name}"
done < <(compgen -e | grep '^QT_' || true)

ready=$WINEPREFIX/.created
if [ ! -f "$ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$ready" ]; then
            wineboot --init >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
                >/dev/null 2>&1
            # Windows without a display: wine's null graphics driver keeps them in memory.
            wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f \
                >/dev/null 2>&1
            wineserver -w
            touch "$ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
