#!/bin/bash
# Runs one Windows program under Wine in a Wine prefix of its own, then ends that prefix's Wine
# processes and removes it. Usage: run-wine.sh WINE WINESERVER PROGRAM [ARGUMENTS...]
# Wine's windows need an X display: run it under with-xvfb.sh.
set -u
wine=$1
wineserver=$2
shift 2
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINESERVER=$wineserver WINEDEBUG=-all
# Debian's Wine server makes the folder of its socket in TMPDIR and leaves it behind; in the
# prefix, it goes with it.
export TMPDIR=$WINEPREFIX/server-tmp
mkdir "$TMPDIR"
trap '"$wineserver" -k 2>/dev/null; "$wineserver" -w 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
# No .NET or HTML engine (there is nothing to install them from) and no debugger window on a
# crash: a crashing program ends with a failure instead.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Making the prefix is most of the time; its messages are kept out of the program's output.
if ! boot=$("$wine" wineboot --init 2>&1); then
    echo "$boot" >&2
    exit 1
fi
output=$WINEPREFIX/output
"$wine" "$@" | tee "$output"
status=${PIPESTATUS[0]}
# Wine's server kills (SIGKILL) a process whose Unix side is still there half a second after
# its last Windows thread ended, which a busy machine can miss; the program had ended by then,
# and its report's last line says how.
if [ "$status" = 137 ] && tail -n 1 "$output" | grep -Eq '^[1-9][0-9]* passed, 0 failed'; then
    echo "NOTE Wine's server killed the program's Unix process after its end" >&2
    status=0
fi
exit "$status"
