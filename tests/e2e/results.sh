#!/usr/bin/env bash
# A finished run ends on the results: the reward is paid at once, the typed
# name is recorded and the menu's list shows it. On an iPhone the third press
# of play again asks to rate the game before the next run.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$bin" "$work" <<'PY'
import json, math, subprocess, sys

binary, work = sys.argv[1], sys.argv[2]


class Game:
    def __init__(self, data, device="desktop"):
        self.p = subprocess.Popen([binary, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        for c in ["seed 5", "device " + device, "datadir " + data, "start", "wait 1000"]:
            self.cmd(c)

    def cmd(self, line, must=True):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        answer = json.loads(self.p.stdout.readline())
        assert answer["ok"] or not must, (line, answer)
        return answer

    def state(self):
        return self.cmd("dump state")

    def table(self, name):
        return self.cmd("dump store")["tables"][name]

    def quit(self):
        self.cmd("quit")
        self.p.wait()

    # One jump to the highest live node in reach, then the ring runs out.
    def play_a_run(self):
        self.cmd("tap-image assets/main_play.png")
        self.cmd("wait 500")
        s = self.state()
        assert s["screen"] == "gameView", s
        reach, best = s["ring"] * 180 - 6, None
        for o in self.cmd("dump scene")["objects"]:
            if o["kind"] != "sprite" or o.get("file") != "assets/dot.png" or o["frame"] == 1 or o["alpha"] < 0.5:
                continue
            if o["y"] < 239 and math.hypot(o["x"] - 160, o["y"] - 240) < reach and (best is None or o["y"] < best[1]):
                best = (o["x"], o["y"])
        assert best, "no node in reach"
        self.cmd("tap %.1f %.1f" % best)
        self.cmd("wait 1100")
        self.cmd("wait 5000")
        self.cmd("wait 2000")
        s = self.state()
        assert s["screen"] == "rankingView" and s["mode"] == "gameOver", s

    def name_entry(self, name):
        self.cmd("wait 1600")
        assert self.state()["nameEntry"] is True
        self.cmd("wait 400")
        self.cmd("type " + json.dumps(name))
        self.cmd("submit")
        assert self.state()["buttonsLive"] is True


def reward(score):
    return math.ceil(14877 + 10000 * math.atan(score / 100000 - 12))


g = Game(work + "/desktop")
g.play_a_run()
score = g.table("params")[0]["param"]
assert score > 0, score
assert g.table("golds")[0]["param"] == reward(score), "the reward is paid as the screen opens"
g.name_entry("Zo\u00eb \U0001F600 and more")
assert g.state()["reward"] == reward(score)
g.cmd("tap-image assets/score_menu.png")
g.cmd("tap-image assets/main_setting.png")
g.cmd("wait 400")
g.cmd("tap-image assets/main_ranking.png")
s = g.state()
assert s["mode"] == "main" and s["list"] == [{"name": "Zo\u00eb ...", "score": score}], s
assert g.table("golds")[0]["param"] == reward(score), "the list pays nothing"
g.quit()

g = Game(work + "/iphone", "iphone")
for press in (1, 2, 3):
    g.play_a_run()
    g.name_entry("RUN%d" % press)
    g.cmd("tap-image assets/score_restart.png")
    alerts = g.cmd("dump alerts")["alerts"]
    if press < 3:
        assert alerts == [] and g.state()["screen"] == "gameView", (press, alerts)
        g.cmd("tap-image assets/game_pause.png")
        g.cmd("tap-image assets/pause_menu.png")
        g.cmd("wait 500")
assert alerts == [{"title": "Rate the game",
                   "message": "Enjoying Zub Zubs so far? If so, please rate the game with 5 stars in the App Store "
                              "so we can keep the free updates coming.",
                   "buttons": ["Yes, rate it!", "Don\u2019t ask again", "Remind me later"]}], alerts
assert g.state()["screen"] == "rankingView"
g.cmd("alert 2")
assert g.state()["screen"] == "gameView"
rate = g.table("gameRates")[0]
assert rate["ratePass"] == "true" and rate["rateTimes"] == 3, rate
g.quit()
PY
echo "results: ok"
