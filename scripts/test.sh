#!/bin/bash
# Installs what is missing, builds, and runs the whole test suite with CTest.
# With PAVONA_WINDOWS=0 the Windows saver and its tests under Wine are left out. Otherwise the
# Windows saver is built too; the first run on a machine builds Qt for Windows for it, once.
# That first build gets PAVONA_WINDOWS_MINUTES (default 65) so that the whole run stays within
# what a CI job allows; past that this run leaves the Windows part out, says so, and the next
# run goes on building where this one stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
windows_saver=
if [ "${PAVONA_WINDOWS:-1}" != 0 ]; then
    status=0
    timeout "${PAVONA_WINDOWS_MINUTES:-65}m" scripts/build-windows.sh || status=$?
    # Only running out of time is let pass; a build that fails fails the run.
    if [ "$status" = 0 ]; then
        windows_saver=$PWD/build-windows/Pavona.scr
    elif [ "$status" = 124 ]; then
        echo "The Windows saver was not built within ${PAVONA_WINDOWS_MINUTES:-65} minutes:" \
             "its tests are skipped in this run." >&2
    else
        exit "$status"
    fi
fi
scripts/build.sh -DBUILD_TESTING=ON -DPAVONA_BUILD_BENCHMARKS=ON -DPAVONA_WINDOWS_SAVER="$windows_saver"
cd build
ctest --output-on-failure -j"$(nproc)"
