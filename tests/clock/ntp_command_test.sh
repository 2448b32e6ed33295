#!/usr/bin/env bash
# photoplugin-tool ntp end to end, for a tool this script cannot link with: against chronyd serving
# on a loopback port (started and stopped here, -x so it never touches the clock, no command port),
# the answer within a second of the clock and in the tool's two lines; against a silent port, a
# failure; against peers sending a kiss-o'-death or a client's packet, the one line that says
# why. Without chronyd it exits with status 77, which CTest shows as skipped.
# Usage: ntp_command_test.sh TOOL-COMMAND
set -euo pipefail
tool=$1

chronyd=$(command -v chronyd || true)
[ -n "$chronyd" ] || chronyd=$(PATH=/usr/sbin:/sbin command -v chronyd || true)
if [ -z "$chronyd" ]; then
    echo "chronyd is not installed (scripts/install-deps.sh installs chrony); skipped"
    exit 77
fi

work=$(mktemp -d)
server=
peer_pid=
cleanup() {
    for pid in $server $peer_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

answers() {
    python3 - "$1" <<'PY'
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(0.2)
for _ in range(25):
    s.sendto(b"\x1b" + bytes(47), ("127.0.0.1", int(sys.argv[1])))
    try:
        if len(s.recv(128)) >= 48:
            sys.exit(0)
    except OSError:
        pass
sys.exit(1)
PY
}

user_options=()
if [ "$(id -u)" = 0 ]; then
    chown _chrony "$work" 2>/dev/null || true
else
    user_options=(-U -u "$(id -un)")
fi
for _ in 1 2 3; do
    port=$(free_port)
    printf 'port %s\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 10\ncmdport 0\nbindcmdaddress /\npidfile %s/chronyd.pid\ndriftfile %s/drift\n' \
        "$port" "$work" "$work" >"$work/chrony.conf"
    "$chronyd" -4 -x -d -f "$work/chrony.conf" "${user_options[@]}" >"$work/chronyd.log" 2>&1 &
    server=$!
    if answers "$port"; then
        break
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    server=
done
if [ -z "$server" ]; then
    echo "chronyd did not start serving:" >&2
    cat "$work/chronyd.log" >&2
    exit 1
fi

before=$(date +%s%3N)
output=$("$tool" ntp 127.0.0.1 "$port" | tr -d '\r')
after=$(date +%s%3N)
msecs=$(sed -n 1p <<<"$output")
iso=$(sed -n 2p <<<"$output")
[ "$(wc -l <<<"$output")" = 2 ] || { echo "not two lines: $output" >&2; exit 1; }
[[ "$msecs" =~ ^[0-9]+$ ]] || { echo "not a number: $msecs" >&2; exit 1; }
# The answer carries whole seconds: up to a second behind the clock, never ahead.
if [ "$msecs" -lt $((before - 1000)) ] || [ "$msecs" -gt "$after" ]; then
    echo "answer $msecs outside [$((before - 1000)), $after]" >&2
    exit 1
fi
[ "$(date -u -d "@$((msecs / 1000))" +%Y-%m-%dT%H:%M:%SZ)" = "$iso" ] ||
    { echo "ISO line $iso does not match $msecs" >&2; exit 1; }

# A port nobody answers on: status 1.
silent=$(free_port)
status=0
"$tool" ntp 127.0.0.1 "$silent" --retries 0 --interval 200 >/dev/null || status=$?
[ "$status" = 1 ] || { echo "silent port gave status $status" >&2; exit 1; }
# A peer that answers each request with a kiss-o'-death, or with a client's packet: the tool says
# in one line why it took no time. peer KIND PORT-FILE answers until killed.
peer() {
    exec python3 - "$1" "$2" <<'PY'
import os, socket, sys
kind, port_file = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
with open(port_file + ".tmp", "w") as f:
    f.write(str(s.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
while True:
    request, sender = s.recvfrom(512)
    if kind == "kiss":
        answer = b"\xdc\x00\x00\x00" + bytes(8) + b"RATE" + bytes(8) + request[40:48] + bytes(16)
    else:
        answer = b"\x1b\x02\x00\x00" + bytes(20) + request[40:48] + bytes(8) + b"\xe8\xfe\x6f\x80" + bytes(4)
    s.sendto(answer, sender)
PY
}
check_refusal() {
    local kind=$1 expected=$2 port status=0 message
    rm -f "$work/port"
    peer "$kind" "$work/port" &
    peer_pid=$!
    for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
    port=$(cat "$work/port")
    message=$("$tool" ntp 127.0.0.1 "$port" --retries 0 --interval 300 2>&1 >/dev/null | tr -d '\r') ||
        status=$?
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
    peer_pid=
    [ "$status" = 1 ] || { echo "$kind: status $status" >&2; exit 1; }
    [ "$message" = "photoplugin-tool: ntp: 127.0.0.1:$port: $expected" ] ||
        { echo "$kind: said: $message" >&2; exit 1; }
}
check_refusal kiss "the server refused to answer (kiss-o'-death RATE)"
check_refusal client "no answer after 0 resends; the answer was refused: mode 3, not 4 (server) or 5 (broadcast)"

echo "ok: $msecs $iso"
