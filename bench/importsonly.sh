#!/usr/bin/env bash
# Makes the module's "imports only" library: no code that runs, but the same libraries needed in
# the same order and the same dynamic relocations as the module (each symbol reference of its
# kind, in the module's order, and as many relocations to itself), so its load is what binding
# the module's imports costs the loader.
#
#   importsonly.sh MODULE OUTPUT C-COMPILER
set -euo pipefail
module=$1
output=$2
compiler=$3
source=$output.S

{
    echo '.text'
    echo 'never_run:' # takes the GOT and PLT references; never called
    readelf -W -r "$module" | awk '
        $3 == "R_X86_64_GLOB_DAT" { sub(/@.*/, "", $5); print "    movq " $5 "@GOTPCREL(%rip), %rax" }
        $3 == "R_X86_64_JUMP_SLOT" { sub(/@.*/, "", $5); print "    call " $5 "@PLT" }'
    echo '    ret'
    echo '.data'
    echo '.balign 8'
    echo 'own_data:'
    readelf -W -r "$module" | awk '
        $3 == "R_X86_64_64" {
            sub(/@.*/, "", $5)
            print "    .quad " $5 ($6 == "+" ? " + 0x" $7 : "")
        }
        $3 == "R_X86_64_RELATIVE" { print "    .quad own_data" }'
    # The weak references stay weak.
    readelf -W --dyn-syms "$module" | awk '$5 == "WEAK" && $7 == "UND" {
        sub(/@.*/, "", $8); print ".weak " $8 }'
    echo '.section .note.GNU-stack,"",@progbits'
} >"$source"

needed=()
while read -r library; do
    needed+=("-l:$library")
done < <(readelf -W -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
"$compiler" -shared -nostartfiles -nodefaultlibs -o "$output" "$source" -Wl,--no-as-needed \
    "${needed[@]}"
