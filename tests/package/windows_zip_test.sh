#!/usr/bin/env bash
# The Windows ZIP as a user and a host's developer receive it, unpacked beside a fresh wine
# prefix:
#   windows_zip_test.sh ZIP CERTIFICATE
# - its files: the module, the programs, Qt's DLLs and windows plug-in, the stand-in launcher in
#   a folder of its own, the headers under include/photoplugin, the import library, the CMake
#   package and the texts with CR LF line ends; no runtime DLL of the compiler is needed, the
#   stand-in needs no Qt, no file names the build machine's folders;
# - the module's and the programs' signatures verify with CERTIFICATE, a changed copy's not;
# - each of them has a version resource that the module's own reader (photoplugin-tool.exe
#   version) and VerQueryValueW read alike, with fixed numbers that match its strings;
# - photoplugin-run.exe --help gives Windows exit codes;
# - with the suite's setting in the prefix's registry, the typical request reaches the stand-in
#   launcher, copied alone into a suite installation, from photoplugin-run.exe, from rundll32
#   and from a C host linked against the import library; a Qt host built against the ZIP with
#   find_package finds the runner and makes a skin record, also in a folder of its own with
#   exactly its runtime DLLs ($<TARGET_RUNTIME_DLLS>) and the files README.txt lists;
# - a host of EntryPoint alone configures without Qt (photoplugin::entrypoint) and, in a folder
#   with its runtime DLLs and README.txt's files, hands the request on.
set -euo pipefail
cd "$(dirname "$0")/../.."
zip=$(realpath "$1")
certificate=$(realpath "$2")
build=$(dirname "$(dirname "$zip")")
name=$(basename "$zip" .zip)
qt_prefix=${PHOTOPLUGIN_QT_WINDOWS_PREFIX:-/opt/photoplugin/qt-5.15.8-i686-w64-mingw32}

fail() {
    echo "windows_zip_test: $*" >&2
    exit 1
}

