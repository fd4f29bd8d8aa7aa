"""Build index 2: the tutorial, the open strip in the grass level's colours with a little grass.
The player learns to walk and to vacuum, pays the ferryman in grass to open the pier, and the
character walks itself onto the boat that sails to the first themed level."""
from gen_common import obj

from levels.builders import themed_level
from levels.features import guidance
from levels.scenes.grass import THEME

SCENE = "scenes/tutorial.json"

STRIP_END = 58  # the far edge of the strip's ground


def build():
    level = themed_level(THEME, 2, None, "grass", patches=8) | {"name": "Tutorial"}
    objects = [o for o in level["objects"] if o.get("id") != "levelEnd"]
    objects = [guidance.tutorial_player([0, 1.1, 0]) if o.get("id") == "player" else o for o in objects]
    dock, quest = guidance.tutorial_dock(STRIP_END)
    # The registries initialise what they list on creation: they come after the ferryman.
    registries = [o for o in objects if o.get("name") in ("Consumers", "Quests")]
    objects = [o for o in objects if o not in registries] + dock + registries
    for o in registries:
        if o.get("name") == "Quests":
            o["components"][0]["Quests"] = [quest]
    # Last, so that the dock and the boat at the pier are part of the first bake.
    objects.append(obj("Navigation", id="nav", components=[
        {"type": "NavMeshSurface", "layerMask": ["Ground", "Props"], "agentRadius": 0.4, "agentHeight": 1.6,
         "agentMaxClimb": 0.35, "agentMaxSlope": 40}]))
    level["objects"] = objects
    return level
