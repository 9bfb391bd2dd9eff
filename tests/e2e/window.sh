#!/usr/bin/env bash
# The desktop game in a real window: under Xvfb with a window manager, xdotool
# clicks play and a few jumps, resizes the window, toggles fullscreen with
# F11, sends the window away and back, and closes it. At each step F12 saves
# the window, and the headless build, replaying the window's own recording to
# that frame, must have drawn the same picture (compared after scaling, with
# a small tolerance), and so must the screen itself, read from the X server's
# framebuffer. Then a few steps with the software renderer, which presents
# only the content area once the bars are up. Skipped, saying why, only when
# Xvfb cannot start.
set -euo pipefail
bin="$1"
compare="$(dirname "$bin")/tests/shot_compare"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "window: $*"
    [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log" | tail -20
    exit 1
}
for tool in xdotool openbox python3; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh installs it)"
done
[ -x "$compare" ] || fail "no $compare"

# A display of our own: Xvfb picks a free number and writes it to fd 3.
if ! command -v Xvfb >/dev/null; then
    echo "window: skipped: Xvfb is not installed (scripts/deps.sh installs xvfb)"
    exit 77
fi
Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$work" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
    echo "window: skipped: Xvfb cannot start: $(tail -1 "$work/xvfb.log")"
    exit 77
fi
export DISPLAY=":$(head -1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

start_game() {
    # In a sanitizer build, leaks are looked for in the headless runs: what the
    # system's libraries keep for a window until exit has no stack to tell it by.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$bin" --window --seed 9 "$@" 2>"$work/game.log" &
    game=$!
    pids+=("$game")
    wid="$(timeout 10 xdotool search --sync --onlyvisible --name '^Zub Zubs$' | head -1)" || fail "no window"
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
    xdotool windowmove --sync "$wid" 0 0 >/dev/null 2>&1 || true  # all of it on the screen
}

# Between a shot and the next action the game is stopped, so that however
# slow the machine, the test's thinking costs it no game time (its clock slips
# rather than catching up); every action lets it go on first.
go_on() { kill -CONT "$game" 2>/dev/null || true; }

geometry() { xdotool getwindowgeometry --shell "$wid" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd x; }

# A content point (320 x 480 units, letterboxed) to window pixels.
click() {
    local size w h
    size="$(geometry)"
    w="${size%x*}"
    h="${size#*x}"
    read -r px py < <(python3 -c "
w, h, x, y = $w, $h, $1, $2
s = min(w / 320, h / 480)
print(round((w - 320 * s) / 2 + x * s), round((h - 480 * s) / 2 + y * s))")
    go_on
    xdotool mousemove --window "$wid" "$px" "$py" click 1
}

# F12, then the picture the window saved and its frame.
shot() {
    local before
    before="$(grep -c '^screenshot: wrote' "$work/game.log" || true)"
    go_on
    xdotool key --window "$wid" F12
    for _ in $(seq 100); do
        [ "$(grep -c '^screenshot: wrote' "$work/game.log" || true)" -gt "$before" ] && break
        sleep 0.05
    done
    kill -STOP "$game"
    read -r shot_file shot_frame < <(sed -n 's/^screenshot: wrote \(.*\) (frame \([0-9]*\))$/\1 \2/p' "$work/game.log" | tail -1) || true
    [ -n "${shot_frame:-}" ] || fail "F12 saved nothing"
}

# The window's part of the X server's framebuffer (an XWD file) as a PNG.
screen_shot() {
    local x y size
    # The window's corner on the screen, where the pointer goes when sent to
    # the window's 0, 0 (the window manager's frame leaves the geometry's own
    # position off); then the pointer off the window: Xvfb draws it into the
    # framebuffer.
    xdotool mousemove --window "$wid" 0 0
    read -r x y < <(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | paste -sd ' ')
    xdotool mousemove 1279 1023
    size="$(geometry)"
    X="$x" Y="$y" WIDTH="${size%x*}" HEIGHT="${size#*x}"
    python3 - "$work/Xvfb_screen0" "$1" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY'
import struct, sys, zlib
fb, out, x, y, w, h = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
d = open(fb, "rb").read()
f = struct.unpack(">25I", d[:100])
header, sw, sh, bpp, line, ncolors = f[0], f[4], f[5], f[11], f[12], f[19]
assert bpp == 32, bpp
start = header + ncolors * 12
rows = []
for r in range(y, y + h):
    row = bytearray(b"\0")
    for c in range(x, x + w):
        inside = 0 <= r < sh and 0 <= c < sw
        b, g, red = d[start + r * line + c * 4:start + r * line + c * 4 + 3] if inside else (0, 0, 0)
        row += bytes((red, g, b))
    rows.append(bytes(row))
def chunk(t, b): return struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b))
open(out, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", zlib.compress(b"".join(rows), 1)) + chunk(b"IEND", b""))
PY
}

