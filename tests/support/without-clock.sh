#!/usr/bin/env bash
# Runs a command without the capability to set the machine's clock (CAP_SYS_TIME), for programs
# that cannot drop it themselves (Windows programs under wine): when this shell holds it, drops it
# from the bounding set with capsh and checks that it is gone, then runs the command.
#   without-clock.sh COMMAND [ARGUMENT...]
set -euo pipefail

holds_clock_capability() {
    local label value
    while read -r label value; do
        case "$label" in
        CapPrm: | CapEff: | CapInh: | CapAmb:)
            (((0x$value >> 25) & 1)) && return 0
            ;;
        esac
    done </proc/self/status
    return 1
}

dropped=0
if [ "${1:-}" = --dropped ]; then
    dropped=1
    shift
fi
if holds_clock_capability; then
    if [ "$dropped" = 1 ]; then
        echo "without-clock.sh: CAP_SYS_TIME is still held" >&2
        exit 125
    fi
    exec capsh --drop=cap_sys_time -- "$0" --dropped "$@"
fi
exec "$@"
