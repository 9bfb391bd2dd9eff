#!/usr/bin/env bash
# A minute of the bot playing, headless; prints the result and writes build/demo.png.
set -euo pipefail
cd "$(dirname "$0")/.."
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
build/zubzubs --headless --autoplay --minutes 1 --seed 1 --screenshot build/demo.png --at 45000 2>build/demo.log
echo "zubzubs: the game's log is in build/demo.log"
if [ -f build/demo.png ]; then
  echo "zubzubs: screenshot written to build/demo.png"
else
  echo "zubzubs: no screenshot was written (see the log above)" >&2
fi
