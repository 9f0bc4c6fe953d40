#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The man pages render without a single groff warning (a line that cannot be broken or
# adjusted, an unknown request or character), in a UTF-8 locale, at the usual terminal widths.
set -euo pipefail
status=0
for page in "$@"; do
    for width in 60 70 80 100; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -l "$page" 2>&1 >/dev/null || true)
        if [ -n "$warnings" ]; then
            echo "$page at $width columns:"
            echo "$warnings"
            status=1
        fi
    done
done
exit "$status"
