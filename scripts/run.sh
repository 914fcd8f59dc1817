#!/bin/bash
# Installs what is missing, builds the saver alone (not the tests or benchmarks), and runs it
# full screen. Without a display it runs under Xvfb for a few page turns and leaves
# screenshots in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Pavona
if [ -n "${DISPLAY:-}" ]; then
    exec build/Pavona.scr /s
fi
tests/with-xvfb.sh bash -c '
    build/Pavona.scr /s &
    saver=$!
    sleep 2
    import -window root build/screenshot-start.png
    sleep 4
    import -window root build/screenshot-turned.png
    xdotool key space
    wait $saver
    echo "Pavona.scr /s ended with exit code $?; screenshots: build/screenshot-start.png build/screenshot-turned.png"
'
