#!/bin/bash
# Builds the self-contained Windows saver, build-windows/Pavona.scr, on Debian with MinGW-w64.
# Qt for Windows is no Debian package, so a static Qt is built once from Debian's own Qt source
# into a cache outside the checkout, keyed by the Qt version and its configure options; later
# runs find it there and only build the program.
# Qt's WebP and TIFF plugins are built on top of that Qt, from the Qt module vendored in
# third_party/qtimageformats, into a cache of their own.
# Then it builds the setup program, build-windows/Pavona-<version>-setup.exe, with NSIS, and
# writes the licences of what Pavona.scr contains into build-windows/THIRD-PARTY-NOTICES.txt.
# Usage: build-windows.sh [--qt-only]
# PAVONA_WINDOWS_QT_CACHE overrides the cache folder (default ~/.cache/pavona);
# PAVONA_OS_RELEASE names the os-release file that tells the system (default /etc/os-release).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD

# Earlier versions of this script added a deb-src entry to the system's package sources for
# good; the system's sources are left alone now.
remove_old_source_entry() {
    local entry
    for entry in /etc/apt/sources.list.d/pavona-qt-source.sources \
                 /etc/apt/sources.list.d/pavona-qt-source.list; do
        [ -e "$entry" ] || continue
        echo "Removing $entry, which an earlier version of this script added."
        rm -f "$entry"
    done
}

# The compilers, the Qt source and the package names are Debian 12's: elsewhere say so before
# anything is changed, and change nothing but the removal above.
os_release=${PAVONA_OS_RELEASE:-/etc/os-release}
if ! (. "$os_release" && [ "${ID:-}" = debian ] && [ "${VERSION_ID:-}" = 12 ]) 2>/dev/null; then
    system=$( (. "$os_release" && echo "${PRETTY_NAME:-${ID:-}}") 2>/dev/null || true)
    echo "build-windows.sh builds on Debian 12 (bookworm) only, with its MinGW-w64 compilers" \
         "and its Qt 5.15.8 source; this system is ${system:-unknown}. Nothing was built or" \
         "installed." >&2
    remove_old_source_entry
    exit 1
