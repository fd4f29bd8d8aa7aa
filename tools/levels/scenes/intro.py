"""Build index 1: the cinematic intro, an apple tree in a meadow under the title, for a few seconds."""
import random

from gen_common import obj, mesh, rect

SCENE = "scenes/cinematic_intro.json"


def build():
    rng = random.Random(11)
    intro = [
        obj("Camera", position=[0, 3, -9], rotation=[10, 0, 0], components=[{"type": "Camera", "fieldOfView": 45}]),
        obj("Sun", rotation=[40, -30, 0], components=[
            {"type": "Light", "lightType": "Directional", "color": "#fff0d0", "intensity": 1.2, "shadows": True}]),
        obj("Meadow", position=[0, -0.5, 10], components=[mesh("box", [60, 1, 60], "#7cc66b")]),
        obj("Apple Tree", position=[0, 0, 4], children=[
            obj("Trunk", position=[0, 1.5, 0], components=[mesh("cylinder", [0.6, 3, 0.6], "#8a5a34")]),
            obj("Crown", position=[0, 4, 0], components=[mesh("sphere", [4.5, 3.8, 4.5], "#3f9d3a")]),
        ] + [obj("Apple %d" % i, position=[round(rng.uniform(-1.8, 1.8), 2), round(rng.uniform(3, 5), 2), round(-1.9 + rng.uniform(-0.2, 0.2), 2)],
                 components=[mesh("sphere", [0.4, 0.4, 0.4], "#e0392b")]) for i in range(7)]),
        obj("Title Canvas", components=[rect(), {"type": "Canvas", "referenceResolution": [1920, 1080]}], children=[
            obj("Title", components=[
                rect(anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], anchoredPosition=[0, -80], sizeDelta=[1200, 160]),
                {"type": "UIText", "text": "<b>Vacuum Valley</b>", "fontSize": 96, "alignment": "MiddleCenter", "color": "#fff6d8"}]),
        ]),
        obj("Intro", components=[{"type": "TimedIntroEnd", "duration": 4}]),
    ]
    return {"name": "CinematicIntro", "objects": intro}
