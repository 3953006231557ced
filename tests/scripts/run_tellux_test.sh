#!/usr/bin/env bash
# ./run-tellux run from another directory makes that directory drive C:: the
# VARNO_CD.CFG there is the one read (its output drive K: shows in the
# preferences window), and nothing lands in the checkout.
set -euo pipefail
checkout=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/here" "$work/volume/MAG1989"
printf 'wind.textcolor = 10\nwind.bkcolor   = 1\nwind.fgborder  = 11\nwindo.errorcolor= 14\noutput drive = K:\nCD-ROM drive = L:\ndisable\nDOT_MATRIX PRINTER' \
    >"$work/here/VARNO_CD.CFG"
cd "$work/here"
# The text-only PC: ENTER at the graphics message, P for the preferences; the script ends there
# and the last screen is printed.
printf '\rp' | TELLUX_DISPLAY=headless TELLUX_GRAPHICS=none TELLUX_DRIVE_L="$work/volume" "$checkout/run-tellux" >"$work/out" 2>&1 || {
    cat "$work/out"
    exit 1
}
if ! grep -q "OUTPUT DRIVE = K:" "$work/out"; then
    echo "C: is not the directory run-tellux was run from:"
    cat "$work/out"
    exit 1
fi
