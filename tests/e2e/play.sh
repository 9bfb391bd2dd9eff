#!/usr/bin/env bash
# The real game through the protocol: the menu's play button opens the run,
# and leaving through the back key's alert ends the session.
set -euo pipefail
bin="$1"

printf 'seed 4\nstart\nwait 1000\ndump state\ntap-image assets/main_play.png\nwait 2000\ndump state\n' |
  "$bin" --headless 2>/dev/null | python3 -c '
import json, sys
a = [json.loads(l) for l in sys.stdin]
assert len(a) == 7 and all(x["ok"] for x in a), a
assert a[3]["screen"] == "mainView", a[3]
assert a[6]["screen"] == "gameView", a[6]
for key in ["height", "ring", "mode", "autoJumps", "paused", "tool"]:
    assert key in a[6], (key, a[6])
'

printf 'start\nwait 1000\nkey back\nwait 100\ndump alerts\n' | "$bin" --headless 2>/dev/null | python3 -c '
import json, sys
a = [json.loads(l) for l in sys.stdin]
alerts = a[-1]["alerts"]
assert len(alerts) == 1 and len(alerts[0]["buttons"]) == 2, alerts
'
# The second button leaves the game: that answer says so and nothing after it is read.
printf 'start\nwait 1000\nkey back\nwait 100\nalert 2\nwait 100\ndump state\n' | "$bin" --headless 2>/dev/null | python3 -c '
import json, sys
a = [json.loads(l) for l in sys.stdin]
assert len(a) == 5 and a[-1] == {"ok": True, "exit": True}, a
'
echo "play: ok"
