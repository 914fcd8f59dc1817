#!/bin/bash
# Builds the self-contained Windows saver, build-windows/Pavona.scr, on Debian with MinGW-w64.
# Qt for Windows is no Debian package, so a static Qt is built once from Debian's own Qt source
# into a cache outside the checkout, keyed by the Qt version and its configure options; later
# runs find it there and only build the program.
# Usage: build-windows.sh [--qt-only]
# PAVONA_WINDOWS_QT_CACHE overrides the cache folder (default ~/.cache/pavona).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
scripts/deps.sh windows

qt_version=5.15.8
target=x86_64-w64-mingw32
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${PAVONA_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$home/.cache}/pavona}
# Everything is linked in, the C++ run time included, so that the one file runs on any Windows.
# The tablet header that the Windows plugin wants is not in Debian's source, so no tablet events.
qt_options=(-xplatform win32-g++ -opensource -confirm-license -static -static-runtime -release
            -opengl desktop -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz
            -no-feature-tabletevent -no-dbus -no-icu -no-pkg-config -no-feature-sql
            -no-feature-network -nomake examples -nomake tests)
# Only what the saver links: the modules and the host tools come with these targets.
qt_modules=(sub-widgets sub-concurrent sub-winmain sub-platformsupport sub-3rdparty-libjpeg)
qt_plugins=(platforms/windows imageformats/gif imageformats/ico imageformats/jpeg
            styles/windowsvista)
key=$(printf '%s\n' "$qt_version" "${qt_options[@]}" "${qt_modules[@]}" "${qt_plugins[@]}" |
      sha256sum | cut -c1-12)
qt=$cache/qt-$qt_version-$key

fetch_qt_source() {
    local sources=$cache/src
    [ -x "$sources/qtbase/configure" ] && return
    mkdir -p "$sources"
    if ! apt-get source --print-uris qtbase-opensource-src 2>/dev/null | grep -q orig; then
        # The same mirror as the binary packages, for the source of the same Qt.
        if [ -e /etc/apt/sources.list.d/debian.sources ]; then
            sed -e 's/^Types: deb$/Types: deb-src/' -e 's/^Suites: .*/Suites: bookworm/' \
                -e '/^#/d' -e '/^$/q' /etc/apt/sources.list.d/debian.sources \
                >/etc/apt/sources.list.d/pavona-qt-source.sources
        else
            local mirror
            mirror=$(awk '$1 == "deb" { print $2; exit }' /etc/apt/sources.list)
            echo "deb-src ${mirror:-http://deb.debian.org/debian} bookworm main" \
                >/etc/apt/sources.list.d/pavona-qt-source.list
        fi
        apt-get -o DPkg::Lock::Timeout=900 update -qq
    fi
    (cd "$sources" && apt-get source --download-only qtbase-opensource-src &&
     rm -rf qtbase && dpkg-source -x --no-check qtbase-opensource-src_"$qt_version"*.dsc qtbase)
}

# Qt's win32-g++ make configuration names its tools by one prefix; the posix-threads compilers
# have a suffix.
make_toolchain() {
    local tools=$qt/toolchain tool
    mkdir -p "$tools"
    for tool in ar as ld nm objcopy objdump ranlib strip windres; do
        ln -sf "/usr/bin/$target-$tool" "$tools/$target-$tool"
    done
    ln -sf "/usr/bin/$target-gcc-posix" "$tools/$target-gcc"
    ln -sf "/usr/bin/$target-g++-posix" "$tools/$target-g++"
}

# The prefix is the build folder itself, so nothing is installed (installing recompiles Gui).
build_qt() {
    [ -e "$qt/complete" ] && return
    fetch_qt_source
    make_toolchain
    mkdir -p "$qt/build"
    cd "$qt/build"
    [ -e Makefile ] ||
        MAKEFLAGS=-j2 nice -n 15 "$cache/src/qtbase/configure" -prefix "$qt/build" \
            "${qt_options[@]}" -device-option CROSS_COMPILE="$qt/toolchain/$target-"
    # The modules' own makefiles come with their targets.
    [ -e src/Makefile ] || (cd src && "$qt/build/bin/qmake" "$cache/src/qtbase/src/src.pro")
    nice -n 15 make -j2 -C src "${qt_modules[@]}"
    local plugin
    for plugin in "${qt_plugins[@]}"; do
        mkdir -p "src/plugins/$plugin"
        (cd "src/plugins/$plugin" &&
         "$qt/build/bin/qmake" "$cache/src/qtbase/src/plugins/$plugin/$(basename "$plugin").pro" &&
         nice -n 15 make -j2)
    done
    touch "$qt/complete"
    cd "$source"
}

# One build of a given Qt at a time, should two checkouts ask for it together.
mkdir -p "$cache"
(
    flock 9
    time build_qt
) 9>"$cache/qt-$qt_version-$key.lock"
[ "${1:-}" = --qt-only ] && exit 0

# The program alone: the tests and benchmarks drive it from Linux.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$qt/build" -DCMAKE_PREFIX_PATH="$qt/build" \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build build-windows --target Pavona -j2
echo "Built $source/build-windows/Pavona.scr with Qt for Windows from $qt/build"
