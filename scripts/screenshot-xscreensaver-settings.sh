#!/bin/bash
# Makes docs/screenshot-xscreensaver-settings.png: xscreensaver's settings for Pavona as the
# real xscreensaver-settings shows them, from the pavona.xml of this checkout, with a time per
# turn typed in. xscreensaver-settings reads its savers' settings from a fixed system folder:
# this checkout's file is laid over that folder in a mount namespace of this script's own,
# which needs root and changes nothing outside it. xscreensaver refuses root, so the
# settings run as "nobody".
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" != 0 ]; then
    exec bash scripts/as-root.sh bash "$0" "$@"
fi
if [ -z "${PAVONA_IN_NAMESPACE:-}" ]; then
    scripts/deps.sh test
    scripts/deps.sh run
    exec env PAVONA_IN_NAMESPACE=1 unshare -m bash "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
config=/usr/share/xscreensaver/config
mkdir "$work/config" "$work/home" "$work/home/runtime"
cp "$config"/*.xml "$work/config/"
cp resources/linux/pavona.xml "$work/config/"
chmod -R a+rX "$work/config"
mount --make-rprivate /
mount --bind "$work/config" "$config"
printf 'mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nfade:\t\tFalse\nsplash:\t\tFalse\nprograms:\t\t\\\n' \
    >"$work/home/.xscreensaver"
printf '  GL: "Pavona" pavona --root \\n\\\n\n' >>"$work/home/.xscreensaver"
chmod 700 "$work/home/runtime"
chown -R nobody:nogroup "$work/home"
PAVONA_TEST_SCREEN=1280x900x24 tests/with-xvfb.sh bash -c '
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env -i HOME="$1/home"
             PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$1/home/runtime" DISPLAY="$DISPLAY")
    # Without the daemon the settings would open on a warning that it does not run.
    "${as_user[@]}" xscreensaver -no-splash >/dev/null 2>&1 &
    until "${as_user[@]}" xscreensaver-command -version >/dev/null 2>&1; do
        sleep 0.5
    done
    "${as_user[@]}" xscreensaver-settings >/dev/null 2>&1 &
    until xdotool search --name "Pavona Settings" >/dev/null 2>&1; do
        sleep 0.5
    done
    sleep 3
    # "Settings..." of the selected saver; without a window manager its window opens beside
    # the screen.
    xdotool mousemove 983 630 click 1
    sleep 3
    for window in $(xdotool search --onlyvisible --name "Pavona Settings"); do
        case "$(xdotool getwindowgeometry "$window")" in
        *1280x*) ;;
        *) dialog=$window ;;
        esac
    done
    xdotool windowmove "$dialog" 0 0
    sleep 1
    xdotool windowfocus --sync "$dialog"
    # The time per turn typed as a user would.
    geometry=$(xdotool getwindowgeometry "$dialog" | sed -n "s/.*Geometry: //p")
    xdotool mousemove 505 187 click 1 sleep 0.3 type --delay 100 "10"
    xdotool mousemove 0 0
    sleep 1
    import -window root -crop "$geometry+0+0" +repage "$1/settings.png"
    kill %2
    "${as_user[@]}" xscreensaver-command -exit >/dev/null
    wait
' _ "$work"
mkdir -p docs
cp "$work/settings.png" docs/screenshot-xscreensaver-settings.png
echo "docs/screenshot-xscreensaver-settings.png"
