"""Build index 4: the snow level, for now the open strip in its own colours with snow patches."""
from levels.features import cannons
from levels.builders import LEVEL_COMPLETED, level_trigger, themed_level
from levels.features import creatures
from levels.features import economy
from levels.features import devices
from levels.features import travel
from levels.features import scenery

SCENE = "scenes/snow.json"

THEME = dict(name="Snow", ground="#eef4f8", side="#d5e3ec", sky="#c9def0", sun="#e8f1ff",
             trunk="#6d4a30", leaves=["#2f6f5a", "#3d7f66", "#e9f2f7"], rock="#b8c4cc", canopy="cone")


def build():
    level = themed_level(THEME, 4, LEVEL_COMPLETED, "snow")
    level["objects"] += creatures.snow_corner(on_home=[{"target": "#penguinsHome:PenguinsQuest", "method": "IncrementPenguinsCount"}])
    level["objects"] += economy.penguins_counter(creatures.snow_pen())
    level["objects"] += cannons.snow_gallery([-30, 0, -6])
    level["objects"].append(level_trigger())
    level["objects"] += economy.strip_corner("snow", level)
    level["objects"] += devices.snow_corner()
    corner, consumers = travel.snow_corner()
    level["objects"] += corner
    travel.list_consumers(level, consumers)
    scenery.dress_strip(level, THEME["name"])
    return level
