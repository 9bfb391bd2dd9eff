#!/usr/bin/env bash
# --record writes a session down and --replay plays it back to the same state:
# a bot's run on progress kept from before, and a player's taps, pause, back
# key and alert; a damaged recording is refused with one line.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "replay: $*"; exit 1; }

# The state as `dump state` gives it, without the clock fields, and the store.
same() {
    python3 - "$1" "$2" <<'PY'
import json, sys
def load(path):
    lines = [json.loads(l) for l in open(path) if l.strip()]
    return [{k: v for k, v in l.items() if k not in ("t", "frame", "ok")} for l in lines]
a, b = load(sys.argv[1]), load(sys.argv[2])
if a != b:
    for x, y in zip(a, b):
        for k in sorted(set(x) | set(y)):
            if x.get(k) != y.get(k):
                print("differs:", k, json.dumps(x.get(k))[:200], json.dumps(y.get(k))[:200])
    sys.exit(1)
PY
}

# A bot's run on what an earlier run left in the data dir.
"$bin" --autoplay --minutes 1 --seed 3 --data-dir "$work/data" -q >/dev/null
"$bin" --autoplay --minutes 3 --seed 8 --data-dir "$work/data" --record "$work/bot.rec" -q >"$work/bot.out"
grep -q '^file ovradatabase.db ' "$work/bot.rec" || fail "the recording lacks the progress it started from"
grep -q '^end 10800$' "$work/bot.rec" || fail "the recording does not end at frame 10800"
python3 -c 'import json,sys; print(json.dumps(json.loads(open(sys.argv[1]).read())["state"]))' "$work/bot.out" >"$work/bot.state"
printf 'dump state\n' | "$bin" --headless --replay "$work/bot.rec" -q >"$work/bot.replayed"
same "$work/bot.state" "$work/bot.replayed" || fail "the bot's replay ended elsewhere"
# The player's own progress is never touched by a replay.
before="$(md5sum "$work/data/ovradatabase.db")"
printf 'dump state\n' | "$bin" --headless --replay "$work/bot.rec" -q >/dev/null
[ "$before" = "$(md5sum "$work/data/ovradatabase.db")" ] || fail "a replay changed the data dir"

# A player: play, taps, a pause by the system, the back key and its alert.
cat >"$work/player.txt" <<'SCRIPT'
seed 21
start
wait 1500
tap-image assets/main_play.png
wait 1200
tap 160 200
wait 700
tap 120 150
wait 400
suspend
wait 500
resume
wait 300
key back
wait 300
SCRIPT
{ cat "$work/player.txt"; printf 'dump state\ndump store\n'; } |
    "$bin" --headless --record "$work/player.rec" -q | tail -2 >"$work/player.out"
for input in down up suspend resume "key back down" "key back up"; do
    grep -q "^at [0-9]* $input" "$work/player.rec" || fail "the recording lacks \"$input\""
done
printf 'dump state\ndump store\n' | "$bin" --headless --replay "$work/player.rec" -q >"$work/player.replayed"
same "$work/player.out" "$work/player.replayed" || fail "the player's replay ended elsewhere"

# Damaged recordings: one line, status 2.
printf 'zubzubs-recording 1\nseed 1\nfile ../escape QUJD\nend 1\n' >"$work/escape.rec"
printf 'not a recording\n' >"$work/other.rec"
for rec in escape other missing; do
    set +e
    err="$("$bin" --headless --replay "$work/$rec.rec" </dev/null 2>&1 >/dev/null)"; rc=$?
    set -e
    [ "$rc" -eq 2 ] || fail "$rec: exit $rc, want 2"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$rec: want one line, got: $err"
done
[ ! -e "$work/escape" ] || fail "a recording wrote outside its data dir"
echo "replay: ok"
