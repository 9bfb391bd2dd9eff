#!/usr/bin/env bash
# A seeded climb through the protocol, as a script would play it: it finds
# nodes by the kind `dump scene` names them with, starts each of the four
# tools and watches the bombs and the virus. With ZZ_SHOTS=DIR it also writes
# a screenshot of each moment into DIR.
set -euo pipefail
bin="$1"

python3 - "$bin" <<'PY'
import json, math, os, subprocess, sys

shots = os.environ.get("ZZ_SHOTS")
game = subprocess.Popen([sys.argv[1], "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.DEVNULL, text=True, bufsize=1)

def cmd(line):
    game.stdin.write(line + "\n")
    game.stdin.flush()
    answer = json.loads(game.stdout.readline())
    assert answer["ok"], (line, answer)
    return answer

def state():
    return cmd("dump state")

def shot(name):
    if shots:
        os.makedirs(shots, exist_ok=True)
        cmd("screenshot " + os.path.join(shots, name + ".png"))

cmd("seed 3")
cmd("start")
cmd("wait 1000")
cmd("tap-image assets/main_play.png")
cmd("wait 300")
bg = [o for o in cmd("dump scene")["objects"] if o.get("file") == "assets/game_bg.png"][0]
W, H = bg["w"], bg["h"]
CX, CY = W / 2, H / 2
refused = set()

def targets(reach):
    """The nodes a player could jump to now, by kind."""
    out = {}
    for o in cmd("dump scene")["objects"]:
        kind = o.get("name")
        if o["kind"] != "circle" or kind not in ("normal", "green", "yellow", "blue", "purple") or not o["hit"]:
            continue
        x, y = o["x"], o["y"]
        if y >= CY - 1 or math.hypot(x - CX, y - CY) > reach - 4 or (round(x), round(y)) in refused:
            continue
        out.setdefault(kind, []).append((y, x))
    for k in out:
        out[k].sort()  # the highest first
    return out

def jump(prefer=None):
    """Jumps to a node of the preferred kind if one is in reach, else to the highest plain one."""
    s = state()
    assert not s["over"], "the run ended"
    t = targets(s["ring"] * 180)
    pick = t.get(prefer) or t.get("normal")
    if not pick:
        cmd("wait 200")
        return None
    y, x = pick[0]
    before = s["height"]
    cmd("tap %f %f" % (x, y))
    global landed
    landed = state()  # right after the landing
    if landed["height"] == before:
        refused.add((round(x), round(y)))  # dead already (the virus took it)
        return None
    kind = prefer if t.get(prefer) else "normal"
    cmd("wait 250")
    return kind

def climb_until(kind, tries=400):
    for _ in range(tries):
        if jump(kind) == kind:
            return landed
    raise AssertionError("no %s node came in reach" % kind)

# The sprint: 15 automatic jumps, the player's taps refused meanwhile.
s = climb_until("green")
assert s["tool"] == "green" and s["autoJumps"] == 15 and s["effect"] == "sprintEffect", s
cmd("wait 1000")
shot("sprint")
for _ in range(100):
    if state()["autoJumps"] == 0:
        break
    cmd("wait 200")
s = state()
assert s["autoJumps"] == 0 and s["tool"] is None and s["ringFrame"] == 1 and s["countdown"], s

# The whale of force: the overlay shows and the ring grows far past the screen.
s = climb_until("purple")
assert s["tool"] == "purple" and s["whale"], s
cmd("wait 2500")
assert state()["ring"] > 4
shot("whale")
cmd("wait 2600")
assert state()["tool"] is None

# Bombs: each with its countdown and position; they blast 900 ms after they are made.
for _ in range(400):
    s = state()
    if any(0 < b["y"] < H for b in s["bombs"]):
        break
    jump()
else:
    raise AssertionError("no bomb came on the screen")
for b in s["bombs"]:
    assert {"x", "y", "countdown", "down", "bcircle"} <= set(b), b
    assert 0.5 <= b["down"] <= 1.9 and 70 <= b["bcircle"] <= 110, b
shot("bomb")

# The virus: a carrier on the screen spreads within a few steps.
for _ in range(400):
    s = state()
    if s["virus"]["squids"] > 0 and s["virus"]["carriers"] > 0:
        break
    jump()
else:
    raise AssertionError("no virus came")
cmd("wait 1700")
shot("virus")

# The freeze: bombs show their frozen look and stop.
s = climb_until("blue")
assert s["tool"] == "blue" and s["frozen"], s
cmd("wait 1000")
s = state()
assert all(b["sequence"] == "bing" for b in s["bombs"]), s["bombs"]
shot("freeze")

# The bolted tool starts above 8250: every tap anywhere jumps and counts.
s = climb_until("yellow", tries=800)
assert s["tool"] == "yellow" and s["boltedLayer"] and s["combo"]["count"] == 0, s
for n in range(1, 4):
    before = state()["height"]
    cmd("tap 12 %f" % (H * 0.62))
    cmd("wait 150")
    s = state()
    assert s["height"] > before and s["combo"]["count"] == n and s["combo"]["label"] == str(n), s
shot("bolted")
cmd("quit")
print("tools: ok")
PY
