#!/usr/bin/env bash
# Includes the build's layers cannot see: platform headers belong to the
# desktop backend (and the engine's one OS file), and no screen includes
# another screen (they reach each other by name through the registry).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
fail=0

sources() { git ls-files -- "$@" 2>/dev/null | grep -E '\.(h|cpp)$' || true; }

platform='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL[^>"]*|curl/[^>"]*|unistd\.h|fcntl\.h|dirent\.h|dlfcn\.h|pthread\.h|poll\.h|sys/[^>"]*|netinet/[^>"]*|arpa/[^>"]*)[>"]'
for f in $(sources engine app kernel ui progress services game screens); do
    case "$f" in
        engine/backend/sdl/*|engine/system/platform_os.cpp) continue ;;
    esac
    if grep -nE "$platform" "$f" >/dev/null; then
        grep -nE "$platform" "$f" | sed "s#^#$f:#; s#\$#  (platform header outside the desktop backend)#"
        fail=1
    fi
done

for f in $(sources screens); do
    own="$(basename "${f%.*}")"
    while IFS= read -r line; do
        target="$(printf '%s' "$line" | sed -E 's#.*"screens/([^"/.]+)\.h".*#\1#')"
        [ "$target" = "$own" ] && continue
        echo "$f: $line  (a screen includes another screen: use screens::open)"
        fail=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"screens/' "$f" || true)
done

# The game screen lives in game/; nothing below the app names it either.
for f in $(sources screens services progress ui kernel); do
    if grep -nE '#[[:space:]]*include[[:space:]]*"(game|app)/' "$f" >/dev/null; then
        grep -nE '#[[:space:]]*include[[:space:]]*"(game|app)/' "$f" | sed "s#^#$f:#; s#\$#  (include up the layers)#"
        fail=1
    fi
done

[ "$fail" -eq 0 ] && echo "includes: layers hold"
exit "$fail"
