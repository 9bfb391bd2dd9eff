#!/usr/bin/env bash
# Drives the game binary through the automation protocol: every command gets
# exactly one JSON answer, bad commands answer ok:false and the run goes on.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/script.txt" <<'SCRIPT'
# set-up before start
seed 7
device desktop
set app-version 9.9.9
http-fail https://
start
wait 1500
dump state
dump scene

frobnicate the widget
wait lots
tap 160 240
tap-image assets/no_such_image.png
tap-text "no such text"
key back
wait 500
suspend
resume
lowmemory
alert 99
alert one
tap 1 2 3
dump log
dump audio
dump alerts
dump urls
dump store
dump state
quit
SCRIPT

"$bin" --headless --script "$work/script.txt" >"$work/answers.txt" 2>"$work/log.txt"

python3 - "$work/script.txt" "$work/answers.txt" <<'PY'
import json, sys
commands = [l.strip() for l in open(sys.argv[1]) if l.strip() and not l.strip().startswith("#")]
answers = [json.loads(l) for l in open(sys.argv[2])]
assert len(answers) == len(commands), f"{len(commands)} commands, {len(answers)} answers"
by = dict()
for c, a in zip(commands, answers):
    assert isinstance(a, dict) and isinstance(a.get("ok"), bool), (c, a)
    if not a["ok"]:
        assert isinstance(a.get("error"), str) and a["error"], (c, a)
    by.setdefault(c, []).append(a)

must_fail = ["frobnicate the widget", "wait lots", "tap-image assets/no_such_image.png",
             'tap-text "no such text"', "alert 99", "alert one", "tap 1 2 3"]
for c in must_fail:
    assert by[c][0]["ok"] is False, (c, by[c][0])
for c in ["seed 7", "device desktop", "start", "wait 1500", "tap 160 240", "key back", "suspend", "resume",
          "lowmemory", "dump log", "dump audio", "dump alerts", "dump urls", "dump store", "quit"]:
    assert by[c][0]["ok"] is True, (c, by[c][0])

scene = by["dump scene"][0]
assert scene["ok"] and scene["objects"], "the menu shows something"
for o in scene["objects"]:
    for key in ["kind", "x", "y", "w", "h", "alpha", "rotation", "xScale", "yScale", "hit"]:
        assert key in o, (key, o)
    assert o["kind"] in ["image", "sprite", "circle", "rect", "line", "text", "group", "textfield"], o

state = by["dump state"][0]
assert state["ok"] and isinstance(state.get("screen"), str), state
assert state["t"] == 1500, state
audio = by["dump audio"][0]
assert len(audio["channels"]) == 32 and isinstance(audio["events"], list), audio
assert isinstance(by["dump log"][0]["lines"], list)
assert isinstance(by["dump store"][0]["tables"], (dict, list))
PY

# Standard input works the same, and no input can crash the process.
printf 'wait 10\ndump state\n' | "$bin" --headless 2>/dev/null | python3 -c '
import json, sys
lines = [json.loads(l) for l in sys.stdin]
assert len(lines) == 2 and all(a["ok"] for a in lines), lines'

python3 -c '
import random, sys
r = random.Random(1)
words = ["tap", "down", "up", "wait", "dump", "alert", "type", "notify", "tap-text", "set", "http-reply", "start"]
for i in range(300):
    if r.random() < 0.3:
        sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(r.randrange(40))) + b"\n")
    else:
        args = " ".join(r.choice(["1", "-3", "1e30", "nan", "x", "{", "\"", "[[[", "9999999999999999999999"]) for _ in range(r.randrange(4)))
        sys.stdout.write(r.choice(words) + " " + args + "\n"); sys.stdout.flush()
' >"$work/garbage.txt"
"$bin" --headless --script "$work/garbage.txt" >"$work/garbage_answers.txt" 2>/dev/null
python3 - "$work/garbage_answers.txt" <<'PY'
import json, sys
for line in open(sys.argv[1], encoding="utf-8", errors="strict"):
    a = json.loads(line)
    assert isinstance(a.get("ok"), bool), a
PY
echo "protocol: ok"
