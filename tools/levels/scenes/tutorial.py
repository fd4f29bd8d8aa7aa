"""Build index 2: the tutorial, the open strip in the grass level's colours with a little grass;
its end leaves for the first themed level."""
from gen_common import obj

from levels.builders import themed_level
from levels.scenes.grass import THEME

SCENE = "scenes/tutorial.json"


def build():
    level = themed_level(THEME, 2, {"target": "#tutorial:TutorialExit", "method": "FinishAndLeave"}, "grass",
                         patches=8) | {"name": "Tutorial"}
    level["objects"].append(obj("Tutorial", id="tutorial", components=[{"type": "TutorialExit"}]))
    return level
