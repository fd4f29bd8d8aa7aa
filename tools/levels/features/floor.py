"""The floor under every playable level: a trigger volume that the LevelFloor component sizes at
start from the ground the player walks on, well below it and wider than it, so that whatever
falls off the level is caught. Standard library only."""
from gen_common import obj


def level_floor():
    """The floor; one per level, placed with the player by the level's opening pieces."""
    return obj("Level Floor", id="levelFloor", layer="Triggers", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [1, 1, 1]},
        {"type": "LevelFloor", "margin": 20, "depth": 10, "thickness": 6},
    ])
