"""Build index 1: the cinematic intro. The camera drifts up to an apple tree in a meadow; the hero
walks in with the vacuum, a worm crawls by, the vacuum pulls a branch and shakes its apples until
one flies into the nozzle, the title rises, the music fades, and the tutorial begins. Its
timeline (data/timelines/intro.json) directs the scene; a tap or a key skips it."""
import random

from gen_common import obj, mesh, rect, write

SCENE = "scenes/cinematic_intro.json"
TIMELINE = "data/timelines/intro.json"

SKIN, SHIRT, PANTS, SHOE, HAIR = "#ffd2a6", "#3d8bfd", "#2f4f8f", "#5a3a22", "#6b3e26"
HERO_AT = [-2.5, 0, 0.9]  # where the hero stops, facing the branch
WALK_FROM = -8.5
WALK_TIME = 2.8


def limb(name, pos, length, thick, colour):
    return obj(name, position=pos, children=[
        obj("Mesh", position=[0, -length / 2, 0], components=[mesh("capsule", [thick, length, thick], colour)])])


def hero():
    """The player's character in simple shapes, turned toward the tree, the vacuum's nozzle held out."""
    return obj("Hero", position=[WALK_FROM, 0, HERO_AT[2]], rotation=[0, 32, 0], children=[
        obj("Body", position=[0, 0.78, 0], children=[
            obj("Torso", components=[mesh("capsule", [0.56, 0.78, 0.46], SHIRT)]),
            obj("Head", position=[0, 0.56, 0], components=[mesh("sphere", [0.5, 0.5, 0.5], SKIN)], children=[
                obj("Hair", position=[0, 0.1, -0.03], components=[mesh("sphere", [0.52, 0.34, 0.52], HAIR)]),
                obj("Eye L", position=[-0.1, 0.02, 0.22], components=[mesh("sphere", [0.07, 0.09, 0.05], "#1b1b1b")]),
                obj("Eye R", position=[0.1, 0.02, 0.22], components=[mesh("sphere", [0.07, 0.09, 0.05], "#1b1b1b")]),
            ]),
            limb("Arm L", [-0.34, 0.22, 0], 0.44, 0.13, SHIRT),
            limb("Arm R", [0.34, 0.22, 0.05], 0.44, 0.13, SHIRT),
            limb("Leg L", [-0.13, -0.3, 0], 0.46, 0.17, PANTS),
            limb("Leg R", [0.13, -0.3, 0], 0.46, 0.17, PANTS),
            obj("Tank", position=[0, 0.08, -0.36], components=[mesh("cylinder", [0.36, 0.5, 0.36], [0.72, 0.9, 1.0, 0.5])]),
            obj("Hose", position=[0.3, 0.0, 0.35], rotation=[60, 0, 0], components=[mesh("cylinder", [0.08, 0.8, 0.08], "#4a4a4a")]),
            obj("Nozzle", position=[0.3, 0.2, 0.8], rotation=[62, 0, 0], components=[mesh("cone", [0.2, 0.36, 0.2], "#f2a33a")], children=[
                obj("Nozzle Tip", position=[0, 0.25, 0]),
                obj("Suck", position=[0, 0.3, 0], rotation=[180, 0, 0], components=[
                    {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 2.6, "emissionRate": 30,
                     "startLifetime": [0.25, 0.4], "startSpeed": [-2.5, -1.5], "startSize": [0.04, 0.08],
                     "startColor": "#e8fff0", "endColor": [1, 1, 1, 0], "coneAngle": 35, "shapeRadius": 0.6}]),
            ]),
        ]),
    ])


def worm():
    segments = [obj("Segment %d" % i, position=[-0.16 * i, 0.09, 0], components=[mesh("sphere", [0.2, 0.18, 0.2], "#f28bb0")])
                for i in range(4)]
    face = [obj("Eye", position=[0.07, 0.16, 0.06], components=[mesh("sphere", [0.04, 0.05, 0.03], "#1b1b1b")]),
            obj("Eye 2", position=[0.07, 0.16, -0.06], components=[mesh("sphere", [0.04, 0.05, 0.03], "#1b1b1b")])]
    return obj("Worm", position=[1.2, 0, 0.2], rotation=[0, 0, 0],
               components=[{"type": "WormFaceExpressions", "wormWalkSFX": "@data/sfx/footstep.json"}],
               children=segments + face)


