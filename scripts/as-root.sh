#!/bin/bash
# Runs the command given as root: as it is when you are root, through sudo otherwise, so that
# the README's lines work as written on a machine with root alone and on one with sudo.
set -euo pipefail
if [ "$(id -u)" = 0 ]; then
    exec "$@"
fi
if ! command -v sudo >/dev/null; then
    echo "as-root.sh: this needs root; run it as root, or install sudo" >&2
    exit 1
fi
exec sudo "$@"
