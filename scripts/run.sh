#!/usr/bin/env bash
# Starts the desktop game, or explains how to play headless when there is no display.
bin="$(dirname "$0")/../build/zubzubs"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "zubzubs: no display found (DISPLAY is not set)."
  echo "  Run it headless instead:   $bin --headless --autoplay --minutes 2"
  echo "  Or under a virtual X:      xvfb-run -a $bin"
  echo "  Or take a screenshot:      SDL_VIDEODRIVER=dummy $bin --screenshot menu.png --at 1500"
  exit 0
fi
exec "$bin" "$@"
