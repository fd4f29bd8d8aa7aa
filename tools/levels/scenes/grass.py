"""Build index 3: the first themed level. A meadow and a chain of three islands that rise out of
the valley one after another as the player delivers. The orchard's shop sells the next vacuum up
to the third: the third to a player who bought the second in the tutorial, the second to one who
starts the cycle again with the first, both for grass; the quarry's boulders need the second, and
its mill turns grass into sand. The summit holds the level's end, a shop of the third
vacuum for whoever has not bought it yet, and ancient rocks only that vacuum can take."""
import random

from gen_common import obj, mesh

from levels.features import cannons
from levels.features import economy
from levels.builders import (LEVEL_COMPLETED, PATCH_COLOURS, boulder, flower_patch, hay_stack, kind, level_end,
                             level_start, level_trigger, resource_patch, small_checkpoint, tuft, wood_crate)
from levels.features import creatures
from levels.features import guidance
from levels.features import scenery

SCENE = "scenes/grass.json"

# The tutorial is dressed in these colours too.
THEME = dict(name="Grass", ground="#7cc66b", side="#5fa653", sky="#9fd3f5", sun="#fff3d6",
             trunk="#8a5a34", leaves=["#3f9d3a", "#58b84a", "#2f8a3a"], rock="#9aa0a6", canopy="sphere")

AREA = 10.0     # the area template's ground is AREA x AREA, centred on the area
MEADOW = dict(x=16.0, z0=-5.0, z1=10.5)


def area_origin(i):
    """Centre of the i-th island (1 = orchard) along the valley."""
    return MEADOW["z1"] + AREA * (i - 0.5)


def on(parent, o):
    """Places an object on an island's ground: hidden while the island is locked, it rises with it.
    The template's ground sits 0.25 below the island's surface."""
    o = dict(o)
    o["parent"] = parent + "/Ground"
    pos = list(o.get("position", [0, 0, 0]))
    o["position"] = [pos[0], round(pos[1] + 0.25, 3), pos[2]]
    return o


