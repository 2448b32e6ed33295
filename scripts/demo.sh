#!/usr/bin/env bash
# Builds the module and the tools (all that `cmake --install build` installs, no tests) and runs
# a typical request end to end: the loader calls EntryPoint with
#   /photo2pdf "C:\My Pictures\a.jpg" -src=menu
# and the module starts the stand-in launcher of a demo installation made in a temporary
# directory, which shows what it received; a dry run first shows what the request will start.
# Installs what is missing first (not the Windows cross tools). PHOTOPLUGIN_JOBS limits the
# parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

PHOTOPLUGIN_WINDOWS_TESTS=0 bash scripts/install-deps.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${PHOTOPLUGIN_JOBS:-$(nproc)}" --target photoplugin_installable

demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
suite="$demo/Demo Suite"
mkdir -p "$suite/office6" "$demo/config/torvanel" "$demo/system-config"
cp build/bin/vrnlaunch "$suite/vrnlaunch.exe"
# The suite's "InstallRoot" setting in the user scope, where Qt's settings read it; the
# temporary configuration folders keep the user's own settings out of the demo.
printf '[6.0]\nCommon\\InstallRoot="%s"\n' "$suite/office6" >"$demo/config/torvanel/Office.conf"
export HOME="$demo" XDG_CONFIG_HOME="$demo/config" XDG_CONFIG_DIRS="$demo/system-config"
export PHOTOPLUGIN_LAUNCHER_RECORD="$demo/launcher-record.json"

echo "== demo installation: InstallRoot=$suite/office6, launcher $suite/vrnlaunch.exe"
printf '%s\n' "== photoplugin-run --dry-run /photo2pdf 'C:\My Pictures\a.jpg' -src=menu"
build/bin/photoplugin-run --dry-run /photo2pdf 'C:\My Pictures\a.jpg' -src=menu
printf '%s\n' "== photoplugin-run /photo2pdf 'C:\My Pictures\a.jpg' -src=menu"
status=0
build/bin/photoplugin-run /photo2pdf 'C:\My Pictures\a.jpg' -src=menu || status=$?
# The launcher runs on its own; its record appears once it has printed everything.
for _ in $(seq 100); do
    [ -e "$PHOTOPLUGIN_LAUNCHER_RECORD" ] && break
    sleep 0.1
done
if [ "$status" = 0 ] && [ -e "$PHOTOPLUGIN_LAUNCHER_RECORD" ]; then
    echo "== the launcher was started (photoplugin-run exit status 0: EntryPoint returned 1)"
else
    echo "== the hand-off failed (photoplugin-run exit status $status)" >&2
    exit 1
fi
