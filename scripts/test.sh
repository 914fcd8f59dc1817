#!/bin/bash
# Installs what is missing, builds, and runs the whole test suite with CTest.
# With PAVONA_WINDOWS=0 the Windows saver and its tests under Wine are left out. Otherwise the
# Windows saver is built too; the first run on a machine builds Qt for Windows for it, once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
if [ "${PAVONA_WINDOWS:-1}" = 0 ]; then
    scripts/build.sh -DPAVONA_WINDOWS_SAVER=
else
    scripts/build-windows.sh
    scripts/build.sh -DPAVONA_WINDOWS_SAVER="$PWD/build-windows/Pavona.scr"
fi
cd build
ctest --output-on-failure -j"$(nproc)"
