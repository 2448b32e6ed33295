#!/usr/bin/env bash
# Runs inside a clean Debian root, as root (scripts/test-install.sh puts it there): the packaging
# page's commands, block by block in the page's order, each as root or as the normal user "user"
# as the page says, in the folder that holds the packages (root) or in the user's home (user);
# then, as that user, the tools started by name from PATH; then the page's removal commands, and
# a search for anything the packages left: package state, their files, ldconfig's cache.
#   clean_root_test.sh FOLDER   (FOLDER: packages/*.deb, commands/NN-GROUP.sh, pe/one.dll)
set -euo pipefail
folder=$1
export DEBIAN_FRONTEND=noninteractive
# The page's apt commands are written for a person who answers apt's question.
echo 'APT::Get::Assume-Yes "true";' >/etc/apt/apt.conf.d/90clean-root-test

fail() {
    echo "clean root: $*" >&2
    exit 1
}

# A normal user with a home of its own; setpriv (util-linux, essential) runs its commands.
echo 'user:x:1000:1000:user:/home/user:/bin/bash' >>/etc/passwd
echo 'user:x:1000:' >>/etc/group
mkdir -p /home/user
cp "$folder/pe/one.dll" /home/user/one.dll
chown -R 1000:1000 /home/user
as_user() {
    (cd /home/user && setpriv --reuid=1000 --regid=1000 --clear-groups \
        env -i HOME=/home/user USER=user LOGNAME=user PATH=/usr/local/bin:/usr/bin:/bin \
        LANG=C.UTF-8 bash -euo pipefail "$@")
}

run_block() {
    local block=$1
    echo "-- $(basename "$block"):"
    case $block in
    *-user.sh) as_user "$block" ;;
    *-root.sh | *-removal.sh) (cd "$folder/packages" && bash -euo pipefail "$block") ;;
    *) fail "$block: a block for no one" ;;
    esac || fail "$(basename "$block") failed:"$'\n'"$(cat "$block")"
}

for block in "$folder"/commands/*.sh; do
    case $block in
    *-root.sh | *-user.sh) run_block "$block" ;;
    esac
done

# What the packages installed, to look for after they are gone.
packages=(libphotoplugin1 libphotoplugin-dev photoplugin-tools)
dpkg -L "${packages[@]}" | grep -vx "/\." | sort -u >"$folder/files"

# The tools as a user starts them: by name, from any folder.
system_dir=$(dirname "$(dpkg -L libphotoplugin1 | grep '/photoplugin/version\.so$')")
cat >"$folder/tools.sh" <<CHECKS
set -x
cd /tmp
[ "\$(command -v photoplugin-run)" = /usr/bin/photoplugin-run ]
photoplugin-run --version | grep -q '^photoplugin-run [0-9]'
photoplugin-tool --version | grep -q '^photoplugin-tool [0-9]'
# Without a setting the dry run would fail (status 1), but it names the system directory.
plan=\$(photoplugin-run --dry-run /photo2pdf a.jpg || true)
grep -qxF 'working directory: $system_dir' <<<"\$plan"
[ "\$(photoplugin-tool version ~/one.dll FileVersion)" = 1.2.3.4 ]
# No registry file: the locator falls back to the executable's own folder.
[ "\$(photoplugin-tool locate)" = "root=/usr/bin"$'\\n'"edition=suite" ]
CHECKS
echo "-- the tools started by name from PATH:"
as_user "$folder/tools.sh" || fail "the tools started by name gave other answers:"$'\n'"$(
    cat "$folder/tools.sh")"

for block in "$folder"/commands/*-removal.sh; do
    run_block "$block"
done
rm /etc/apt/apt.conf.d/90clean-root-test

# Nothing of the packages is left: dpkg knows none of them, none of their files is there (a
# folder may stay while another package owns it), and ldconfig has forgotten the library.
echo "-- what the packages left:"
known=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" 2>/dev/null || true)
[ -z "$known" ] || fail "dpkg still knows: $known"
left=()
while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path/")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <"$folder/files"
while read -r path; do
    left+=("$path")
done < <(find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /home -o \
    -path "$folder" \) -prune -o -name '*photoplugin*' -print)
[ "${#left[@]}" = 0 ] || fail "left behind: ${left[*]}"
! ldconfig -p | grep -q libphotoplugin || fail "ldconfig's cache still lists libphotoplugin"
echo "nothing of the packages is left"
