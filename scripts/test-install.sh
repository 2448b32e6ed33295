#!/usr/bin/env bash
# The Debian packages as a user meets them: a minimal Debian root made with mmdebstrap
# (--variant=minbase, the machine's own release) from the package sources of this machine's apt
# configuration; in it, tests/package/clean_root_test.sh runs the commands of docs/packaging.md
# as written (apt installs the three packages and a compiler, a normal user hands a request to
# the stand-in launcher and builds two hosts), starts the tools by name from PATH, purges the
# packages and looks for anything they left. The packages are those of
# scripts/package-deb.sh (built first when missing). When no package source answers, says so in
# one line and ends with status 0. The root is a temporary folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PHOTOPLUGIN_PACKAGE_BUILD_DIR:-build-deb}

echo "== install test in a clean Debian root"
packages=(libphotoplugin1 libphotoplugin-dev photoplugin-tools)
version=$(dpkg-parsechangelog -SVersion)
arch=$(dpkg --print-architecture)
debs=()
for package in "${packages[@]}"; do
    debs+=("$build/package/${package}_${version}_$arch.deb")
done
if ! ls "${debs[@]}" >/dev/null 2>&1; then
    echo "building the packages first (scripts/package-deb.sh)"
    bash scripts/package-deb.sh >/dev/null
fi

# The package sources: the files that hold the machine's apt entries, and apt's acquire
# settings (proxies, validity of old release files) as the machine has them. (The formats are
# apt's own, not expanded here.)
# shellcheck disable=SC2016
mapfile -t sources < <(apt-get indextargets --format '$(SOURCESENTRY)' 'Identifier: Packages' |
    sed 's/:[0-9]*$//' | sort -u)
# shellcheck disable=SC2016
mapfile -t releases < <(apt-get indextargets --format '$(BASE_URI)' 'Identifier: Packages' |
    sort -u)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
answering=0
for release in "${releases[@]}"; do
    if /usr/lib/apt/apt-helper -o Acquire::http::Timeout=15 -o Acquire::Retries=0 \
        download-file "${release}InRelease" "$work/InRelease" >/dev/null 2>&1; then
        answering=$((answering + 1))
    fi
    rm -f "$work/InRelease"
done
if [ "${#sources[@]}" = 0 ] || [ "$answering" = 0 ]; then
    echo "install test: skipped, no package source answers (${#releases[@]} configured)"
    exit 0
fi

mkdir -p "$work/test/packages" "$work/test/commands" "$work/test/pe"
cp "${debs[@]}" "$work/test/packages/"
cp fuzz/corpus/pe/one.dll "$work/test/pe/"
bash scripts/doc-commands.sh docs/packaging.md "$work/commands"
cp "$work"/commands/*-root.sh "$work"/commands/*-user.sh "$work"/commands/*-removal.sh \
    "$work/test/commands/"
cp tests/package/clean_root_test.sh "$work/test/"
apt-config dump Acquire >"$work/acquire.conf"
# shellcheck disable=SC1091
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

# The minimal base and nothing else: the packages, their dependencies and the compilers for the
# hosts come through the page's apt commands; apt installs no recommended packages here. apt
# inside the root reaches a source over https only with the certificates.
options=(--variant=minbase --aptopt="$work/acquire.conf"
    --aptopt='APT::Install-Recommends "false"')
case " ${releases[*]}" in
*" https://"*) options+=(--include=ca-certificates) ;;
esac
# What happens in the root goes to a log, shown when the test fails; the steps of mmdebstrap
# and the page's blocks are said as they begin.
log="$build/install-test.log"
echo "making a minimal $suite root with mmdebstrap; in it the page's commands and the purge"
status=0
# The hook's "$1" is the root, which mmdebstrap gives it.
# shellcheck disable=SC2016
mmdebstrap "${options[@]}" --customize-hook="copy-in $work/test /srv" \
    --customize-hook='chroot "$1" bash /srv/test/clean_root_test.sh /srv/test' \
    "$suite" /dev/null "${sources[@]}" 2>&1 | tee "$log" |
    grep --line-buffered -E '^(I: [a-z]+ing |-- .*:$)' | sed -u 's/^/  /' || status=${PIPESTATUS[0]}
if [ "$status" != 0 ]; then
    tail -n 40 "$log" >&2
    echo "install test: failed (the whole log: $log)" >&2
    exit 1
fi
echo "the packages installed, ran, built two hosts and went without a trace in a clean root"
