#!/usr/bin/env bash
# Makes the ZIP of the Windows tree from the Windows build in build-windows/ with CPack and checks
# it: the module, the tools and the Qt DLLs and platform plug-in they need, and, unpacked, its
# photoplugin-run.exe handing the typical request to its stand-in launcher under wine, which
# receives exactly the seven arguments in the system directory.
#   bash scripts/package-windows.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}

echo "== Windows ZIP"
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$build/package" >/dev/null
zips=("$build"/package/photoplugin-*-win32.zip)
zip=${zips[0]}
echo "$zip"

fail() {
    echo "package-windows: $*" >&2
    exit 1
}

root=$(mktemp -d)
prefix=$(realpath "$build/wineprefix")
key='HKCU\Software\torvanel\Office\6.0\Common'
cleanup() {
    cmake/wine-run.sh "$prefix" reg delete "$key" /v InstallRoot /f >/dev/null 2>&1 || true
    rm -rf "$root"
}
trap cleanup EXIT
(cd "$root" && cmake -E tar xf "$(realpath "$OLDPWD/$zip")")
tree=$(echo "$root"/photoplugin-*-win32)
for wanted in photoplugin.dll photoplugin-metatypes.dll photoplugin-run.exe photoplugin-tool.exe vrnlaunch.exe \
    Qt5Core.dll Qt5Gui.dll Qt5Widgets.dll Qt5Network.dll platforms/qwindows.dll \
    include/photoplugin_export.h include/skin/kstyleoptionshadowborder.h lib/photoplugin.dll.a; do
    [ -f "$tree/$wanted" ] || fail "$wanted is not in the ZIP"
done
runtime=$(i686-w64-mingw32-objdump -p "$tree/photoplugin.dll" "$tree/Qt5Core.dll" |
    grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)' || true)
[ -z "$runtime" ] || fail "needs runtime DLLs that are not in the ZIP: $runtime"

suite="$root/Demo Suite"
mkdir -p "$suite/office6"
cp "$tree/vrnlaunch.exe" "$tree/Qt5Core.dll" "$suite/"
cmake/wine-run.sh "$prefix" reg add "$key" /v InstallRoot /t REG_SZ /d "Z:$suite/office6" /f \
    >/dev/null 2>&1
PHOTOPLUGIN_LAUNCHER_RECORD="Z:$root/record.json" \
    cmake/wine-run.sh "$prefix" "$tree/photoplugin-run.exe" /photo2pdf 'C:\My Pictures\a.jpg' \
    -src=menu || fail "photoplugin-run.exe from the ZIP could not start the launcher"
for _ in $(seq 100); do
    [ -e "$root/record.json" ] && break
    sleep 0.1
done
[ -e "$root/record.json" ] || fail "the launcher left no record"
python3 - "$root/record.json" <<'PY' || fail "the launcher received something else: $(cat "$root/record.json")"
import json, sys
record = json.load(open(sys.argv[1]))
assert record["arguments"] == [
    "Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll", "/run_app", "/app_id=photo2pdf",
    "/src=photo_menu", "/app_params=Ii9maWxlPUM6XE15IFBpY3R1cmVzXGEuanBnIg=="], record
assert record["workingDirectory"].lower() == "c:\\windows\\system32", record
PY
echo "the unpacked ZIP's photoplugin-run.exe handed the request to its stand-in launcher"
