#!/usr/bin/env bash
# The web build's headless game under Node against the native program: the
# same scripts and bot runs give the same answers byte for byte and the same
# screenshots but for the blenders' rounding (png_close.mjs); then the game's
# own end-to-end tests run against it.   parity.sh NATIVE_BIN WEB_NODE_BIN NODE_MODULES
set -euo pipefail
native=$1 web=$2 modules=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zubzubs-parity.XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
pass() { echo "ok: $1"; passed=$((passed + 1)); }
fail() { echo "FAILED: $1"; failed=$((failed + 1)); }

# Runs one side: $1 side name, $2 binary, then the program's arguments.
run_side() {
    local side=$1 bin=$2
    shift 2
    mkdir -p "$work/$side/shots"
    (cd "$work/$side" && "$bin" "$@" >"$work/$side/out" 2>"$work/$side/err")
}
same_pictures() {
    node "$here/png_close.mjs" "$modules" "$work/native/shots" "$work/web/shots"
}

# Script runs: each script on each device.
devices=(desktop web iphone ipad google)
for script in "$here"/scripts/*.script; do
    name=$(basename "$script" .script)
    for device in "${devices[@]}"; do
        case=$name/$device
        rm -rf "$work/native" "$work/web"
        for side in native web; do
            mkdir -p "$work/$side/shots"
            sed "s#\${SHOTS}#$work/$side/shots#" "$script" >"$work/$side/script"
        done
        run_side native "$native" --headless --device "$device" --script "$work/native/script" || true
        run_side web "$web" --headless --device "$device" --script "$work/web/script" || true
        # The screenshot answers name their own folders.
        sed -i "s#$work/native/shots#SHOTS#g" "$work/native/out"
        sed -i "s#$work/web/shots#SHOTS#g" "$work/web/out"
        if ! cmp -s "$work/native/out" "$work/web/out"; then
            fail "$case: the answers differ"
            diff <(tr ',' '\n' <"$work/native/out") <(tr ',' '\n' <"$work/web/out") | head -20
        elif [ "$(wc -l <"$work/native/out")" -lt 5 ]; then
            fail "$case: too few answers"
            head -c 2000 "$work/native/err"
        elif ! same_pictures; then
            fail "$case: the screenshots differ"
        else
            pass "$case ($(wc -l <"$work/native/out") answers, $(ls "$work/native/shots" | wc -l) pictures)"
        fi
    done
done

# The player bot: one result line each.
for seed in 1 5; do
    for side in native web; do
        bin=$native
        [ "$side" = web ] && bin=$web
        rm -rf "$work/$side"
        run_side "$side" "$bin" --headless --autoplay --minutes 3 --seed "$seed" || true
    done
    if cmp -s "$work/native/out" "$work/web/out" && grep -q '"ok":true' "$work/web/out"; then
        pass "autoplay seed $seed"
    else
        fail "autoplay seed $seed"
        diff <(tr ',' '\n' <"$work/native/out") <(tr ',' '\n' <"$work/web/out") | head -20
    fi
done

# The end-to-end tests that drive the headless program (the others need a
# window, an install or the desktop's command line).
for t in autoplay leave_run play protocol replay results tools; do
    if (cd "$work" && bash "$root/tests/e2e/$t.sh" "$web" >"$work/e2e.log" 2>&1); then
        pass "e2e $t"
    else
        fail "e2e $t"
        tail -5 "$work/e2e.log"
    fi
done

echo "parity: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
