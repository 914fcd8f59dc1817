#!/bin/bash
# Runs one command against a private Xvfb on a free display, then stops the server.
set -u
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
# PAVONA_TEST_SCREEN may name several sizes, one X screen each.
screens=()
for size in ${PAVONA_TEST_SCREEN:-800x600x24}; do
    screens+=(-screen "$((${#screens[@]} / 3))" "$size")
done
Xvfb -displayfd 3 "${screens[@]}" -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
# Settings that a test writes without a file beside the program stay in this run.
export XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$@"
