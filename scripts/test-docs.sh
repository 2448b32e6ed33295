#!/usr/bin/env bash
# Runs the commands of the README and of every page in docs/ as written: each page's blocks of the
# group "build" (scripts/doc-commands.sh names the groups), in the page's order, in one shell per
# page, from the repository root after the README's commands (the native build in build/ holds
# everything they build). Each page has a home of its own in a temporary folder (HOME, and the
# configuration folders below it), so no user's or machine's settings are read or changed. The
# blocks for a clean Debian root run in scripts/test-install.sh; those of the group "none" are
# the test command and its stages, which run as such.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== the commands of the documentation"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for page in README.md docs/*.md; do
    name=$(basename "$page" .md)
    bash scripts/doc-commands.sh "$page" "$work/$name"
    blocks=("$work/$name"/*-build.sh)
    [ -e "${blocks[0]}" ] || continue
    # One shell for the page: what one block sets (a folder, a variable) the next one uses.
    for block in "${blocks[@]}"; do
        printf 'echo "-- %s"\n. %q\n' "$(basename "$block")" "$block"
    done >"$work/$name.sh"
    home="$work/home/$name"
    mkdir -p "$home"
    if env -u XDG_CONFIG_HOME -u PHOTOPLUGIN_SYSTEM_DIR -u PHOTOPLUGIN_DEBUG_STDERR HOME="$home" \
        XDG_CONFIG_DIRS="$home/system-config" bash -euo pipefail "$work/$name.sh" \
        >"$work/$name.log" 2>&1 </dev/null; then
        echo "$page: its commands ran (${#blocks[@]} of its blocks)"
    else
        echo "test-docs: a command of $page failed; the end of its output:" >&2
        tail -n 30 "$work/$name.log" >&2
        status=1
    fi
done
exit "$status"