def tree(rng):
    apples = [obj("Apple %d" % i, position=[round(rng.uniform(-1.8, 1.8), 2), round(rng.uniform(3.1, 4.8), 2),
                                           round(-1.95 + rng.uniform(-0.15, 0.15), 2)],
                  components=[mesh("sphere", [0.36, 0.36, 0.36], "#e0392b")]) for i in range(6)]
    return obj("Apple Tree", position=[0, 0, 4], children=[
        obj("Trunk", position=[0, 1.5, 0], components=[mesh("cylinder", [0.6, 3, 0.6], "#8a5a34")]),
        obj("Crown", position=[0, 4, 0], components=[mesh("sphere", [4.5, 3.8, 4.5], "#3f9d3a")]),
        # A twig hanging low from the crown's front, bent by the vacuum's pull.
        obj("Branch", id="branch", position=[-1.3, 2.9, -1.3], rotation=[0, 0, 180], components=[
            {"type": "Attractable", "bendableObject": "#twig:BendDeformer", "lookPivot": "#branchRest",
             "maxAngle": 55, "resetBendDuration": 1.2, "resetBendMotion": "EaseOutElastic"}], children=[
            obj("Twig", id="twig", position=[0, 0.65, 0], components=[
                mesh("cylinder", [0.13, 1.3, 0.13], "#7a5230"), {"type": "BendDeformer"}]),
            obj("Leaf", position=[0.16, 0.75, 0], components=[mesh("sphere", [0.34, 0.14, 0.24], "#58b84a")]),
            obj("Rest", id="branchRest", rotation=[-90, 0, 0]),
        ]),
        obj("Main Apple", id="mainApple", position=[-1.3, 1.5, -1.3], components=[mesh("sphere", [0.4, 0.4, 0.4], "#e0392b")]),
    ] + apples)


def walk_keys(start, end, length, step, lift):
    keys, t, i = [], 0.0, 0
    while t <= length + 1e-6:
        keys.append([round(t, 3), lift if i % 2 == 0 else -lift])
        t += step
        i += 1
    return keys


def timeline():
    def track(path, prop, keys, mode="Smooth"):
        return {"path": path, "property": prop, "mode": mode, "keys": keys}

    def marker(time, method, path="", arg=None):
        m = {"time": time, "path": path, "method": method}
        if arg is not None:
            m["arg"] = arg
        return m

    swing = walk_keys(0, WALK_TIME, WALK_TIME, 0.35, 28)
    write(TIMELINE, {"type": "Timeline", "length": 11, "tracks": [
        track("/Camera", "position.x", [[0, 0], [4, -0.6], [9, -1.4]]),
        track("/Camera", "position.y", [[0, 3.6], [9, 2.9]]),
        track("/Camera", "position.z", [[0, -12], [9, -5.6]]),
        track("/Camera", "rotation.x", [[0, 9], [9, 6]]),
        track("/Camera", "rotation.y", [[0, 0], [9, 6]]),
        track("/Hero", "position.x", [[0, WALK_FROM], [WALK_TIME, HERO_AT[0]]], "Linear"),
        track("/Hero/Body/Leg L", "rotation.x", swing + [[WALK_TIME + 0.3, 0]]),
        track("/Hero/Body/Leg R", "rotation.x", [[k[0], -k[1]] for k in swing] + [[WALK_TIME + 0.3, 0]]),
        track("/Hero/Body/Arm L", "rotation.x", [[k[0], -k[1] * 0.6] for k in swing] + [[WALK_TIME + 0.3, 0]]),
        track("/Hero/Body", "position.y", [[0, 0.78], [WALK_TIME, 0.78], [3.0, 0.74], [5.6, 0.74], [6.0, 0.78]]),
        track("/Worm", "position.x", [[0, 1.2], [4.5, 3.4]], "Linear"),
        track("/Worm", "scale.x", [[0, 1], [0.4, 1.25], [0.8, 1], [1.2, 1.25], [1.6, 1], [2.0, 1.25], [2.4, 1],
                                   [2.8, 1.25], [3.2, 1], [3.6, 1.25], [4.0, 1]]),
    ], "markers": [
        marker(0.4, "PlayWormWalkSFX", "/Worm"), marker(1.2, "PlayWormWalkSFX", "/Worm"),
        marker(2.0, "PlayWormWalkSFX", "/Worm"), marker(2.8, "PlayWormWalkSFX", "/Worm"),
        marker(3.1, "Play", "/Hero/Body/Nozzle/Suck"),
        marker(3.2, "Attract"),
        marker(3.4, "Shake"),
        marker(5.6, "StopShaking"),
        marker(5.8, "StopAttraction"),
        marker(6.3, "Show", "/Title Canvas/Title", False),
        marker(8.2, "FadeOutMusic"),
        marker(10.6, "FinishCinematic"),
    ]})
    return "@" + TIMELINE


