"""Build index 2: the tutorial, the open strip in the grass level's colours with a little grass.
The player learns to walk and to vacuum, buys the second vacuum at the shop halfway along, takes
with it the stones the first one cannot by the dock, pays the ferryman in grass and stone to open
the pier, and the character walks itself onto the boat that sails to the first themed level. The
vacuum bought here is kept: the grass level's first shop sells the third."""
from gen_common import obj

from levels.builders import boulder, themed_level
from levels.features import economy
from levels.features import guidance
from levels.scenes.grass import THEME

SCENE = "scenes/tutorial.json"

STRIP_END = 58  # the far edge of the strip's ground
SHOP = dict(position=[6.0, 0, 26.0], rotation=[0, 45, 0])  # its counter faces the way up the strip
SHOP_PAD = [4.2, 0, 24.2]  # where its counter's pad comes to stand
ROCKS = [[-5.6, 0, 45.6], [-3.6, 0, 48.2], [-6.2, 0, 50.4]]


def build():
    level = themed_level(THEME, 2, None, "grass", patches=14) | {"name": "Tutorial"}
    for spot in [SHOP["position"], SHOP_PAD] + ROCKS:
        economy.clear_decorations(level, spot, radius=3.0)
    objects = [o for o in level["objects"] if o.get("id") != "levelEnd"]
    objects = [guidance.tutorial_player([0, 1.1, 0]) if o.get("id") == "player" else o for o in objects]
    objects.append({"id": "tutShop", "name": "Vacuum Shop", "template": "UpgradeShop", "position": SHOP["position"],
                    "rotation": SHOP["rotation"], "components": [{"type": "VacuumUpgradeShop", "maxUpgradeLevel": 2}]})
    # Rocks of the second strength: the ferryman's stones.
    objects += [boulder("tutRock%d" % i, p, "stone", 4, 2) for i, p in enumerate(ROCKS)]
    dock, quest = guidance.tutorial_dock(STRIP_END, "tutShop", "tutRock1")
    # The registries initialise what they list on creation: they come after the ferryman.
    registries = [o for o in objects if o.get("name") in ("Consumers", "Quests")]
    objects = [o for o in objects if o not in registries] + dock + registries
    for o in registries:
        if o.get("name") == "Quests":
            o["components"][0]["Quests"] = [quest]
        if o.get("name") == "Consumers":
            o["components"][0]["ResourceConsumers"] = ["#tutShop:VacuumUpgradeShop"]
    # Last, so that the dock and the boat at the pier are part of the first bake.
    objects.append(obj("Navigation", id="nav", components=[
        {"type": "NavMeshSurface", "layerMask": ["Ground", "Props"], "agentRadius": 0.4, "agentHeight": 1.6,
         "agentMaxClimb": 0.35, "agentMaxSlope": 40}]))
    level["objects"] = objects
    return level
