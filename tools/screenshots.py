#!/usr/bin/env python3
"""Remakes every picture in docs/ from headless runs of build/snakedash.

Each picture is one frame of a run: the autopilot (seed 7) or a scene, from a
fresh data folder, so a run plays the same every time. The frame is found by
looking at the run, not by hand: its recorded input (--record) shows when the
autopilot touches the screen, and its state at a frame (--frames N
--dump-state) shows the scene, the panels, the money label, the snakes and the
sounds played so far. The same run then draws that frame (--frames N
--screenshot-every N), and its input is checked against the one looked at.
Nothing is edited in the pictures. Run it through scripts/screenshots, which
builds first:
    scripts/screenshots
"""
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
EXE = os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"), "snakedash")
DOCS = os.path.join(ROOT, "docs")
SEED = "7"
SCREENS = ["1080x2340", "1536x2048", "2340x1080"]  # a tall phone, a tablet, a phone on its side
DEMO_FRAME = 120  # the README's first example command ends there
LEVEL_VIEW_DELAY = 160  # frames into level 5's run: the stronger snake and the spheres are beside the head
FINISH_FLIGHT = 40  # frames after level 5's second finish shot: its first two parts are in the air over their holes


def fail(message):
    sys.exit("screenshots: " + message)


class Frame:
    """One line of a recorded run: whether the pointer is held, and the drag of that frame."""

    def __init__(self, line):
        f = line.split(" ")
        self.held = f[1] == "1"
        self.drag = float(f[2])

    def __eq__(self, other):
        return (self.held, self.drag) == (other.held, other.drag)


def read_record(path):
    with open(path) as f:
        return [Frame(line) for line in f.read().splitlines()[1:]]


