#!/bin/bash
# Makes docs/screenshot-photos.png: the saver, started with "/s" beside a Pavona.ini that
# names a folder of photo-like pictures (made here with ImageMagick), after its first
# page turn, resting on a spread of two pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
scripts/build.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
convert -seed 11 -size 1800x1200 plasma:fractal -blur 0x2 -modulate 100,140 \
    "$work/photos/Bergsee am Morgen.jpg"
convert -seed 5 -size 1200x1800 plasma:orange-purple -blur 0x3 "$work/photos/Herbst – Weinberg.jpg"
convert -seed 23 -size 1600x1200 plasma:fractal -blur 0x1 -modulate 110,160,40 "$work/photos/coast.png"
convert -seed 7 -size 1500x1500 radial-gradient:gold-navy "$work/photos/sunset.jpg"
cp build/Pavona.scr "$work/"
printf '[General]\nFilePath=%s\n' "$work/photos" >"$work/Pavona.ini"
PAVONA_TEST_SCREEN=1280x800x24 tests/with-xvfb.sh bash -c '
    "$1/Pavona.scr" /s &
    saver=$!
    sleep 6.5
    import -window root "$1/screen.png"
    kill $saver
' _ "$work"
mkdir -p docs
convert "$work/screen.png" -crop 900x720+190+40 +repage docs/screenshot-photos.png
echo "docs/screenshot-photos.png"
