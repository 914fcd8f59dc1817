#!/bin/bash
# Checks the notices that go with the Windows saver: each library linked into it is named,
# followed by the text of its licence. Usage: check-notices.sh THIRD-PARTY-NOTICES.txt
set -u
notices=$1
[ -s "$notices" ] || { echo "FAIL $notices is missing or empty"; exit 1; }
failed=0
# A library's heading, and a line that only its licence text holds.
while IFS='|' read -r heading licence; do
    if ! grep -q -E "^$heading" "$notices"; then
        echo "FAIL no heading for $heading"
        failed=1
    elif ! grep -q -F "$licence" "$notices"; then
        echo "FAIL the licence of $heading lacks: $licence"
        failed=1
    fi
done <<'TABLE'
Qt 5\.15\.8, under the GNU Lesser General Public License version 3|GNU LESSER GENERAL PUBLIC LICENSE
Qt 5\.15\.8, under the GNU Lesser General Public License version 3|The Qt Toolkit is Copyright
Qt 5\.15\.8, under the GNU Lesser General Public License version 3|GNU GENERAL PUBLIC LICENSE
zlib [0-9]|Jean-loup Gailly and Mark Adler
libpng [0-9]|PNG Reference Library License
libjpeg-turbo [0-9]|the Independent JPEG Group
PCRE2 [0-9]|University of Cambridge
FreeType [0-9]|The FreeType Project LICENSE
HarfBuzz [0-9]|HarfBuzz is licensed under the so-called "Old MIT" license
libwebp [0-9]|Copyright (c) 2010, Google Inc. All rights reserved.
libwebp [0-9]|Additional IP Rights Grant (Patents)
libtiff [0-9]|Copyright (c) 1988-1997 Sam Leffler
MinGW-w64 run time|winpthreads
TABLE
[ $failed = 0 ] && echo "PASS $(grep -c '^==' "$notices") headings, $(wc -c <"$notices") bytes"
exit $failed