def build():
    rng = random.Random(11)
    the_tree = tree(rng)
    shaking = ["#shake%d" % i for i in range(6)]
    for i, child in enumerate(c for c in the_tree["children"] if c["name"].startswith("Apple ")):
        child["id"] = "shake%d" % i
    intro = [
        obj("Camera", position=[0, 3.6, -12], rotation=[9, 0, 0], components=[
            {"type": "Camera", "fieldOfView": 45, "backgroundColor": "#9fd3f5"}]),
        obj("Sun", rotation=[40, -30, 0], components=[
            {"type": "Light", "lightType": "Directional", "color": "#fff0d0", "intensity": 1.2, "shadows": True}]),
        obj("Meadow", position=[0, -0.5, 10], components=[mesh("box", [60, 1, 60], "#7cc66b")]),
        the_tree,
        hero(),
        worm(),
    ] + [obj("Tuft %d" % i, position=[round(rng.uniform(-7, 7), 2), 0.2, round(rng.uniform(-3, 9), 2)],
             components=[mesh("cone", [0.35, 0.45, 0.35], rng.choice(["#58b84a", "#7ccf4f", "#3f9d3a"]))]) for i in range(26)] + [
        obj("Music", components=[
            {"type": "AudioSource", "clip": "audio/music/grass.wav", "loop": True, "volume": 0.6, "output": "Music",
             "playOnEnable": True}]),
        obj("Title Canvas", components=[rect(), {"type": "Canvas", "referenceResolution": [1920, 1080]}], children=[
            obj("Title", id="title", active=False, components=[
                rect(anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], anchoredPosition=[0, -80], sizeDelta=[1200, 160]),
                {"type": "UIText", "text": "<b>Vacuum Valley</b>", "fontSize": 96, "alignment": "MiddleCenter", "color": "#fff6d8"},
                {"type": "UIElement", "showAnimation": {"fade": True, "scale": True, "duration": 0.8, "ease": "EaseOutElastic"}}]),
            obj("Skip", components=[
                rect(anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], anchoredPosition=[-40, 30], sizeDelta=[420, 60]),
                {"type": "UIText", "text": "Tap to skip", "fontSize": 32, "alignment": "MiddleRight", "color": "#ffffffb0"}]),
        ]),
        obj("Intro", id="intro", components=[
            {"type": "TimelinePlayer", "timeline": timeline()},
            {"type": "CinematicIntroController", "mainAppleTransform": "#mainApple", "shakingApples": shaking,
             "shakePower": 0.06, "durationToTargetPoint": 0.7, "targetPoint": "#hero/Body/Nozzle/Nozzle Tip",
             "disableOnReachPosition": True, "moveOnAttractionEnd": True, "attractor": "#branch:Attractable",
             "attractionSource": "#hero/Body/Nozzle/Nozzle Tip", "angleLerpSpeed": 3, "minDistance": 0.2,
             "musicSource": "#music:AudioSource", "musicFadeOutDuration": 2.2, "timeline": "#intro:TimelinePlayer"}]),
    ]
    for o in intro:
        if o["name"] == "Hero":
            o["id"] = "hero"
        if o["name"] == "Music":
            o["id"] = "music"
    return {"name": "CinematicIntro", "objects": intro}