fi
remove_old_source_entry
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
# Qt's image-format module: its key covers the Qt it extends, the module's archive, its patches
# and the plugins, so that a change of these builds them again and reuses the Qt.
formats_source=$source/third_party/qtimageformats
formats_archive=$formats_source/qtimageformats-everywhere-src-$qt_version.tar.xz
formats_plugins=(webp tiff)
formats_options=(-qt-webp -qt-tiff -no-mng -no-jasper)
formats_key=$( { echo "$key"; cat "$formats_archive" "$formats_source"/patches/*;
                 printf '%s\n' "${formats_plugins[@]}" "${formats_options[@]}"; } |
              sha256sum | cut -c1-12)
formats=$cache/qtimageformats-$qt_version-$formats_key

# Debian's Qt source comes through an apt configuration of the cache's own, so that the
# system's package sources stay as they are; apt checks its index against Debian's keyring and
# the files against the index.
apt_dir=$cache/apt
private_apt() {
    # The cache may lie where apt's own download user cannot write: download as this user.
    apt-get -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::Cache="$apt_dir/cache" -o Acquire::Languages=none \
        -o APT::Sandbox::User="$(id -un)" "$@"
}

# The mirror of the system's own Debian packages, for the source of the same Qt.
debian_mirror() {
    local mirror=
    if [ -e /etc/apt/sources.list.d/debian.sources ]; then
        mirror=$(awk '$1 == "URIs:" { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
    elif [ -e /etc/apt/sources.list ]; then
        mirror=$(awk '$1 == "deb" && $2 !~ /^\[/ { print $2; exit }' /etc/apt/sources.list)
    fi
    echo "${mirror:-http://deb.debian.org/debian}"
}

fetch_qt_source() {
    local sources=$cache/src
    [ -x "$sources/qtbase/configure" ] && return
    mkdir -p "$sources" "$apt_dir/sources.list.d" "$apt_dir/lists/partial" \
             "$apt_dir/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(debian_mirror)" \
         "bookworm main" >"$apt_dir/sources.list"
    private_apt -qq update
    (cd "$sources" && private_apt -qq source --download-only qtbase-opensource-src &&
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

# The plugins with the libraries bundled in the module, patched as its README says. They are
# built into the module's own build folder (force_independent), not into the cached Qt, which
# stays as it is for every other checkout.
build_formats() {
    [ -e "$formats/complete" ] && return
    # A build cut short goes on where it stopped; the sources are unpacked and patched once.
    if [ ! -e "$formats/src/.patched" ]; then
        rm -rf "$formats"
        mkdir -p "$formats/src"
        tar -xf "$formats_archive" -C "$formats/src" --strip-components=1
        local patch folder
        while read -r patch folder; do
            case $patch in '' | '#'*) continue ;; esac
            patch -s -p1 -d "$formats/src/$folder" <"$formats_source/patches/$patch"
        done <"$formats_source/patches/series"
        touch "$formats/src/.patched"
    fi
    # The TIFF plugin takes zlib from Qt's own copy, through qtbase's zlib header module,
    # which nothing else of the saver's Qt needs: made once in the cached Qt (headers and a
    # module file, no change of its libraries), under its lock.
    [ -e "$qt/build/mkspecs/modules/qt_lib_zlib_private.pri" ] ||
        (flock 8 && cd "$qt/build/src/corelib" &&
         "$qt/build/bin/qmake" -o Makefile.qtzlib "$cache/src/qtbase/src/corelib/qtzlib.pro" &&
         make -f Makefile.qtzlib) 8>"$cache/qt-$qt_version-$key.lock"
    mkdir -p "$formats/build"
    cd "$formats/build"
    # The module's configuration (which bundled libraries), then each plugin on its own.
    [ -e Makefile ] ||
        nice -n 15 "$qt/build/bin/qmake" CONFIG+=force_independent \
            "$formats/src/qtimageformats.pro" -- "${formats_options[@]}"
    local plugin
    for plugin in "${formats_plugins[@]}"; do
        mkdir -p "src/plugins/imageformats/$plugin"
        (cd "src/plugins/imageformats/$plugin" &&
         { [ -e Makefile ] ||
           "$qt/build/bin/qmake" CONFIG+=force_independent \
               "$formats/src/src/plugins/imageformats/$plugin/$plugin.pro"; } &&
         nice -n 15 make -j2)
    done
    touch "$formats/complete"
    cd "$source"
}

# One build of a given Qt at a time, should two checkouts ask for it together.
mkdir -p "$cache"
(
    flock 9
    time build_qt
) 9>"$cache/qt-$qt_version-$key.lock"
[ "${1:-}" = --qt-only ] && exit 0
(
    flock 9
    time build_formats
) 9>"$formats.lock"

# The program alone: the tests and benchmarks drive it from Linux.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$qt/build" -DCMAKE_PREFIX_PATH="$qt/build" \
    -DPAVONA_QT_IMAGE_FORMATS="$formats/build" -DBUILD_TESTING=OFF >/dev/null

# One notice a library linked into Pavona.scr: a heading, then its licence files.
notice() {
    local title=$1 file
    shift
    printf '\n%s\n%s\n\n' "$title" "$(sed 's/./=/g' <<<"$title")"
    for file in "$@"; do
        cat "$file"
        echo
    done
}

# Version of a library bundled with Qt, as its attribution file states it; _2 names the Qt
# module's folder (qtbase's by default).
bundled_version() {
    local attribution=${2:-$cache/src/qtbase}/src/3rdparty/$1/qt_attribution.json
    sed -n 's/.*"Version": *"\([^"]*\)".*/\1/p' "$attribution" | head -n 1
}

# What a copy of Pavona.scr passes on, taken from the source that was built.
write_notices() {
    local qtbase=$cache/src/qtbase third=$cache/src/qtbase/src/3rdparty debian
    local formats_third=$formats/src/src/3rdparty
    debian=$(cd "$cache/src" && ls qtbase-opensource-src_"$qt_version"*.dsc | sed 's/_/ /; s/\.dsc$//')
    {
        fmt -w 78 <<EOF
Pavona.scr contains these libraries besides Pavona's own code; their notices and licences
follow. Qt (its modules Core, Gui, Widgets and Concurrent, its Windows platform plugin,
image-format plugins and Windows style) and the libraries bundled with it are built from
Debian's Qt source package, $debian. Qt's WebP and TIFF plugins, with the libwebp and
libtiff bundled in them, are built from Qt's Image Formats module $qt_version, under the same
licence as Qt. The threads of the compiler's run time come from Debian's MinGW-w64 packages.
EOF
        notice "Qt $qt_version, under the GNU Lesser General Public License version 3" \
               "$qtbase/LICENSE.LGPLv3" "$qtbase/LICENSE.GPL3"
        notice "zlib $(bundled_version zlib)" "$third/zlib/LICENSE"
        notice "libpng $(bundled_version libpng)" "$third/libpng/LICENSE"
        notice "libjpeg-turbo $(bundled_version libjpeg) (libjpeg)" "$third/libjpeg/LICENSE" \
               "$third/libjpeg/ijg-license.txt" "$third/libjpeg/zlib-license.txt"
        notice "PCRE2 $(bundled_version pcre2)" "$third/pcre2/LICENCE" "$third/pcre2/LICENCE-SLJIT"
        notice "FreeType $(bundled_version freetype), under the FreeType License" \
               "$third/freetype/docs/FTL.TXT" "$third/freetype/ZLIB-LICENSE.txt"
        notice "HarfBuzz $(bundled_version harfbuzz-ng)" "$third/harfbuzz-ng/COPYING"
        notice "libwebp $(bundled_version libwebp "$formats/src")" \
               "$formats_third/libwebp/COPYING" "$formats_third/libwebp/PATENTS"
        notice "libtiff $(bundled_version libtiff "$formats/src")" \
               "$formats_third/libtiff/COPYRIGHT"
        notice "MinGW-w64 run time (winpthreads, the C run-time start-up code)" \
               /usr/share/doc/mingw-w64-common/copyright
    } >build-windows/THIRD-PARTY-NOTICES.new
    # Rewritten only when it changes, so that the setup program is not made again for nothing.
    if cmp -s build-windows/THIRD-PARTY-NOTICES.new build-windows/THIRD-PARTY-NOTICES.txt; then
        rm build-windows/THIRD-PARTY-NOTICES.new
    else
        mv build-windows/THIRD-PARTY-NOTICES.new build-windows/THIRD-PARTY-NOTICES.txt
    fi
}
write_notices

# The saver, then the setup program that carries it and the notices.
cmake --build build-windows --target Pavona setup -j2
echo "Built $source/build-windows/Pavona.scr with Qt for Windows from $qt/build, its setup" \
     "program and THIRD-PARTY-NOTICES.txt beside it"
