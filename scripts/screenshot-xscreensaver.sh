#!/bin/bash
# Makes docs/screenshot-xscreensaver.png: Pavona as xscreensaver runs it, installed under /usr
# in a staging folder, for a user whose settings name a folder of photo-like pictures (made
# here with ImageMagick), after its first page turn. xscreensaver starts no saver as root,
# so as root the user is "nobody".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/deps.sh run
scripts/build.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
DESTDIR="$work/stage" cmake --install build --prefix /usr >/dev/null
home="$work/home"
mkdir -p "$home/Pictures" "$home/.config/pavona" "$home/runtime"
chmod 700 "$home/runtime"
convert -seed 11 -size 1800x1200 plasma:fractal -blur 0x2 -modulate 100,140 "$home/Pictures/lake.jpg"
convert -seed 5 -size 1200x1800 plasma:orange-purple -blur 0x3 "$home/Pictures/vineyard.jpg"
convert -seed 23 -size 1600x1200 plasma:fractal -blur 0x1 -modulate 110,160,40 "$home/Pictures/coast.png"
printf '[General]\nFilePath=%s\n' "$home/Pictures" >"$home/.config/pavona/Pavona.ini"
printf 'mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nfade:\t\tFalse\nsplash:\t\tFalse\nprograms:\t\t\\\n' \
    >"$home/.xscreensaver"
printf '  GL: "Pavona" %s --root \\n\\\n\n' "$work/stage/usr/libexec/xscreensaver/pavona" \
    >>"$home/.xscreensaver"
as_user=(env -i HOME="$home" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$home/runtime")
if [ "$(id -u)" = 0 ]; then
    chown -R nobody:nogroup "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${as_user[@]}")
fi
PAVONA_TEST_SCREEN=1280x800x24 tests/with-xvfb.sh bash -c '
    shift_user=("${@:2}")
    "${shift_user[@]}" DISPLAY="$DISPLAY" xscreensaver -no-splash 2>/dev/null &
    until "${shift_user[@]}" DISPLAY="$DISPLAY" xscreensaver-command -activate 2>/dev/null; do
        sleep 0.5
    done
    sleep 11
    import -window root "$1/screen.png"
    "${shift_user[@]}" DISPLAY="$DISPLAY" xscreensaver-command -exit
    wait
' _ "$work" "${as_user[@]}"
mkdir -p docs
convert "$work/screen.png" -crop 900x720+190+40 +repage docs/screenshot-xscreensaver.png
echo "docs/screenshot-xscreensaver.png"