work=$(mktemp -d)
prefix=$work/wineprefix
cleanup() {
    if [ -d "$prefix" ]; then
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# Every program that loads the module could reach the call that sets the clock.
source=$PWD
wine_run() {
    "$source/tests/support/without-clock.sh" "$source/cmake/wine-run.sh" "$prefix" "$@"
}
windows_path() {
    local path=Z:$1
    echo "${path//\//\\}"
}

(cd "$work" && cmake -E tar xf "$zip")
tree=$work/$name
[ -d "$tree" ] || fail "the ZIP has no folder $name"

echo "-- files"
binaries=(photoplugin.dll photoplugin-metatypes.dll photoplugin-run.exe photoplugin-tool.exe stand-in-launcher/vrnlaunch.exe)
for wanted in "${binaries[@]}" Qt5Core.dll Qt5Gui.dll Qt5Widgets.dll Qt5Network.dll \
    platforms/qwindows.dll include/photoplugin/photoplugin_entrypoint.h \
    include/photoplugin/photoplugin_export.h include/photoplugin/skin/kstyleoptionshadowborder.h \
    lib/photoplugin.dll.a lib/photoplugin-metatypes.dll.a \
    lib/cmake/photoplugin/photopluginConfig.cmake \
    LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt; do
    [ -f "$tree/$wanted" ] || fail "$wanted is not in the ZIP"
done
for unwanted in vrnlaunch.exe include/skin include/photoplugin_export.h; do
    [ ! -e "$tree/$unwanted" ] || fail "$unwanted is in the ZIP"
done
python3 - "$tree" LICENSE <<'PY' || fail "the texts are not what the ZIP should hold"
import sys
tree, licence = sys.argv[1:]
for name in ("LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt"):
    text = open(f"{tree}/{name}", "rb").read()
    assert text.endswith(b"\r\n") and text.count(b"\n") == text.count(b"\r\n"), f"{name}: not CR LF"
licence_text = open(licence, "rb").read()
assert open(f"{tree}/LICENSE.txt", "rb").read() == licence_text.replace(b"\n", b"\r\n")
readme = open(f"{tree}/README.txt", encoding="utf-8").read()
for said in ("HKEY_CURRENT_USER\\Software\\torvanel\\Office\\6.0\\Common", "LoadLibraryW",
             "EntryPoint", "photoPluginRunner", "stand-in-launcher\\vrnlaunch.exe",
             "NOT THE SUITE'S LAUNCHER", "photoplugin-run.exe", "photoplugin-tool.exe"):
    assert said in readme, f"README.txt does not say {said}"
notices = open(f"{tree}/THIRD-PARTY-NOTICES.txt", encoding="utf-8").read()
for said in ("GNU LESSER GENERAL PUBLIC LICENSE", "GNU GENERAL PUBLIC LICENSE",
             "The Qt Company", "GCC RUNTIME LIBRARY EXCEPTION", "winpthreads"):
    assert said in notices, f"THIRD-PARTY-NOTICES.txt does not hold {said}"
PY
imports=$(cd "$tree" && { i686-w64-mingw32-objdump -p ./*.dll ./*.exe platforms/*.dll \
    stand-in-launcher/*.exe | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)' || true; })
[ -z "$imports" ] || fail "needs runtime DLLs that are not in the ZIP: $imports"
imports=$(i686-w64-mingw32-objdump -p "$tree/stand-in-launcher/vrnlaunch.exe" | grep 'DLL Name')
if grep -qi 'qt5' <<<"$imports"; then
    fail "the stand-in launcher needs Qt: $imports"
fi
for place in "$PWD" "$build"; do
    found=$(grep -rlaF "$place/" "$tree" || true)
    [ -z "$found" ] || fail "files name $place: $found"
done

echo "-- signatures"
now=$(date +%s)
verify() {
    osslsigncode verify -CAfile "$certificate" -time "$now" -in "$1" >"$work/verify.log" 2>&1
}
for binary in "${binaries[@]}"; do
    verify "$tree/$binary" ||
        fail "the signature of $binary does not verify: $(tail -n 5 "$work/verify.log")"
done
python3 - "$tree/photoplugin.dll" "$work/changed.dll" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[len(data) // 3] ^= 0xFF  # in the module's code, well before the signature at the end
open(sys.argv[2], "wb").write(data)
PY
if verify "$work/changed.dll"; then
    fail "a copy of photoplugin.dll with one byte changed still verifies"
fi

# The outside host, built now, so that its version reader is at hand.
echo "-- a host built against the ZIP"
cmake -S tests/package/host -B "$work/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i686-w64-mingw32.cmake" \
    -DPHOTOPLUGIN_QT_WINDOWS_PREFIX="$qt_prefix" -DCMAKE_PREFIX_PATH="$tree" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/host.log" 2>&1 || fail "$(cat "$work/host.log")"
grep -qxF "photoplugin_DIR:PATH=$tree/lib/cmake/photoplugin" "$work/host/CMakeCache.txt" ||
    fail "the host found another package: $(grep '^photoplugin_DIR' "$work/host/CMakeCache.txt")"
cmake --build "$work/host" >"$work/host.log" 2>&1 || fail "$(cat "$work/host.log")"
# Dropped beside the module, as a host's programs are.
cp "$work/host"/*.exe "$work/host/skinuser.dll" "$tree/"

echo "-- version resources (wine prefix made now)"
fields=(FileVersion ProductVersion FileDescription OriginalFilename ProductName LegalCopyright
    CompanyName InternalName)
# One batch file runs every reading, so that wine starts once.
{
    for binary in "${binaries[@]}"; do
        file=$(windows_path "$tree/$binary")
        printf '@echo @reader %s\r\n@version-reader.exe "%s" %s\r\n' "$binary" "$file" \
            "${fields[*]}"
        for field in "${fields[@]}"; do
            printf '@echo @tool %s %s\r\n@photoplugin-tool.exe version "%s" %s\r\n' \
                "$binary" "$field" "$file" "$field"
        done
    done
} >"$tree/versions.bat"
(cd "$tree" && wine_run cmd /c versions.bat) >"$work/versions.txt" ||
    fail "reading the version resources failed: $(cat "$work/versions.txt")"
python3 - "$work/versions.txt" "${binaries[@]}" <<'PY' || fail "the version resources differ"
import os, sys
reader, tool, section = {}, {}, None
for line in open(sys.argv[1], encoding="utf-8").read().replace("\r", "").split("\n"):
    if line.startswith("@"):
        section = line[1:].split(" ")
        (reader if section[0] == "reader" else tool).setdefault(section[1], {})
    elif line and section and section[0] == "tool":
        tool[section[1]][section[2]] = line
    elif line and section:
        key, value = line.split(" " if line.startswith(("fixed ", "translation ")) else "=", 1)
        reader[section[1]][key] = value
for binary in sys.argv[2:]:
    system, own = reader[binary], tool[binary]
    strings = {key: value for key, value in system.items() if key not in ("fixed", "translation")}
    assert own == strings and len(own) == 8, (binary, own, system)
    file_version, product_version, file_type = system["fixed"].split(" ")
    assert file_version == system["FileVersion"], system
    assert product_version == system["ProductVersion"], system
    assert file_type == ("2" if binary.endswith(".dll") else "1"), system
    assert system["translation"] == "040904B0", system
    assert system["OriginalFilename"] == os.path.basename(binary), system
    assert system["ProductName"] == "photoplugin", system
    assert "MIT License" in system["LegalCopyright"], system
PY

echo "-- photoplugin-run.exe --help"
help=$(wine_run "$tree/photoplugin-run.exe" --help | tr -d '\r')
grep -qF 'own status (0, 1 or -1)' <<<"$help" || fail "the help gives other exit codes: $help"
grep -qF 'photoplugin.dll in this program'"'"'s folder' <<<"$help" ||
    fail "the help names another module: $help"

echo "-- the typical request"
key='HKCU\Software\torvanel\Office\6.0\Common'
suite="$work/Demo Suite"
mkdir -p "$suite/office6"
cp "$tree/stand-in-launcher/vrnlaunch.exe" "$suite/"
cmake/wine-run.sh "$prefix" reg add "$key" /v InstallRoot /t REG_SZ /d "Z:$suite/office6" /f \
    >/dev/null 2>&1 || fail "cannot write the setting into the prefix's registry"
# Waits for the stand-in's record and checks that it received the typical request.
expect_request() {
    local by=$1 record=$work/record.json
    for _ in $(seq 100); do
        [ -s "$record" ] && break
        sleep 0.1
    done
    [ -s "$record" ] || fail "$by: the launcher left no record"
    python3 - "$record" <<'PY' || fail "$by: the launcher received something else: $(cat "$record")"
import json, sys
record = json.load(open(sys.argv[1]))
assert record["arguments"] == [
    "Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll", "/run_app", "/app_id=photo2pdf",
    "/src=photo_menu", "/app_params=Ii9maWxlPUM6XE15IFBpY3R1cmVzXGEuanBnIg=="], record
assert record["workingDirectory"].lower() == "c:\\windows\\system32", record
PY
    rm -f "$record"
    echo "$by: the stand-in launcher received the request"
}
export PHOTOPLUGIN_LAUNCHER_RECORD
PHOTOPLUGIN_LAUNCHER_RECORD=$(windows_path "$work/record.json")
wine_run "$tree/photoplugin-run.exe" /photo2pdf 'C:\My Pictures\a.jpg' -src=menu ||
    fail "photoplugin-run.exe could not start the launcher"
expect_request photoplugin-run.exe
# rundll32 finds the Qt DLLs that the module needs in its current folder.
(cd "$tree" && wine_run 'C:\windows\syswow64\rundll32.exe' photoplugin.dll,EntryPoint \
    /photo2pdf 'C:\My Pictures\a.jpg' -src=menu) || fail "rundll32 failed"
expect_request rundll32
output=$(cd "$tree" && wine_run ./entrypoint-caller.exe | tr -d '\r') || fail "$output"
expect_request "a C host linked against lib/photoplugin.dll.a"
output=$(cd "$tree" && wine_run ./photoplugin-host.exe | tr -d '\r') || fail "the Qt host: $output"
expected='runner KPhotoPluginRunner, run("not-a-plugin") false
KStyleOptionShadowBorder version 1 type 0xF01 colour #DEDEE0'
[ "$output" = "$expected" ] || fail "the Qt host gave: $output"
echo "a Qt host found the runner and made a skin record"

# A host's folder as its developer fills it: the host's programs, exactly the runtime DLLs its
# targets name ($<TARGET_RUNTIME_DLLS>), and the files README.txt says a host needs beside
# photoplugin.dll; nothing else of the ZIP.
readme_files=$(python3 - "$tree/README.txt" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read().replace("\r\n", "\n")
paragraph = text[text.index("Put photoplugin.dll beside"):].split("\n\n")[0]
print("\n".join(name.replace("\\", "/") for name in re.findall(r"[\w\\.-]+\.dll", paragraph)))
PY
)
grep -qxF photoplugin-metatypes.dll <<<"$readme_files" ||
    fail "README.txt does not list photoplugin-metatypes.dll beside photoplugin.dll"
# fill_folder FOLDER RUNTIME_DLLS_FILE PROGRAM...
fill_folder() {
    local folder=$1 dlls=$2 dll name
    shift 2
    mkdir -p "$folder"
    cp "$@" "$folder/"
    while read -r dll; do
        [ -z "$dll" ] || cp "$dll" "$folder/"
    done <"$dlls"
    while read -r name; do
        mkdir -p "$folder/$(dirname "$name")"
        cp "$tree/$name" "$folder/$name"
    done <<<"$readme_files"
}

echo "-- a Qt host with its runtime DLLs and README.txt's list"
grep -qx '.*/photoplugin-metatypes\.dll' "$work/host/runtime-dlls.txt" ||
    fail "the host's runtime DLLs leave out photoplugin-metatypes.dll: $(cat "$work/host/runtime-dlls.txt")"
fill_folder "$work/qt-host" "$work/host/runtime-dlls.txt" "$work/host/photoplugin-host.exe" \
    "$work/host/skinuser.dll"
output=$(cd "$work/qt-host" && wine_run ./photoplugin-host.exe | tr -d '\r') ||
    fail "the Qt host in its own folder: $output"
[ "$output" = "$expected" ] || fail "the Qt host in its own folder gave: $output"
echo "the Qt host found the runner with exactly its runtime DLLs and README.txt's files"

echo "-- a host of EntryPoint alone, built without Qt"
cmake -S tests/package/entrypoint-host -B "$work/entrypoint-host" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-i686-w64-mingw32.cmake" \
    -DPHOTOPLUGIN_QT_WINDOWS_PREFIX="$work/no-qt" -DCMAKE_PREFIX_PATH="$tree" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/entrypoint-host.log" 2>&1 ||
    fail "$(cat "$work/entrypoint-host.log")"
cmake --build "$work/entrypoint-host" >"$work/entrypoint-host.log" 2>&1 ||
    fail "$(cat "$work/entrypoint-host.log")"
for dll in photoplugin.dll photoplugin-metatypes.dll; do
    grep -qx ".*/$dll" "$work/entrypoint-host/runtime-dlls.txt" ||
        fail "the runtime DLLs of photoplugin::entrypoint leave out $dll"
done
fill_folder "$work/entrypoint-only" "$work/entrypoint-host/runtime-dlls.txt" \
    "$work/entrypoint-host/entrypoint-only-caller.exe"
output=$(cd "$work/entrypoint-only" && wine_run ./entrypoint-only-caller.exe | tr -d '\r') ||
    fail "the host of photoplugin::entrypoint: $output"
expect_request "a host of photoplugin::entrypoint"
