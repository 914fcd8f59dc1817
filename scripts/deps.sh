#!/bin/bash
# Installs the Debian packages that building, running or testing needs and that are missing;
# as root, or through sudo when run by another user.
# Usage: deps.sh build|run|package|test|windows
set -euo pipefail

# The build also makes the tests and benchmarks, which drive X through XTest.
packages=(cmake g++ make pkg-config qtbase5-dev qtbase5-dev-tools libgl-dev libgl1-mesa-dri
          libx11-dev libxcb1-dev libxcb-xtest0-dev fonts-dejavu-core fontconfig)
# The Windows saver: the posix-threads cross compilers, the tools that fetch and unpack
# Debian's Qt source for the static Qt it links (checked against Debian's keyring), and NSIS
# for its setup program.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev xz-utils make g++ cmake
         debian-archive-keyring nsis)
case "${1:-build}" in
windows) packages=("${windows[@]}") ;;
run) packages+=(xvfb x11-apps x11-utils xdotool imagemagick) ;;
# cpack's Debian package takes its dependencies from dpkg-shlibdeps.
package) packages+=(dpkg-dev) ;;
# The Windows checks: a cross compiler and resource compiler, and Wine to run what they build.
# The Linux install: the Debian package tools and checkers, and the real xscreensaver and
# mate-screensaver (in a D-Bus session of its own). A picture folder that stops answering: a
# FUSE file system in Python.
test) packages+=(xvfb locales g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
                 wine64 dpkg-dev lintian desktop-file-utils libxml2-utils groff-base
                 xscreensaver xscreensaver-gl mate-screensaver dbus fuse3 python3-fusepy
                 "${windows[@]}")
      # Every picture format the installed Qt plugins read, and HEIC fixtures made at test time.
      packages+=(qt5-image-formats-plugins kimageformat-plugins libheif-examples) ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    # As root, or through sudo for anyone else.
    as_root=$(dirname "$0")/as-root.sh
    "$as_root" apt-get update -qq
    "$as_root" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
