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
# would run for ever, "-1" would wrap to a huge number).
for args in "--autoplay --minutes nan" "--autoplay --minutes inf" "--headless --seed -1" "--headless --seed 0x10" \
            "--headless --at -1" "--script /"; do
    set +e
    # shellcheck disable=SC2086
    err="$(timeout 20 "$bin" $args </dev/null 2>&1 >/dev/null)"; rc=$?
    set -e
    [ "$rc" -eq 2 ] || { echo "$args: exit $rc, want 2"; exit 1; }
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "$args: want one line, got: $err"; exit 1; }
done

# --data-dir keeps what the game writes; without it a headless run leaves nothing behind.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'start\nwait 500\nquit\n' | "$bin" --headless --data-dir "$work/data" --seed 3 >/dev/null 2>&1
[ -d "$work/data" ] || { echo "--data-dir was not made"; exit 1; }
echo "cli: ok"
