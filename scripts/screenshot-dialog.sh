#!/bin/bash
# Makes docs/screenshot-dialog.png: the settings dialog of a copy of Pavona.scr beside a
# Pavona.ini that names a folder of photo-like pictures (made here with ImageMagick), its
# outlined title lines over the first photo of the live preview.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
scripts/build.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
convert -seed 5 -size 1200x1800 plasma:orange-yellow -blur 0x3 -modulate 115,120 \
    "$work/photos/a-autumn.jpg"
convert -seed 11 -size 1800x1200 plasma:fractal -blur 0x2 -modulate 100,140 "$work/photos/b-lake.jpg"
cp build/Pavona.scr "$work/"
printf '[General]\nFilePath=%s\n' "$work/photos" >"$work/Pavona.ini"
PAVONA_TEST_SCREEN=1024x768x24 tests/with-xvfb.sh bash -c '
    "$1/Pavona.scr" &
    dialog=$!
    sleep 3
    import -window "$(xdotool search --name "^Settings$" | head -1)" "$1/dialog.png"
    kill $dialog
' _ "$work"
mkdir -p docs
cp "$work/dialog.png" docs/screenshot-dialog.png
echo "docs/screenshot-dialog.png"
