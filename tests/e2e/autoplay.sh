#!/usr/bin/env bash
# The player bot runs a while in virtual time and reports one JSON line.
set -euo pipefail
bin="$1"
"$bin" --headless --autoplay --minutes 0.5 --seed 5 2>/dev/null | python3 -c '
import json, sys
lines = sys.stdin.read().splitlines()
assert len(lines) == 1, lines
r = json.loads(lines[0])
assert r["ok"] is True and r["minutes"] == 0.5, r
assert r["t"] == 30000 or r.get("exit"), r
assert isinstance(r["state"].get("screen"), str), r
'
echo "autoplay: ok"