class Run:
    """A headless run given by its options; each look at it plays it again from the first frame."""

    def __init__(self, args, temp):
        self.args = ["--headless"] + args
        self.temp = temp
        self.records = {}
        self.lines = {}
        self.states = {}

    def command(self):
        return "snakedash " + " ".join(shlex.quote(a) for a in self.args)

    def play(self, extra):
        with tempfile.TemporaryDirectory(dir=self.temp) as data:
            done = subprocess.run([EXE] + self.args + ["--data-dir", data] + extra,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            fail(f"{self.command()} {' '.join(extra)} failed:\n{done.stderr}")

    def record(self, levels):
        """The input of every frame until that many levels are finished."""
        if levels not in self.records:
            path = os.path.join(self.temp, "run.txt")
            self.play(["--levels", str(levels), "--record", path])
            self.records[levels] = read_record(path)
            with open(path) as f:
                self.lines[levels] = f.read().splitlines()
        return self.records[levels]

    def recorded_lines(self, levels):
        """The recorded file itself, header first: a replay of it plays the run again."""
        self.record(levels)
        return self.lines[levels]

    def level_end(self, levels):
        """The frame at which that many levels are finished."""
        return len(self.record(levels))

    def state(self, frame):
        if frame not in self.states:
            path = os.path.join(self.temp, "state.json")
            self.play(["--frames", str(frame), "--dump-state", path])
            with open(path) as f:
                self.states[frame] = State(json.load(f))
        return self.states[frame]

    def shoot(self, frame, name, what):
        out = os.path.join(self.temp, "shots")
        shutil.rmtree(out, ignore_errors=True)
        shot = ["--frames", str(frame), "--screenshot-every", str(frame), "--out", out]
        if "--replay" in self.args:
            self.play(shot)  # a replay's input is its file's
        else:
            path = os.path.join(self.temp, "drawn.txt")
            self.play(shot + ["--record", path])
            # Drawing must not change the run: it is given the input the frame was chosen from.
            looked = max(self.records.values(), key=len, default=[])[:frame]
            if read_record(path)[:len(looked)] != looked:
                fail(f"{self.command()} played differently while drawing docs/{name}")
        shutil.copyfile(os.path.join(out, f"frame_{frame:06d}.png"), os.path.join(DOCS, name))
        print(f"docs/{name}: frame {frame} of {self.command()}: {what}", flush=True)


class State:
    """A --dump-state document: the loaded scenes' objects, and the sounds played so far."""

    def __init__(self, doc):
        self.doc = doc
        self.objects = [o for s in doc["scenes"] for o in s["objects"]]

    def scene(self):
        return next(s["name"] for s in self.doc["scenes"] if s["name"] != "DontDestroyOnLoad")

    def played(self, sound):
        return self.doc["sounds"]["played"].get(sound, 0)

    def find(self, path):
        """The object at a path of names from a scene's root, when it and all above it are active."""
        found, children = None, self.objects
        for name in path.split("/"):
            found = next((o for o in children if o["name"] == name and o["active"]), None)
            if found is None:
                return None
            children = found.get("children", [])
        return found

    def fields(self, path, component):
        o = self.find(path)
        c = o and next((c for c in o["components"] if c["type"] == component), None)
        return c["fields"] if c else None

    def money(self):
        text = self.fields("Canvas/MoneyLabel/Money", "TextWidget")["text"]
        return int(text) if text.isdigit() else -1

    def ahead(self, component, within, test=lambda fields: True):
        """How many active objects with that component lie ahead of the player's head, within so many units."""
        head = self.find("SnakeHead(Clone)")["position"][2]

        def count(objects, z):
            n = 0
            for o in objects:
                if not o["active"]:
                    continue
                at = z + o["position"][2]  # the track's objects are neither turned nor scaled along it
                n += sum(1 for c in o["components"]
                         if c["type"] == component and head < at < head + within and test(c["fields"]))
                n += count(o.get("children", []), at)
            return n
        return count(self.objects, 0.0)


def check(ok, name, what):
    if not ok:
        fail(f"the frame chosen for docs/{name} no longer shows {what}; see tools/screenshots.py")


def first_touch(frames, after):
    """The first frame after the given one at which the pointer goes down."""
    for i in range(max(after, 1), len(frames)):
        if frames[i].held and not frames[i - 1].held:
            return i + 1
    fail(f"the autopilot never touched the screen after frame {after}")


def first_steer(frames, after):
    """The first frame after the given one with a drag: the run has begun."""
    return next(i + 1 for i in range(after, len(frames)) if frames[i].drag != 0)


def first_frame(lo, hi, test):
    """The first frame in (lo, hi] at which test holds, for a test that stays true once true (else hi)."""
    while hi - lo > 1:
        mid = (lo + hi) // 2
        lo, hi = (lo, mid) if test(mid) else (mid, hi)
    return hi


def start_screen(run, size):
    # The autopilot keeps still for a moment on a new screen, as a person reading it, then buys or
    # starts the run: the frame before its first touch shows the screen whole.
    name = f"start-{size}.png"
    frame = first_touch(run.record(4), run.level_end(3)) - 1
    state = run.state(frame)
    check(state.scene() == "Level4" and state.find("Canvas/StartPanel"), name, "the start panel of level 4")
    run.shoot(frame, name, "the start screen of level 4, after three levels, before the autopilot touches it")


def multiplier_press(run, name):
    """The frame at which the autopilot presses level 1's first button after its run: the multiplier."""
    start, end = first_steer(run.record(1), 0), run.level_end(1)
    before = run.state(start).played("ButtonPress")
    press = first_frame(start, end, lambda f: run.state(f).played("ButtonPress") > before)
    state = run.state(press - 1)
    check(run.state(press).played("ButtonPress") > before and state.scene() == "Level1" and
          state.find("Canvas/CompletedPanel"), name, "the level-complete screen")
    return press


def coins(run, name):
    # After the rewarded multiplier the coins fly into the money label, which counts them as they
    # land: the frame at which it has counted half the pay.
    press, end = multiplier_press(run, name), run.level_end(1)
    had, paid = run.state(press).money(), run.state(end - 1).money()
    frame = first_frame(press, end - 1, lambda f: run.state(f).money() >= (had + paid) / 2)
    check(had < run.state(frame).money() < paid, name, "coins paying into the money label")
    run.shoot(frame, name, f"level 1 complete, the money label counting from {had} to {paid} as the coins land")


def level5(run):
    start = first_steer(run.record(5), run.level_end(4))
    frame = start + LEVEL_VIEW_DELAY
    state = run.state(frame)
    check(state.scene() == "Level5", "level.png", "level 5")
    mine = len(state.fields("Player", "SnakeController")["segments"])
    check(state.ahead("SnakeController", 20, lambda f: f["isEnemy"] and len(f["segments"]) > mine), "level.png",
          "a stronger snake")
    check(state.ahead("PlusBodyPart", 20) and state.ahead("GateObstacle", 60), "level.png", "spheres and gates")
    run.shoot(frame, "level.png", f"level 5, {LEVEL_VIEW_DELAY} frames into its run")

    before = run.state(start).played("FinishShot")
    frame = FINISH_FLIGHT + first_frame(start, run.level_end(5),
                                        lambda f: run.state(f).played("FinishShot") >= before + 2)
    check(run.state(frame).scene() == "Level5", "finish-row.png", "level 5's finish row")
    run.shoot(frame, "finish-row.png", f"level 5's finish row, {FINISH_FLIGHT} frames after its second shot")


def settings(temp):
    """A player's first look at the settings: on level 1's start screen, the gear pressed, then sound."""
    name, w, h = "settings.png", 540, 960
    lines = ["snakedash-input 1 seed=" + SEED + " scene=Splash"]

    def frames(n, held=0, x=0, y=0):
        lines.extend(f"0.0166667 {held} 0 {x} {y} {w} {h} - -" for _ in range(n))
    # Presses in screen pixels from the bottom left, at the start panel's authored places scaled
    # from 1080 x 1920: the gear at the top left, then the SOUND switch.
    frames(400)
    frames(3, 1, 45, 905)
    frames(20)
    frames(3, 1, 177, 650)
    frames(40)
    replay = os.path.join(temp, "settings.txt")
    with open(replay, "w") as f:
        f.write("\n".join(lines) + "\n")
    run = Run(["--replay", replay], temp)
    frame = len(lines) - 1
    state = run.state(frame)
    switch = state.fields("Canvas/StartPanel/SettingsPanel/Panel/SoundSwitch/State", "TextWidget")
    check(state.scene() == "Level1" and switch and switch["text"] == "OFF", name,
          "the settings panel with sound switched off")
    run.shoot(frame, name, "level 1's start screen, the settings opened and sound switched off")


def failed_screen(run, size, temp):
    """Level 3 lost on its first block: the autopilot's own run to level 3's start screen, then a
    finger held a little left of the middle until the failed screen is up with its big banner."""
    name = f"failed-{size}.png"
    w, h = size.split("x")
    start = first_touch(run.record(3), run.level_end(2)) - 1
    lines = run.recorded_lines(3)[:start + 1]
    held = f"0.016666668 1 {{}} {int(w) // 2} {int(h) * 6 // 10} {w} {h} - -"
    lines += [held.format(-0.5)] + [held.format(0)] * 600
    lines += [f"0.016666668 0 0 {int(w) // 2} {int(h) * 6 // 10} {w} {h} - -"] * 120
    replay = os.path.join(temp, f"failed-{size}.txt")
    with open(replay, "w") as f:
        f.write("\n".join(lines) + "\n")
    lost = Run(["--replay", replay], temp)
    frame = len(lines) - 1
    state = lost.state(frame)
    check(state.scene() == "Level3" and state.find("Canvas/FailedPanel/Content"), name,
          "level 3's failed screen")
    lost.shoot(frame, name, "level 3 lost on its first block, the failed screen up with its big banner")


def main():
    if not os.access(EXE, os.X_OK):
        fail(f"no {EXE}; scripts/screenshots builds it")
    print("each run from a fresh data folder; frame N drawn with --frames N --screenshot-every N", flush=True)
    with tempfile.TemporaryDirectory(prefix="snakedash-shots-") as temp:
        Run(["--scene", "SnakeDemo"], temp).shoot(DEMO_FRAME, "screenshot.png", "the demo scene")
        settings(temp)

        # The autopilot at the reference shape: the game sees 1080 x 1920, the pictures are 540 x 960.
        run = Run(["--autoplay", "--seed", SEED], temp)
        coins(run, "level-complete.png")
        level5(run)

        for size in SCREENS:
            run = Run(["--autoplay", "--seed", SEED, "--screen", size], temp)
            start_screen(run, size)
            name = f"complete-{size}.png"
            run.shoot(multiplier_press(run, name) - 1, name,
                      "level 1 complete, before the autopilot presses its multiplier")
            failed_screen(run, size, temp)


if __name__ == "__main__":
    main()
