#!/usr/bin/env bash
# Makes the pictures the AppStream metainfo lists, with the game itself:
# screenshots.sh ZUBZUBS OUTDIR writes OUTDIR/menu.png and OUTDIR/play.png.
set -euo pipefail
bin="$1"
out="$2"
mkdir -p "$out"
printf 'seed 7\nstart\nwait 2000\nscreenshot %s\nquit\n' "$out/menu.png" | "$bin" --headless -q >/dev/null
"$bin" --autoplay --minutes 0.25 --seed 7 --screenshot "$out/play.png" --at 12000 -q >/dev/null
