#!/usr/bin/env python3
"""Writes the ten level scenes (content/scenes/LevelN.json) and the build list.

The levels are authored here as short lists of track features, so that their
pacing can be read and tuned in one place; run it after changing them:
    python3 tools/levelgen.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
HEAD_REST = 0.6  # a head's centre above the ground's top: half its height and 0.1

ENEMY_COLOURS = {"badColor": "#E4572E", "badColorDark": "#9B2C12",
                 "goodColor": "#5BC0EB", "goodColorDark": "#1D7EA8",
                 "enemyGoodColor": "EnemyGood", "enemyBadColor": "EnemyBad"}


def ui(level):
    # The line of level circles on the start screen: one circle per shipped level (the template's
    # first five, placed again, and the rest); at level n the line fills from circle n - 1 to
    # circle n.
    at = [(i - 0.5) / len(LEVELS) for i in range(1, len(LEVELS) + 1)]

    def circle(i):
        return {"RectLayout.anchorMin": [at[i - 1], 0.5], "RectLayout.anchorMax": [at[i - 1], 0.5],
                "RectLayout.sizeDelta": [64, 64], "Number:TextWidget.fontSize": 34}
    line = {"template": "LevelLine", "name": "LevelLine", "overrides": {
        # From the middle, not the top: on a screen taller than the layout's it stays clear of the
        # gates the start screen shows far up the track.
        "RectLayout.anchorMin": [0.5, 0.5], "RectLayout.anchorMax": [0.5, 0.5],
        "RectLayout.anchoredPosition": [0, 580], "RectLayout.sizeDelta": [900, 24],
        "LineLevelProgressBar.fillAmounts": [0] + at,
        **{f"Circle{i}{'/' if ':' in k else ':'}{k}": v for i in range(1, 6) for k, v in circle(i).items()}},
        "children": [{"template": "LevelCircle", "name": f"Circle{i}",
                      "overrides": dict(circle(i), **{"Number:TextWidget.text": str(i)})}
                     for i in range(6, len(LEVELS) + 1)]}
    # The coins of the level-complete screen pay into the money label, which counts them up.
    coins = {f"MoneySpawner/Coin{i}:MoneyImageMoving.moneyTargetTransform": "Canvas/MoneyLabel/CoinIcon"
             for i in range(1, 11)}
    children = [
        {"template": "StartPanel", "name": "StartPanel", "children": [line]},
        {"template": "LevelProgressBar", "name": "LevelProgressBar"},
        {"name": "PlusTexts", "components": [{"type": "PlusTextsManager"}], "children": [
            {"name": f"Plus{i}", "components": [
                {"type": "RectLayout", "sizeDelta": [200, 90]},
                {"type": "TextWidget", "text": "+1", "fontSize": 72, "color": [1, 0.82, 0.25, 0]},
                {"type": "Animation", "clips": ["PlusText"], "clip": "PlusText", "playAutomatically": False}]}
            for i in range(1, 4)]},
        {"template": "CompletedPanel", "name": "CompletedPanel", "active": False, "overrides": coins},
        {"template": "FailedPanel", "name": "FailedPanel", "active": False},
        # Last, so that the balance shows over the screens' dimming while the coins pay in.
        {"template": "MoneyLabel", "name": "MoneyLabel"},
    ]
    if level == 1:
        children.insert(2, {"template": "TutorialBox", "name": "TutorialBox"})
    # Expand: the whole portrait reference layout stays on screen, on tall phones, tablets and
    # either way round.
    return {"name": "Canvas", "components": [{"type": "Canvas", "screenMatchMode": 1}], "children": children}


def scene_head(level, sky):
    return [
        {"name": "CameraRig", "components": [{"type": "FollowHead"}], "children": [
            {"name": "Main Camera", "tag": "MainCamera", "position": [0, 9, -8], "rotation": [38, 0, 0],
             "components": [{"type": "Camera", "fieldOfView": 60, "backgroundColor": sky},
                            {"type": "CameraPullBack", "partsInView": 2, "maxPartsInView": 6, "pullBackPerPart": [0, 0.9, -1.8], "smoothTime": 0.2}]}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "DirectionalLight"}]},
        ui(level),
        # The level's outcome beside the player's snake, which reports its start, win and loss to it.
        # At the height a head rides, as the enemies are: the head and segments are made there.
        {"name": "Player", "position": [0, HEAD_REST, 0], "components": [
            {"type": "SnakeController", "headPrefab": "SnakeHead", "segmentPrefab": "SnakeSegment",
             "forwardSpeed": 5},
            {"type": "LevelOutcome", "startPanel": "Canvas/StartPanel", "completedPanel": "Canvas/CompletedPanel",
             "failedPanel": "Canvas/FailedPanel"}]},
    ]


class Track:
    def __init__(self, level):
        self.level = level
        self.objects = []
        self.n = 0
        self.ground_from = -12.0
        self.gaps = []

    def name(self, base):
        self.n += 1
        return f"{base}{self.n}"

    def gates(self, z, left, right):
        self.objects.append({"template": "GateGroup", "name": self.name("Gates"), "position": [0, 0, z],
                             "overrides": {"GateLeft:GateObstacle.value": left, "GateRight:GateObstacle.value": right}})

    def pickups(self, z, xs, step=2.5):
        for i, x in enumerate(xs):
            self.objects.append({"template": "Pickup", "name": self.name("Pickup"), "position": [x, 0.5, z + i * step]})

    def obstacle(self, z, x, width=1.4, depth=1.0):
        self.objects.append({"template": "Obstacle", "name": self.name("Obstacle"), "position": [x, 0.5, z],
                             "scale": [width, 1, depth]})

    def enemy(self, z, x, parts, stop_after=6.0, tutorial=False):
        # At the height a head rests on the ground: the sensor is made here and keeps this height,
        # and a head that swerved wiggles again only once it is within 0.2 of its sensor.
        enemy = {"name": self.name("EnemySnake"), "position": [x, HEAD_REST, z], "components": [
            dict({"type": "SnakeController", "headPrefab": "SnakeHead", "segmentPrefab": "SnakeSegment",
                  "enemySensorPrefab": "EnemySensor", "bodyPartCountsAtStart": parts, "forwardSpeed": 1.5,
                  "clampMovementOnX": 2.2}, **ENEMY_COLOURS)]}
        if tutorial:
            enemy["children"] = [{"template": "TutorialBoxSensor", "name": "TutorialBoxSensor", "position": [0, 0, -1.5],
                                  "overrides": {"TutorialBoxSensor.typeOfTutorialToShow": 0}}]
        self.objects.append(enemy)
        self.objects.append({"template": "EnemyStop", "name": self.name("EnemyStop"), "position": [0, 1, z + stop_after]})

    def tutorial(self, z, kind):
        self.objects.append({"template": "TutorialBoxSensor", "name": self.name("TutorialBoxSensor"),
                             "position": [0, 1, z], "overrides": {"TutorialBoxSensor.typeOfTutorialToShow": kind}})

    def water(self, z, length=8, pipe=True):
        # The pit: the ground stops, the lake bed sits low; a pipe ride carries the snake over it.
        self.gaps.append((z, z + length))
        self.objects.append({"template": "Water", "name": self.name("Water"), "position": [0, 0, z + length / 2],
                             "scale": [1, 1, length / 8]})
        if pipe:
            self.objects.append({"template": "PipeRide", "name": self.name("PipeRide"), "position": [0, 0, z - 3]})

    def finish(self, z):
        # The track ends at z; the spawner moves to 7.03 past that, so the first piece's centring
        # trigger stands at z + 4 and its finish line at z + 8.5. The confetti goes off between
        # the two, where every snake passes, however short.
        self.end = z
        self.objects.append({"template": "ConfettiSensor", "name": "ConfettiSensor", "position": [0, 1, z + 6]})
        self.objects.append({"template": "LevelEnd", "name": "LevelEnd", "position": [0, 0, z + 12]})

    def grounds(self):
        out, start = [], self.ground_from
        for (a, b) in sorted(self.gaps) + [(self.end, None)]:
            length = a - start
            out.append({"template": "Ground", "name": self.name("Ground"), "position": [0, -0.5, start + length / 2],
                        "scale": [8, 1, length],
                        "components": [{"type": "SetTextureSeamlessly", "fixTilingAmountOnX": 1, "tilingOnY": 0.5}]})
            start = b if b is not None else start
        return out


def level1(t):
    t.tutorial(6, 1)
    t.pickups(9, [0, 0, 0.5, 1.0])
    t.gates(24, 2, 1)
    t.enemy(38, 0.5, 2, tutorial=True)
    t.pickups(52, [-1, -1, -1])
    t.gates(64, 3, 1)
    t.finish(76)


def level2(t):
    t.pickups(8, [1, 1, 1])
    t.gates(20, 3, -1)
    t.enemy(34, -1, 3)
    t.gates(48, -2, 4)
    t.pickups(58, [0, 0.5, 1])
    t.finish(72)


def level3(t):
    t.pickups(8, [0, 0, 0])
    t.gates(18, 4, -2)
    t.obstacle(30, -1.5, 3.0)
    t.obstacle(36, 1.5, 3.0)
    t.pickups(42, [0, 0, 0])
    t.gates(54, -3, 3)
    t.obstacle(64, 0, 2.4)
    t.finish(76)


def level4(t):
    t.gates(10, 3, 2)
    t.pickups(18, [-1, -1, 0])
    t.water(32, 8)
    t.pickups(48, [0, 0.5, 1])
    t.gates(58, -2, 4)
    t.finish(70)


def level5(t):
    t.gates(10, 4, 2)
    t.enemy(24, -1.2, 12)  # stronger: keep away
    t.pickups(22, [1.6, 1.6, 1.6])
    t.enemy(44, 1, 3)      # weaker: eat it
    t.obstacle(56, -1.5, 3.0)
    t.gates(64, 3, -3)
    t.finish(76)


def level6(t):
    t.gates(10, 5, -2)
    t.obstacle(20, 1.5, 3.0)
    t.water(30, 8)
    t.enemy(48, -1, 4)
    t.obstacle(60, -1.5, 3.0)
    t.pickups(62, [1.5, 1.5, 1.5])
    t.gates(72, -4, 3)
    t.finish(84)


def level7(t):
    t.gates(10, 3, 4)
    t.water(22, 8)
    t.enemy(40, 1.2, 14)
    t.pickups(38, [-1.5, -1.5, -1.5])
    t.gates(54, -3, 5)
    t.water(66, 8)
    t.pickups(80, [0, 0, 0])
    t.finish(90)


def level8(t):
    t.gates(10, 5, 3)
    # The weaker snake walks into a block in its lane and swerves right, where the only clear
    # lanes are, while the player comes up behind it; the stronger one walks far enough ahead
    # that the swerving one's sensor never sees it.
    t.enemy(24, -1, 5, stop_after=11)
    t.obstacle(32, -1, 1.6)
    t.enemy(48, 1, 16)
    t.pickups(46, [-1.6, -1.6, -1.6])
    t.obstacle(62, -1.5, 3.0)
    t.gates(70, -4, 4)
    t.enemy(82, 0, 4)
    t.finish(98)


def level9(t):
    t.gates(10, 4, 4)
    t.obstacle(20, -1.5, 3.0)
    t.obstacle(26, 1.5, 3.0)
    t.water(34, 8)
    t.enemy(52, 1.3, 18)
    t.pickups(50, [-1.5, -1.5, -1.5])
    t.gates(64, -5, 3)
    t.enemy(76, -1, 5)
    t.obstacle(88, 0, 2.2)
    t.pickups(92, [1.5, 1.5])
    t.finish(102)


def level10(t):
    t.gates(10, 5, 4)
    t.pickups(16, [0, 0, 0])
    t.obstacle(26, -1.5, 3.0)
    t.water(34, 8)
    t.enemy(52, -1.3, 20)
    t.pickups(50, [1.5, 1.5, 1.5])
    t.gates(64, -5, 5)
    t.obstacle(74, 1.5, 3.0)
    t.enemy(82, -1, 6)
    t.water(94, 8)
    t.gates(110, 3, -3)
    t.obstacle(120, 0, 2.0)
    t.finish(130)


SKIES = ["#9ADCFF", "#A8E6CF", "#FFD3B6", "#B5EAD7", "#C7CEEA",
         "#FFDAC1", "#9ADCFF", "#E2F0CB", "#B5D8FF", "#FFB7B2"]
LEVELS = [level1, level2, level3, level4, level5, level6, level7, level8, level9, level10]


def main():
    names = ["Splash", "2-Loading"]
    for i, build in enumerate(LEVELS, start=1):
        t = Track(i)
        build(t)
        objects = scene_head(i, SKIES[i - 1]) + t.grounds() + t.objects
        path = os.path.join(ROOT, "scenes", f"Level{i}.json")
        with open(path, "w") as f:
            json.dump({"name": f"Level{i}", "objects": objects}, f, indent=1)
            f.write("\n")
        names.append(f"Level{i}")
    with open(os.path.join(ROOT, "build.json"), "w") as f:
        json.dump(names, f)
        f.write("\n")


if __name__ == "__main__":
    main()
