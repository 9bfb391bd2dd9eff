#!/usr/bin/env bash
# `cmake --install --strip` into a staging folder puts what a Linux desktop
# expects in its place, the installed game finds its own files, and the
# uninstall list takes everything away again.
set -euo pipefail
bin="$1"
build="$(dirname "$bin")"
src="$(cd "$(dirname "$0")/../.." && pwd)"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() { echo "install: $*"; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >"$stage/install.log" 2>&1 ||
    { cat "$stage/install.log"; fail "cmake --install failed"; }
root="$stage/usr"

[ -x "$root/bin/zubzubs" ] || fail "no bin/zubzubs"
if readelf -S "$root/bin/zubzubs" | grep -q '\.debug_info'; then fail "the binary is not stripped"; fi
for size in 16 24 32 48 64 128 256 512; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/zubzubs.png"
    [ -f "$icon" ] || fail "no ${size}px icon"
    # The PNG header's width, big-endian at byte 16.
    [ "$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')" -eq "$size" ] ||
        fail "the ${size}px icon has another width"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/zubzubs.svg" || fail "no scalable icon"
grep -q '^Icon=zubzubs$' "$root/share/applications/zubzubs.desktop" || fail "no desktop file"
metainfo=("$root"/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no metainfo"
appstreamcli validate --no-net "${metainfo[0]}" >"$stage/validate.log" 2>&1 ||
    { cat "$stage/validate.log"; fail "the metainfo does not validate"; }
for shot in menu play; do
    [ -s "$root/share/zubzubs/screenshots/$shot.png" ] || fail "no $shot screenshot"
done
man="$root/share/man/man6/zubzubs.6"
[ -f "$man" ] || fail "no man page"
# The man page lists every option of --help.
for option in $("$bin" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    grep -q -- "$(printf '%s' "$option" | sed 's/-/\\\\-/g')" "$man" || fail "the man page lacks $option"
done

# The installed game reads its own art: take one picture away and the menu misses it.
rm "$root"/share/zubzubs/assets/main_play*.png
scene="$(printf 'start\nwait 500\ndump scene\nquit\n' | "$root/bin/zubzubs" --headless -q | sed -n 3p)"
printf '%s' "$scene" | grep -q '"file":"assets/main_play.png"[^}]*"missing":true' ||
    fail "the installed game does not read the installed art"

DESTDIR="$stage" cmake -DLIST=/usr/share/zubzubs/installed-files.txt -P "$src/packaging/uninstall.cmake" >/dev/null
left="$(find "$root" -type f)"
[ -z "$left" ] || fail "left after uninstall: $left"
echo "install: ok"
