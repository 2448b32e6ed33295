#!/usr/bin/env bash
# Writes the shell commands of a documentation page into a folder, one file per block, in the
# page's order: NN-GROUP.sh for each fenced block marked ```sh. A block's group is named by an
# HTML comment on the line before its fence, <!-- commands: GROUP -->; without one it is
# "build" (run from the repository root after the README's commands). Other groups: "root" and
# "user" (run in a clean Debian root by the install test, as root and as a normal user),
# "removal" (run there as root after its checks), "none" (shown, never run: the test command
# itself and its stages).
#   bash scripts/doc-commands.sh PAGE FOLDER
set -euo pipefail
page=$1
folder=$2
mkdir -p "$folder"
awk -v folder="$folder" '
    /^<!-- commands: [a-z]+ -->$/ { group = $3; next }
    !inside && /^```sh$/ { inside = 1; n++; file = sprintf("%s/%02d-%s.sh", folder, n, group ? group : "build"); printf "" > file; group = ""; next }
    inside && /^```$/ { inside = 0; close(file); next }
    inside { print > file; next }
    { group = "" }
' "$page"