# Replays the window's recording to the frame of the last shot: the headless
# picture, scene and state of that moment, compared with the window's own
# picture and with what the screen shows.
check() {
    local step="$1"
    { cat "$work/rec.txt"; echo "end $shot_frame"; } >"$work/upto.rec"
    printf 'screenshot %s\ndump scene\ndump state\n' "$work/$step.png" |
        "$bin" --headless --replay "$work/upto.rec" -q >"$work/replayed.json" || fail "$step: the replay failed"
    sed -n 2p "$work/replayed.json" >"$work/scene.json"
    sed -n 3p "$work/replayed.json" >"$work/state.json"
    "$compare" "$shot_file" "$work/$step.png" >"$work/compare.txt" || fail "$step: $(cat "$work/compare.txt")"
    screen_shot "$work/$step-screen.png"
    "$compare" "$work/$step-screen.png" "$work/$step.png" >"$work/screen.txt" ||
        fail "$step: the screen differs: $(cat "$work/screen.txt")"
    echo "window: $step (frame $shot_frame, $(geometry)): $(sed 's/^shot_compare: //' "$work/compare.txt")"
}

state() { python3 -c "import json,sys; print(json.load(open('$work/state.json')).get('$1'))"; }

# Shots and replays until the state field reads as wanted: a slow machine
# (a sanitizer build) takes longer to get there, the pictures still agree.
until_state() {
    local step="$1" test="$2"
    for _ in $(seq 12); do
        go_on
        sleep 0.3
        shot
        check "$step"
        python3 -c "import json,sys; s = json.load(open('$work/state.json')); sys.exit(0 if ($test) else 1)" && return 0
    done
    fail "$step: never $test (screen $(state screen), mode $(state mode), jumpLock $(state jumpLock), height $(state height))"
}

# Waits for the window to take that size.
until_geometry() {
    for _ in $(seq 30); do
        [ "$(geometry)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$2: the window is $(geometry), not $1"
}

start_game --record "$work/rec.txt"
sleep 1.5
shot
check menu
[ "$(state screen)" = mainView ] || fail "menu: the screen is $(state screen)"

read -r x y < <(python3 -c "
import json
for o in json.load(open('$work/scene.json'))['objects']:
    if o.get('file') == 'assets/main_play.png': print(o['x'], o['y'])")
click "$x" "$y"
sleep 1
until_state run "s['screen'] == 'gameView' and not s.get('jumpLock')"

go_on
xdotool windowsize --sync "$wid" 800 600
until_geometry 800x600 resize
sleep 0.3
shot
check resized

go_on
xdotool windowactivate --sync "$wid" key F11
until_geometry 1280x1024 F11
sleep 0.3
shot
check fullscreen
go_on
xdotool windowactivate --sync "$wid" key F11
until_geometry 800x600 "F11 again"

# Jumps to the plain bubble above the robot nearest to it, well inside the
# ring's reach (a tool's bubble would start a sprint that takes the taps);
# then away and back at once, before the ring runs out.
for jump in 1 2 3; do
    height="$(state height)"
    read -r x y < <(python3 -c "
import json, math
objects = json.load(open('$work/scene.json'))['objects']
reach = max([o['w'] / 300.5 * 180 for o in objects if o.get('file', '').startswith('assets/round0')] or [0])
best = None
for o in objects:
    if o.get('file') != 'assets/dot.png' or o.get('frame') != 2 or o['alpha'] < 0.5 or o['y'] > 230: continue
    d = math.hypot(o['x'] - 160, o['y'] - 240)
    if d < reach - 15 and (best is None or d < best[0]): best = (d, o['x'], o['y'])
print(*(best[1:] if best else ('none', 'none')))")
    [ "$x" != none ] || fail "jump $jump: no plain bubble in reach"
    click "$x" "$y"
    sleep 0.8
    until_state "jump$jump" "s.get('height', 0) > $height and not s.get('jumpLock')"
done

go_on
xdotool windowminimize --sync "$wid"
sleep 0.5
xdotool windowactivate --sync "$wid"
until_state away-and-back "s['overlay'] == 'pauseView'"

go_on
xdotool windowactivate --sync "$wid" key alt+F4 2>/dev/null
status=0
timeout 10 tail --pid="$game" -f /dev/null || fail "the window did not close"
wait "$game" || status=$?
[ "$status" -eq 0 ] || fail "closing the window: exit $status"
grep -q '^end [0-9]*$' "$work/rec.txt" || fail "the recording has no end"

# The next start remembers the window.
start_game
until_geometry 800x600 "the next start"
xdotool windowactivate --sync "$wid" key alt+F4 2>/dev/null
timeout 10 tail --pid="$game" -f /dev/null || fail "the window did not close"

# The software renderer shows only the content area once the bars are up:
# the screen must still show every frame, whatever the window's size.
ZZ_SOFTWARE_RENDERER=1 start_game --record "$work/rec.txt"
sleep 1.5
shot
check software-menu
read -r x y < <(python3 -c "
import json
for o in json.load(open('$work/scene.json'))['objects']:
    if o.get('file') == 'assets/main_play.png': print(o['x'], o['y'])")
click "$x" "$y"
sleep 1
until_state software-run "s['screen'] == 'gameView'"  # a whole new picture, shown a part at a time
go_on
xdotool windowsize --sync "$wid" 640 480
until_geometry 640x480 "software resize"
sleep 0.3
shot
check software-resized
go_on
xdotool windowactivate --sync "$wid" key F11
until_geometry 1280x1024 "software F11"
sleep 0.3
shot
check software-fullscreen
go_on
xdotool windowactivate --sync "$wid" key alt+F4 2>/dev/null
timeout 10 tail --pid="$game" -f /dev/null || fail "the window did not close"
echo "window: ok"