def build():
    theme = THEME
    rng = random.Random(3 * 7919)
    greens = PATCH_COLOURS["grass"]
    orchard, quarry, summit = area_origin(1), area_origin(2), area_origin(3)
    mz = (MEADOW["z0"] + MEADOW["z1"]) / 2
    mlen = MEADOW["z1"] - MEADOW["z0"]
    objects = level_start(theme, [0, 8, 18], 40) + [
        # The valley floor the islands stand above.
        obj("Valley Floor", position=[0, -2.0, 18], components=[
            mesh("box", [60, 1, 80], "#3d6e4a"), {"type": "BoxCollider", "size": [60, 1, 80]}]),
        obj("Meadow", layer="Ground", position=[0, -0.25, mz], components=[
            mesh("box", [MEADOW["x"], 0.5, mlen], theme["ground"]), {"type": "BoxCollider", "size": [MEADOW["x"], 0.5, mlen]}]),
        obj("Meadow Cliff", position=[0, -1.2, mz], components=[mesh("box", [MEADOW["x"] - 0.2, 1.4, mlen - 0.2], "#8a6a45")]),
        small_checkpoint(0, [0, 0, 0.5], 6),
    ]
    # The meadow: grass of the first strength, flowers and a hay stack.
    objects += [tuft("start%d" % i, p, "grass", greens, rng) for i, p in enumerate(
        [[-0.4, 0, 1.6], [0.5, 0, 1.9], [1.3, 0, 1.3], [-1.4, 0, 2.6], [0.2, 0, 3.2]])]
    grass = lambda n: {"resource": kind("grass"), "amount": n}
    objects += resource_patch("g", "grass", greens, rng, (-7.2, -2.2, -4.0, 2.5), 12)
    objects += resource_patch("h", "grass", greens, rng, (2.2, 7.2, 1.0, 5.0), 8)
    objects += [flower_patch("flowers", [-5.5, 0, -3.0]), hay_stack("hay", [5.5, 0, -1.5])]
    # A hill reached by stairs that grow when paid for, with a hay stack and grass on top.
    objects += [
        obj("Hill", layer="Ground", position=[-5.0, 0.9, 8.4], components=[
            mesh("box", [4.0, 1.8, 4.0], "#6fbf4a"), {"type": "BoxCollider", "size": [4.0, 1.8, 4.0]}]),
        {"id": "stairs", "name": "Hill Stairs", "template": "Stairs", "position": [-5.0, 0, 3.1], "components": [
            {"type": "StairsUnlocker", "requiredResources": [grass(10)], "unlockedAtStart": True,
             "OnConsumptionCompleteEvent": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]},
        hay_stack("hillHay", [-5.6, 1.8, 9.0]),
    ]
    objects += [tuft("hill%d" % i, p, "grass", greens, rng) for i, p in enumerate([[-3.8, 1.8, 7.6], [-4.4, 1.8, 9.8], [-6.4, 1.8, 7.4]])]
    # A wishing well: fed grass, it bubbles and gives a pile of sand.
    objects += [
        {"id": "well", "name": "Wishing Well", "template": "ConsumeZone", "position": [5.5, 0, 7.5], "components": [
            {"type": "ResourceConsumer", "requiredResources": [grass(8)], "OnConsumptionCompleteEvent": [
                {"target": "#wellGift:ResourceSpawner", "method": "SpawnResource"},
                {"target": "#wellFountain:ParticleSystem", "method": "Play"}]}]},
        obj("Well Stones", position=[5.5, 0.35, 9.3], components=[mesh("cylinder", [1.4, 0.7, 1.4], "#9aa0a6")], children=[
            obj("Water", position=[0, 0.36, 0], components=[mesh("cylinder", [1.1, 0.05, 1.1], "#5fb6e8")]),
            obj("Fountain", id="wellFountain", position=[0, 0.4, 0], rotation=[-90, 0, 0], components=[
                {"type": "ParticleSystem", "playOnAwake": False, "emissionRate": 30, "startLifetime": [0.6, 1.0],
                 "startSpeed": [2, 3], "startSize": [0.08, 0.14], "startColor": "#bfe8ff", "endColor": [1, 1, 1, 0],
                 "coneAngle": 15, "gravityModifier": 1.0}])]),
        obj("Well Gift", id="wellGift", position=[3.8, 0, 7.5], components=[
            {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/coin.json", "resourceToSpawn": "@data/spawnables/sand_pile.json",
             "spawnPosition": "#wellGift"}]),
    ]

    # The islands, each a consumer whose ground rises when fed.
    objects += [
        {"id": "orchard", "name": "Orchard", "template": "Area", "position": [0, 0, orchard], "components": [
            {"type": "Area", "requiredResources": [grass(35)], "nextAreasToUnlock": ["#quarry:Area"],
             "lockedAtStart": True, "OnConsumptionCompleteEvent": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]},
        {"id": "quarry", "name": "Quarry", "template": "Area", "position": [0, 0, quarry], "components": [
            {"type": "Area", "requiredResources": [grass(24), {"resource": kind("wood"), "amount": 24}],
             "nextAreasToUnlock": ["#summit:Area"],
             "OnConsumptionCompleteEvent": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]},
        {"id": "summit", "name": "Summit", "template": "Area", "position": [0, 0, summit], "components": [
            {"type": "Area", "requiredResources": [{"resource": kind("stone"), "amount": 42}, {"resource": kind("sand"), "amount": 12}],
             "OnConsumptionCompleteEvent": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]},
    ]
    # The orchard: wood crates, more grass, the second-vacuum shop and a quest for wood.
    objects += [on("orchard", wood_crate("crate%d" % i, p)) for i, p in enumerate([[-3.5, 0, -1.5], [-2.0, 0, 2.5], [-3.8, 0, 3.8], [1.0, 0, 3.6]])]
    objects += [on("orchard", t) for t in resource_patch("o", "grass", greens, rng, (-1.5, 1.5, -2.5, 1.5), 6)]
    objects += [
        on("orchard", {"id": "shop", "name": "Vacuum Shop", "template": "UpgradeShop", "position": [3.0, 0, 1.8],
                       "rotation": [0, -30, 0], "components": [{"type": "VacuumUpgradeShop", "maxUpgradeLevel": 3}]}),
        on("orchard", {"id": "questGiver", "name": "Farmer", "template": "QuestGiver", "position": [-1.0, 0, -3.6],
                       "rotation": [0, 180, 0], "components": [{"type": "RequirementsQuest",
                       "requiredResources": [{"resource": kind("wood"), "amount": 8}],
                       "OnQuestComplete": [{"target": "#gift:ResourceSpawner", "method": "SpawnResource"}]}]}),
        on("orchard", obj("Farmer's Gift", id="gift", position=[-2.6, 0, -2.6], components=[
            {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/coin.json", "resourceToSpawn": "@data/spawnables/sand_pile.json",
             "spawnPosition": "#gift"}])),
        on("orchard", small_checkpoint(1, [0, 0, -1.0], 5)),
    ]
    # The quarry: boulders of the second strength and the sand mill.
    objects += [on("quarry", boulder("rock%d" % i, p, amount=6)) for i, p in enumerate(
        [[-3.5, 0, -2.5], [-1.5, 0, 0.5], [-3.6, 0, 2.8], [1.0, 0, 3.5], [3.6, 0, 3.6]])]
    objects += [
        on("quarry", {"id": "factory", "name": "Sand Mill", "template": "Factory", "position": [3.0, 0, -0.5],
                      "rotation": [0, -20, 0], "components": [{"type": "ResourceFactory",
                      "requiredResource": {"resource": kind("grass"), "amount": 5},
                      "resourceToSpawn": "@data/spawnables/sand_pile.json", "spawnAmount": 2, "spawnDuration": 1.5}]}),
        on("quarry", small_checkpoint(2, [-1.0, 0, -3.0], 5)),
    ]
    # The summit: the level's end, the third-vacuum shop and ancient rocks of the third strength.
    objects += [
        on("summit", level_end(LEVEL_COMPLETED)),
        on("summit", {"id": "shop2", "name": "Summit Shop", "template": "UpgradeShop", "position": [3.2, 0, -1.0],
                      "rotation": [0, -40, 0], "components": [{"type": "VacuumUpgradeShop", "maxUpgradeLevel": 3}]}),
    ]
    objects += [on("summit", boulder("ancient%d" % i, p, amount=10, level=3, colour="#7d6f9a")) for i, p in enumerate(
        [[-3.6, 0, -2.0], [-3.4, 0, 1.4]])]
    objects += economy.grass_annex()
    objects += [
        obj("Checkpoints", components=[
            {"type": "CheckpointsManager", "checkpoints": ["#cp0:Checkpoint", "#cp1:Checkpoint", "#cp2:Checkpoint"]}]),
        # Registries after every consumer and quest they list: they initialise them on creation.
        obj("Consumers", components=[{"type": "ResourceConsumersManager", "ResourceConsumers": [
            "#orchard:Area", "#quarry:Area", "#summit:Area", "#shop:VacuumUpgradeShop", "#shop2:VacuumUpgradeShop",
            "#stairs:StairsUnlocker", "#well:ResourceConsumer"]}]),
        obj("Quests", components=[{"type": "QuestsManager", "Quests": ["#questGiver:RequirementsQuest"] + economy.GRASS_QUESTS}]),
    ]
    # The cannon range east of the meadow: its round opens the orchard.
    objects += cannons.grass_range([8, 0, -5], [{"target": "#orchard:Area", "method": "UnlockArea", "arg": True}])
    # Trees on the valley floor around the islands.
    for i in range(40):
        side = -1 if i % 2 == 0 else 1
        x = side * rng.uniform(9.5, 16)
        z = rng.uniform(-8, 48)
        sc = rng.uniform(0.9, 1.5)
        leaf = rng.choice(theme["leaves"])
        if 7.5 < x < 24.5 and -5.5 < z < 11:
            continue  # under the cannon range
        objects.append(obj("Tree %d" % i, position=[round(x, 2), -1.5, round(z, 2)], rotation=[0, round(rng.uniform(0, 360), 1), 0], children=[
            obj("Trunk", position=[0, 0.9 * sc, 0], components=[mesh("cylinder", [0.4 * sc, 1.8 * sc, 0.4 * sc], theme["trunk"])]),
            obj("Canopy", position=[0, 2.5 * sc, 0], components=[mesh("sphere", [2.2 * sc] * 3, leaf)])]))
        if not economy.clear_of_annex(x, z):
            objects.pop()
    objects += creatures.grass_meadow()
    objects += guidance.grass_boat_intro() + guidance.grass_hints()
    # Last, so that the islands already discovered at load are part of the first bake.
    objects.append(obj("Navigation", id="nav", components=[
        {"type": "NavMeshSurface", "layerMask": ["Ground", "Props"], "agentRadius": 0.45, "agentHeight": 1.6,
         "agentMaxClimb": 0.35, "agentMaxSlope": 40}]))
    objects.append(level_trigger())
    scenery.dress_grass(objects)
    return {"name": "Grass", "objects": objects}
