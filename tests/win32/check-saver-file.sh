#!/bin/bash
# Checks a Windows saver file as Windows would find it: the GUI subsystem, the icon group
# IDI_ICON1 and a version block among its resources, and imports of DLLs that every Windows has,
# so that the one file runs where it is copied. Usage: check-saver-file.sh PROGRAM
set -u
program=$1
headers=$(x86_64-w64-mingw32-objdump -p "$program") || exit 1
failed=0
fail() {
    echo "FAIL $*"
    failed=1
}

grep -q -E '^Subsystem\s.*\(Windows GUI\)' <<<"$headers" || fail "not for the GUI subsystem"
# Resource type 14 is an icon group, 16 a version block.
grep -q ': IDI_ICON1, Value' <<<"$headers" || fail "no icon group IDI_ICON1"
grep -q -E 'Entry: ID: 0x000010, ' <<<"$headers" || fail "no version block"

system='advapi32|comdlg32|dwmapi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|opengl32'
system+='|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|wtsapi32|ws2_32|mpr|setupapi'
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
echo "Imports:" $imports
for dll in $imports; do
    grep -q -x -E "($system)\.dll" <<<"$dll" || fail "imports $dll, which Windows does not have"
done
[ $failed = 0 ] && echo "PASS $(stat -c %s "$program") bytes"
exit $failed
