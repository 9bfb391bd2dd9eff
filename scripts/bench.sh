#!/usr/bin/env bash
# Builds, then runs every benchmark and prints its figures. They run on SDL's
# dummy drivers with the software renderer (never GL emulation).
set -uo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null || exit 1
cmake --build --preset default -j "$(nproc)" || exit 1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
status=0
for b in build/bench/*_bench; do
  [ -x "$b" ] || continue
  echo
  echo "== $(basename "$b")"
  "$b" || { echo "$(basename "$b") failed"; status=1; }
done
exit $status
