#!/usr/bin/env bash
# The command line behaves as a desktop game's does.
set -euo pipefail
bin="$1"

"$bin" --help | grep -q -- "--headless"
"$bin" --version | grep -Eq '^zubzubs [0-9]+\.[0-9]+'

set +e
err="$("$bin" --no-such-flag 2>&1 >/dev/null)"; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "unknown option: exit $rc, want 2"; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "unknown option: want one line, got: $err"; exit 1; }
printf '%s' "$err" | grep -q -- "see --help"

set +e
"$bin" --headless --device nokia3310 </dev/null >/dev/null 2>&1; rc=$?
set -e
[ "$rc" -eq 2 ] || { echo "unknown device: exit $rc, want 2"; exit 1; }

# Bad values are refused up front, never taken as something else (NaN minutes
# would run for ever, "-1" would wrap to a huge number, "--autoplay" is no
# folder's name), and options without their partners are errors.
for args in "--autoplay --minutes nan" "--autoplay --minutes inf" "--headless --seed -1" "--headless --seed 0x10" \
            "--headless --screenshot x.png --at -1" "--script /" "--data-dir --autoplay" "--headless --minutes 2" \
            "--headless --at 1500" "--replay x.rec --seed 3" "-v -q"; do
    set +e
    # shellcheck disable=SC2086
    err="$(timeout 20 "$bin" $args </dev/null 2>&1 >/dev/null)"; rc=$?
    set -e
    [ "$rc" -eq 2 ] || { echo "$args: exit $rc, want 2"; exit 1; }
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "$args: want one line, got: $err"; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
[ ! -e ./--autoplay ] || { echo "a folder named --autoplay was made"; exit 1; }

# No display: one line with the ways to play without one, and status 1 (not
# an invisible game that runs for ever).
set +e
err="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$work/nohome" timeout 20 "$bin" 2>&1 >/dev/null)"; rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "no display: exit $rc, want 1"; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "no display: want one line, got: $err"; exit 1; }
printf '%s' "$err" | grep -q -- "--headless" && printf '%s' "$err" | grep -q "xvfb-run" ||
    { echo "no display: the line does not offer --headless and xvfb-run: $err"; exit 1; }

# A screenshot the run never reaches says so, and the status says it failed.
set +e
err="$(printf 'start\nwait 200\n' | "$bin" --headless --screenshot "$work/late.png" --at 1500 2>&1 >/dev/null)"; rc=$?
set -e
[ "$rc" -eq 1 ] || { echo "unreached screenshot: exit $rc, want 1"; exit 1; }
printf '%s' "$err" | grep -q "before the screenshot at 1500 ms" || { echo "unreached screenshot: no word of it"; exit 1; }
[ ! -e "$work/late.png" ] || { echo "unreached screenshot: a file was written"; exit 1; }

# A player sees warnings and errors only; -v adds the game's own lines, -q
# leaves errors alone; the sound library's probing never shows.
desktop() { HOME="$work/home" SDL_VIDEODRIVER=dummy "$bin" --screenshot "$work/shot.png" --at 300 "$@" 2>&1 >/dev/null; }
normal="$(SDL_AUDIODRIVER=alsa desktop)"
verbose="$(desktop -v)"
quiet="$(SDL_AUDIODRIVER=alsa desktop -q)"
if printf '%s' "$normal" | grep -q '^\[VersionControl\]\|ALSA lib'; then echo "default: developer lines or library noise: $normal"; exit 1; fi
printf '%s' "$verbose" | grep -q '^\[VersionControl\]: Just for iOS.$' || { echo "-v: no game lines: $verbose"; exit 1; }
[ -z "$quiet" ] || { echo "-q: more than errors: $quiet"; exit 1; }
grep -q '^\[VersionControl\]: Just for iOS.$' "$work/home/.local/state/zubzubs/zubzubs.log" ||
    { echo "the log file lacks the game's lines"; exit 1; }

# XDG: a relative XDG_DATA_HOME is ignored for the default under HOME.
(cd "$work" && HOME="$work/home" XDG_DATA_HOME=relative SDL_VIDEODRIVER=dummy "$bin" --screenshot shot.png --at 300 -q)
[ -f "$work/home/.local/share/zubzubs/ovradatabase.db" ] || { echo "XDG: progress is not under HOME"; exit 1; }
[ ! -e "$work/relative" ] || { echo "XDG: a relative XDG_DATA_HOME was used"; exit 1; }

# --data-dir keeps what the game writes; without it a headless run leaves nothing behind.
printf 'start\nwait 500\nquit\n' | "$bin" --headless --data-dir "$work/data" --seed 3 >/dev/null 2>&1
[ -d "$work/data" ] || { echo "--data-dir was not made"; exit 1; }
echo "cli: ok"
