"""Build index 6: the cemetery, the last themed level, for now the open strip in its own colours with bone heaps."""
from levels.features import cannons
from levels.builders import LEVEL_COMPLETED, level_trigger, themed_level
from levels.features import creatures
from levels.features import economy
from levels.features import travel
from levels.features import scenery

SCENE = "scenes/cemetery.json"

THEME = dict(name="Cemetery", ground="#6b6f5a", side="#565a48", sky="#8d95a8", sun="#cfd6ff",
             trunk="#4b4038", leaves=["#5b5f55", "#6e6a60", "#4e524a"], rock="#8f9296", canopy="bare")


def build():
    level = themed_level(THEME, 6, LEVEL_COMPLETED, "bones")
    level["objects"] += creatures.cemetery_corner()
    level["objects"] += cannons.cemetery_yard([-34, 0, -6])
    level["objects"].append(level_trigger())
    level["objects"] += economy.strip_corner("cemetery", level)
    corner, consumers = travel.cemetery_corner()
    level["objects"] += corner
    travel.list_consumers(level, consumers)
    scenery.dress_strip(level, THEME["name"])
    return level
