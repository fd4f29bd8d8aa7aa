"""Build index 5: the desert level, for now the open strip in its own colours with sand drifts."""
from levels.builders import LEVEL_COMPLETED, level_trigger, themed_level
from levels.features import economy
from levels.features import devices
from levels.features import travel
from levels.features import scenery

SCENE = "scenes/desert.json"

THEME = dict(name="Desert", ground="#e8c27a", side="#d7a95c", sky="#f6d9a8", sun="#fff0c8",
             trunk="#4f8a3a", leaves=["#5a9a44", "#6aab4f", "#4e8a3c"], rock="#c08a55", canopy="cactus")


def build():
    level = themed_level(THEME, 5, LEVEL_COMPLETED, "sand")
    level["objects"].append(level_trigger())
    level["objects"] += economy.strip_corner("desert", level)
    level["objects"] += devices.desert_corner()
    corner, consumers = travel.desert_corner()
    level["objects"] += corner
    travel.list_consumers(level, consumers)
    scenery.dress_strip(level, THEME["name"])
    return level
