#!/usr/bin/env bash
# Plays runs and leaves each by another way (the overlay's menu and restart, the
# game over, a continue and then the game over); back on the menu, the engine's
# live counts (objects, timers, tweens, listeners, captures) are what they were
# before the first run.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$bin" "$work" <<'PY'
import json, math, sqlite3, subprocess, sys

binary, work = sys.argv[1], sys.argv[2]


class Game:
    def __init__(self, data):
        self.p = subprocess.Popen([binary, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        for c in ["seed 3", "datadir " + data, "start", "wait 1000"]:
            self.cmd(c)

    def cmd(self, line, must=True):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = json.loads(self.p.stdout.readline())
        assert answer["ok"] or not must, (line, answer)
        return answer

    def state(self):
        return self.cmd("dump state")

    def quit(self):
        self.cmd("quit")
        self.p.wait()

    # Taps the highest live node within the ring's reach, as a player would.
    def jump(self):
        s = self.state()
        reach = s["ring"] * 180 - 6
        cx, cy = 160, 240
        best = None
        for o in self.cmd("dump scene")["objects"]:
            if o["kind"] != "sprite" or o.get("file") != "assets/dot.png" or o["frame"] == 1 or o["alpha"] < 0.5:
                continue
            dx, dy = o["x"] - cx, o["y"] - cy
            if o["y"] < cy - 1 and math.hypot(dx, dy) < reach and (best is None or o["y"] < best[1]):
                best = (o["x"], o["y"])
        assert best, "no node in reach"
        height = s["height"]
        self.cmd("tap %.1f %.1f" % best)
        self.cmd("wait 1100")
        assert self.state()["height"] > height, "the tap made no jump"

    def play(self):
        self.cmd("tap-image assets/main_play.png")
        self.cmd("wait 500")
        assert self.state()["screen"] == "gameView"

    def run_out(self):
        self.jump()
        self.cmd("wait 5000")
        assert self.state()["over"] is True

    def via_overlay(self, button):
        self.cmd("tap-image assets/game_pause.png")
        assert self.state()["overlay"] == "pauseView"
        self.cmd("tap-image " + button)
        self.cmd("wait 500")

    # From the results: keep the offered name, then the menu once the buttons are live.
    def results_to_menu(self):
        for _ in range(100):
            s = self.state()
            if s["screen"] == "mainView":
                return
            assert s["screen"] == "rankingView", s
            if s["nameEntry"]:
                self.cmd("submit", must=False)  # once the field has slid in and has the focus
            elif s["buttonsLive"]:
                self.cmd("tap-image assets/score_menu.png")
            self.cmd("wait 300")
        raise AssertionError("the results never gave way to the menu")

    def counts(self):
        self.cmd("wait 1000")
        s = self.state()
        assert s["screen"] == "mainView" and s["overlay"] is None, s
        return s["engine"]


def same(way, before, after):
    assert before == after, "%s: %s before, %s after" % (way, before, after)


# The jump path's stepper joins the tick at the first run and stays for good:
# one tick listener more than at start-up, and nothing else.
def first_run(g):
    start = g.counts()
    g.play()
    g.jump()
    g.via_overlay("assets/pause_menu.png")
    after = g.counts()
    same("menu", dict(start, ticks=start["ticks"] + 1), after)
    return after


data = work + "/data"
g = Game(data)
before = first_run(g)

g.play()
g.jump()
g.via_overlay("assets/pause_restart.png")
assert g.state()["score"] == "0"
g.jump()
g.via_overlay("assets/pause_menu.png")
same("restart", before, g.counts())

g.play()
g.run_out()
g.cmd("wait 2000")
g.results_to_menu()
same("game over", before, g.counts())
g.quit()

# One continue item, put in the store between two launches.
db = sqlite3.connect(data + "/ovradatabase.db")
db.execute("UPDATE alives SET param = 'true' WHERE name = 'three'")
db.commit()
db.close()

g = Game(data)
before = first_run(g)
g.play()
g.run_out()
assert g.state()["offer"] == {"slot": "three"}
g.cmd("tap-image assets/save_me_yes.png")
g.run_out()
assert g.state()["offer"] is None
g.cmd("wait 2000")
g.results_to_menu()
same("continue, then game over", before, g.counts())
g.quit()
PY
echo "leave_run: ok"
