#!/bin/bash
# Pavona's saver beside xscreensaver's glslideshow at the same pace (a new picture every 4 s,
# 4 s of panning), each drawing on the whole screen: CPU cores and resident memory of the
# process, three runs, the order alternated. On a 1920 x 1080 server of its own:
#   PAVONA_TEST_SCREEN=1920x1080x24 tests/with-xvfb.sh bench/side_by_side.sh build/Pavona.scr [more...]
# Every Pavona given is measured, for example the build before a change beside the one after.
set -u
warm=${WARM_UP_SECONDS:-6}
measure=${MEASURE_SECONDS:-20}
slideshow=/usr/libexec/xscreensaver/glslideshow

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Runs one command, prints "name cores KiB".
measure_one() {
    local name=$1
    shift
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep "$warm"
    local before
    before=$(cpu_ticks "$pid")
    sleep "$measure"
    local after rss
    after=$(cpu_ticks "$pid")
    rss=$(rss_kib "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null
    awk -v n="$name" -v b="$before" -v a="$after" -v s="$measure" -v t="$(getconf CLK_TCK)" \
        -v r="$rss" 'BEGIN { printf "| %s | %.3f | %d |\n", n, (a - b) / t / s, r / 1024 }'
}

echo "| program | CPU, cores | resident, MiB |"
echo "| --- | --- | --- |"
for run in 1 2 3; do
    programs=("$@" glslideshow)
    # Odd runs start with Pavona, even ones with glslideshow.
    if [ $((run % 2)) -eq 0 ]; then
        programs=(glslideshow "$@")
    fi
    for program in "${programs[@]}"; do
        if [ "$program" = glslideshow ]; then
            measure_one "glslideshow, run $run" "$slideshow" -root -duration 4 -pan 4
        else
            measure_one "$program, run $run" "$program" --root
        fi
    done
done
