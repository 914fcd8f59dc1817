#!/bin/bash
# Checks that scripts/build-windows.sh leaves the system's package sources alone: after a
# build (which has run before this check) no source entry of its own is left under /etc/apt,
# and on a system that is not Debian 12 it says so and stops before it changes anything.
# Usage: check-build-script.sh SOURCE_DIR
set -u
script=$1/scripts/build-windows.sh
failed=0
fail() {
    echo "FAIL $*"
    failed=1
}

for entry in /etc/apt/sources.list.d/pavona-qt-source.*; do
    [ -e "$entry" ] && fail "$entry is left in the system's package sources"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' 'PRETTY_NAME="Ubuntu 24.04.1 LTS"' 'NAME="Ubuntu"' 'VERSION_ID="24.04"' 'ID=ubuntu' \
    'ID_LIKE=debian' >"$work/os-release"
before=$(ls -l --time-style=full-iso -R /etc/apt 2>&1)
PAVONA_OS_RELEASE=$work/os-release PAVONA_WINDOWS_QT_CACHE=$work/cache PATH=/usr/bin:/bin \
    "$script" >"$work/out" 2>&1
status=$?
[ "$status" != 0 ] || fail "it went on, on Ubuntu 24.04"
grep -q "Debian 12" "$work/out" && grep -q "Ubuntu 24.04.1 LTS" "$work/out" ||
    fail "it did not say that it needs Debian 12 and what this system is: $(cat "$work/out")"
[ -e "$work/cache" ] && fail "it made its cache folder"
[ "$before" = "$(ls -l --time-style=full-iso -R /etc/apt 2>&1)" ] || fail "it changed /etc/apt"
[ $failed = 0 ] && echo "PASS: $(head -n 1 "$work/out")"
exit $failed
