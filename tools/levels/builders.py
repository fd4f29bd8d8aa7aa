"""Building blocks of the scenes: harvestable resources, piles and dispensers, checkpoints, the
level's end, side decorations, and the open strip the themed levels start from. Each level's own
layout lives in its file under levels/scenes/. Standard library only."""
import math
import random

from gen_common import obj, mesh
from levels.features import floor

FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}

# What the level's end calls in every themed level, and the object that answers it.
LEVEL_COMPLETED = {"target": "#level:LevelTrigger", "method": "LevelCompleted"}


def level_trigger():
    return obj("Level", id="level", components=[{"type": "LevelTrigger"}])


# ---------------------------------------------------------------------------------------------
# Harvestable resources. Every one keeps its collider on the root, on the Resources layer, next to
# its resource component, so the nozzle volumes find it.

def kind(k):
    return "@data/resources/%s.json" % k


def tuft(id_, pos, k, colours, rng, amount=3, level=1):
    """A plant that bends toward the nozzle and shrinks as it is vacuumed."""
    h = round(rng.uniform(0.6, 0.85), 2)
    w = round(rng.uniform(0.38, 0.5), 2)
    blades = []
    for b in range(1):
        bh = round(h * (1 - 0.18 * b), 3)
        bw = round(w * (1 - 0.15 * b), 3)
        blades.append(obj("Blade %d" % b, id="%s_b%d" % (id_, b),
                          position=[round(rng.uniform(-0.08, 0.08), 2), bh / 2, round(rng.uniform(-0.08, 0.08), 2)],
                          rotation=[0, rng.randrange(0, 360), 0],
                          components=[mesh("cone", [bw, bh, bw], colours[b % len(colours)]), {"type": "BendDeformer"}]))
    return obj("%s %s" % (k.capitalize(), id_), id=id_, layer="Resources", position=pos, components=[
        {"type": "SphereCollider", "radius": 0.35, "center": [0, 0.3, 0]},
        {"type": "SingleResource", "resourceElement": {"resource": kind(k), "amount": amount}, "rechargeTime": 8,
         "requiredHarvesterLevel": level, "resourceGO": "#%s_m" % id_, "resoureceUIESpawnPoint": "#%s_p" % id_,
         "resourceCollider": "#%s:SphereCollider" % id_, "useVibration": True, "vibrationPower": 0.015,
         "chunksSpawnForce": 0.22, "torque": 0.004, "depletSFX": "@data/sfx/splash.json"},
        {"type": "Attractable", "bendableObject": "#%s_b0:BendDeformer" % id_, "lookPivot": "#%s_up" % id_,
         "maxAngle": 55, "resetBendDuration": 0.9, "resetBendMotion": "EaseOutElastic"},
        {"type": "ResourceVisualsHandlerCustom", "resource": "#%s:SingleResource" % id_, "resourceParts": ["#%s_m" % id_],
         "partsScaleDuration": 0.2, "minPartsScale": 0.45, "usePerPartAnimations": True, "useHarvestAnimation": True,
         "targetHarvestScale": [1.12, 0.9, 1.12], "harvestAnimationDuration": 0.2, "restockAnimationDuration": 0.5,
         "restockMotion": "EaseOutElastic"},
    ], children=[
        obj("Up", id="%s_up" % id_, rotation=[-90, 0, 0]),
        obj("Popup Point", id="%s_p" % id_, position=[0, 1.3, 0]),
        obj("Model", id="%s_m" % id_, children=blades),
    ])


def boulder(id_, pos, k="stone", amount=4, level=2, colour="#9aa0a6"):
    """A rock the first vacuum is too weak for: its look steps down through four stages."""
    stages = [("Whole", [1.0, 0.75, 0.9]), ("Cracked", [0.85, 0.6, 0.8]), ("Small", [0.6, 0.42, 0.55]), ("Rubble", [0.4, 0.18, 0.4])]
    parts = [obj(name, id="%s_s%d" % (id_, i), active=(i == 0), position=[0, size[1] / 2, 0],
                 components=[mesh("sphere", size, colour)]) for i, (name, size) in enumerate(stages)]
    return obj("Boulder %s" % id_, id=id_, layer="Resources", position=pos, components=[
        {"type": "SphereCollider", "radius": 0.5, "center": [0, 0.35, 0]},
        {"type": "SingleResource", "resourceElement": {"resource": kind(k), "amount": amount}, "rechargeTime": 10,
         "requiredHarvesterLevel": level, "resourceGO": "#%s_m" % id_, "resoureceUIESpawnPoint": "#%s_p" % id_,
         "resourceCollider": "#%s:SphereCollider" % id_, "useVibration": True, "vibrationPower": 0.02,
         "chunksSpawnForce": 0.3, "torque": 0.005, "depletSFX": "@data/sfx/splash.json"},
        {"type": "ResourceVisualsHandler", "resource": "#%s:SingleResource" % id_, "resourceParts": ["#%s_s%d" % (id_, i) for i in range(4)],
         "targetScale": [1.1, 0.92, 1.1], "harvestAnimationDuration": 0.2, "restockAnimationDuration": 0.6,
         "restockMotion": "EaseOutElastic"},
    ], children=[obj("Popup Point", id="%s_p" % id_, position=[0, 1.5, 0]), obj("Model", id="%s_m" % id_, children=parts)])


def flower_patch(id_, pos):
    """A cluster of flowers: one vanishes per portion."""
    colours = ["#ff6b8a", "#ffd24a", "#b07cff", "#ffffff"]
    pieces = [obj("Flower %d" % i, id="%s_f%d" % (id_, i), position=[0.3 * math.cos(i * 1.57), 0, 0.3 * math.sin(i * 1.57)], children=[
        obj("Stem", position=[0, 0.2, 0], components=[mesh("cylinder", [0.05, 0.4, 0.05], "#3f8f2a")]),
        obj("Bloom", position=[0, 0.45, 0], components=[mesh("sphere", [0.2, 0.14, 0.2], colours[i])])]) for i in range(4)]
    return obj("Flower Patch", id=id_, layer="Resources", position=pos, components=[
        {"type": "SphereCollider", "radius": 0.55, "center": [0, 0.3, 0]},
        {"type": "SingleResourceGroup", "resourceElement": {"resource": kind("grass"), "amount": 8}, "rechargeTime": 8,
         "requiredHarvesterLevel": 1, "customGatherAmount": [2], "resourcesGOList": ["#%s_f%d" % (id_, i) for i in range(4)],
         "resoureceUIESpawnPoint": "#%s_p" % id_, "resourceCollider": "#%s:SphereCollider" % id_, "useVibration": True,
         "vibrationPower": 0.015, "chunksSpawnForce": 0.2, "torque": 0.004},
    ], children=[obj("Popup Point", id="%s_p" % id_, position=[0, 1.2, 0])] + pieces)


def hay_stack(id_, pos):
    """A stack whose three layers shrink one after another while chunks spray off its top."""
    layers = [obj("Layer %d" % i, id="%s_l%d" % (id_, i), position=[0, 0.25 + 0.42 * i, 0],
                  components=[mesh("cylinder", [1.2 - 0.25 * i, 0.45, 1.2 - 0.25 * i], ["#d9b44a", "#e6c35c", "#f0d27a"][i])]) for i in range(3)]
    return obj("Hay Stack", id=id_, layer="Resources", position=pos, components=[
        {"type": "BoxCollider", "size": [1.2, 1.4, 1.2], "center": [0, 0.7, 0]},
        {"type": "StagedResource", "resourceElement": {"resource": kind("grass"), "amount": 12}, "rechargeTime": 12,
         "requiredHarvesterLevel": 1, "customGatherAmount": [2], "resoureceUIESpawnPoint": "#%s_p" % id_,
         "resourceCollider": "#%s:BoxCollider" % id_, "chunksSpawnForce": 0.25, "torque": 0.004,
         "chunksSpawnRadius": 0.3, "chunksSpawnTransform": "#%s_top" % id_},
        {"type": "ResourceVisualsHandlerMultiScale", "resource": "#%s:StagedResource" % id_,
         "resourceParts": [{"resourcePartGO": "#%s_l%d" % (id_, i), "minScale": 0.25} for i in range(3)],
         "partsScaleDuration": 0.25, "usePerPartAnimations": True, "restockAnimationDuration": 0.6, "restockMotion": "EaseOutElastic"},
    ], children=[obj("Popup Point", id="%s_p" % id_, position=[0, 2.0, 0]), obj("Spray Point", id="%s_top" % id_, position=[0, 1.5, 0])] + layers)


def wood_crate(id_, pos):
    """A crate that gives wood and bursts into planks when emptied."""
    planks = [obj("Plank %d" % i, id="%s_k%d" % (id_, i), layer="Props", position=p, rotation=r, components=[
        mesh("box", [0.7, 0.1, 0.22], "#a8743f"), {"type": "BoxCollider", "size": [0.7, 0.1, 0.22]},
        {"type": "RigidBody", "mass": 0.3, "isKinematic": True}])
        for i, (p, r) in enumerate([([0, 0.1, -0.2], [0, 0, 0]), ([0, 0.1, 0.2], [0, 0, 0]), ([0, 0.4, -0.25], [90, 0, 0]),
                                    ([0, 0.4, 0.25], [90, 0, 0]), ([-0.3, 0.4, 0], [0, 90, 90]), ([0.3, 0.4, 0], [0, 90, 90])])]
    return obj("Wood Crate", id=id_, layer="Resources", position=pos, components=[
        {"type": "BoxCollider", "size": [0.8, 0.8, 0.8], "center": [0, 0.4, 0]},
        {"type": "SingleResource", "resourceElement": {"resource": kind("wood"), "amount": 5}, "rechargeTime": 10,
         "requiredHarvesterLevel": 1, "resourceGO": "#%s_m" % id_, "resoureceUIESpawnPoint": "#%s_p" % id_,
         "resourceCollider": "#%s:BoxCollider" % id_, "useVibration": True, "vibrationPower": 0.02,
         "chunksSpawnForce": 0.25, "torque": 0.004, "depletSFX": "@data/sfx/chest_open.json",
         "OnResourceDepleted": [{"target": "#%s:DestructableResource" % id_, "method": "DestroyResource"}]},
        {"type": "DestructableResource", "destructableParent": "#%s_d" % id_,
         "destructableChunks": ["#%s_k%d" % (id_, i) for i in range(6)], "scaleToZero": True, "durationToZeroScale": 2,
         "destructionSFX": "@data/sfx/chest_open.json"},
    ], children=[
        obj("Popup Point", id="%s_p" % id_, position=[0, 1.4, 0]),
        obj("Model", id="%s_m" % id_, position=[0, 0.4, 0], children=[
            obj("Box", components=[mesh("box", [0.8, 0.8, 0.8], "#c28a4e")]),
            obj("Band", components=[mesh("box", [0.84, 0.12, 0.84], "#7a5230")])]),
        obj("Pieces", id="%s_d" % id_, children=planks),
    ])


def spawnable_pile(name, k, model):
    """A pile that a spawner or factory sets out; its vacuum takes a unit per vacuum level each beat."""
    return obj(name, id="pile", layer="Resources", components=[
        {"type": "SphereCollider", "radius": 0.45, "center": [0, 0.3, 0]},
        {"type": "SpawnableResource", "spawnableResourceScriptable": "@data/spawnables/%s_pile.json" % k,
         "resourceElement": {"resource": kind(k), "amount": 4}, "requiredHarvesterLevel": 1,
         "resourceGO": "#pile_m", "resoureceUIESpawnPoint": "#pile_p", "resourceCollider": "#pile:SphereCollider",
         "useVibration": True, "vibrationPower": 0.02, "chunksSpawnForce": 0.25, "torque": 0.004},
    ], children=[obj("Popup Point", id="pile_p", position=[0, 1.2, 0]), obj("Model", id="pile_m", children=model)])


def dispenser(id_, pos):
    """A pad that drops a stone pile beside it whenever the player steps on it."""
    return obj("Stone Dispenser", id=id_, position=pos, components=[
        {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/ui_click.json", "resourceToSpawn": "@data/spawnables/stone_pile.json",
         "spawnPosition": "#%s_s" % id_},
    ], children=[
        obj("Pad", id="%s_pad" % id_, layer="Triggers", components=[
            mesh("cylinder", [1.2, 0.08, 1.2], "#4f7bd9"),
            {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 1.0, 1.2], "center": [0, 0.5, 0]},
            {"type": "CustomTrigger", "layers": ["Player"],
             "OnEnter": [{"target": "#%s:ResourceSpawner" % id_, "method": "SpawnResource"}]}]),
        obj("Arrow", position=[0, 0.06, 0.5], rotation=[90, 0, 0], components=[mesh("cone", [0.4, 0.4, 0.1], "#ffffff")]),
        obj("Spawn Point", id="%s_s" % id_, position=[0, 0, 1.8]),
    ])


def resource_patch(prefix, k, colours, rng, area, count, amount=3):
    x0, x1, z0, z1 = area
    return [tuft("%s%d" % (prefix, i), [round(rng.uniform(x0, x1), 2), 0, round(rng.uniform(z0, z1), 2)], k, colours, rng, amount)
            for i in range(count)]


PATCH_COLOURS = {"grass": ["#58b84a", "#7ccf4f", "#3f9d3a"], "snow": ["#ffffff", "#e3eef7", "#d0e2f0"],
                 "sand": ["#e8c27a", "#d7a95c", "#f0d08e"], "bones": ["#f1ead8", "#d9d0bc", "#e6dfcc"]}


# ---------------------------------------------------------------------------------------------
# What every playable level opens with.

def level_start(theme, fill_light_position, fill_light_range):
    """The sun, a fill light in the theme's sky colour, the level camera, the level systems and the
    player at the origin, with the floor that catches whatever falls off the level."""
    return [
        obj("Sun", rotation=[48, -35, 0], components=[
            {"type": "Light", "lightType": "Directional", "color": theme["sun"], "intensity": 1.1, "shadows": True}]),
        obj("Fill Light", position=fill_light_position, components=[
            {"type": "Light", "lightType": "Point", "color": theme["sky"], "intensity": 0.4, "range": fill_light_range}]),
        {"name": "Level Camera", "template": "LevelCamera"},
        # Before the player: the harvester's pools, inventory and HUD must exist when it starts.
        {"name": "Level Systems", "template": "LevelSystems"},
        {"id": "player", "name": "Player", "template": "Player", "position": [0, 1.1, 0]},
        floor.level_floor(),
    ]


# ---------------------------------------------------------------------------------------------
# Level furniture: checkpoints, the level's end, trees and rocks along the sides.

def small_checkpoint(i, pos, width):
    """A checkpoint gate `width` wide, for paths narrower than the open strip."""
    return obj("Checkpoint %d" % i, id="cp%d" % i, position=pos, components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [width, 3, 1.5], "center": [0, 1.5, 0]},
        {"type": "CustomTrigger", "layers": ["Player"]},
        {"type": "Checkpoint", "trigger": "#cp%d:CustomTrigger" % i, "checkpointPosition": "#cp%d/Spawn" % i},
    ], children=[
        obj("Spawn", position=[0, 1.1, 0]),
        obj("Pole", position=[-width / 2 + 0.3, 1.2, 0], components=[mesh("cylinder", [0.12, 2.4, 0.12], "#f4f4f4")]),
        obj("Flag", position=[-width / 2 + 0.7, 2.1, 0], rotation=[0, 0, 90], components=[mesh("cone", [0.5, 0.8, 0.1], "#ff6b4a")]),
    ])


def level_end(ending):
    """An arch whose volume calls `ending` once, when the player walks through."""
    return obj("Level End", id="levelEnd", position=[0, 0, 3], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [6, 4, 2.5], "center": [0, 2, 0]},
        {"type": "CustomTrigger", "layers": ["Player"], "triggerOnce": True, "OnEnter": [ending]},
    ], children=[
        obj("Arch Left", position=[-2.6, 1.6, 0], components=[mesh("box", [0.6, 3.2, 0.6], "#f2a33a")]),
        obj("Arch Right", position=[2.6, 1.6, 0], components=[mesh("box", [0.6, 3.2, 0.6], "#f2a33a")]),
        obj("Arch Top", position=[0, 3.4, 0], components=[mesh("box", [5.8, 0.5, 0.7], "#ffd24a")]),
        obj("Sparkles", position=[0, 3.2, 0], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "emissionRate": 18, "startLifetime": [0.8, 1.4], "startSpeed": [1, 2.5],
             "startSize": [0.12, 0.22], "startColor": "#fff3a0", "endColor": [1, 0.8, 0.3, 0],
             "coneAngle": 40, "gravityModifier": 0.2, "additive": True}]),
    ])


def decorations(theme, rng):
    """Trees of the theme's kind along both edges of the open strip, and rocks scattered inside it."""
    out = []
    for i in range(34):
        side = -1 if i % 2 == 0 else 1
        x = side * rng.uniform(9.5, 12.5)
        z = rng.uniform(-6, 60)
        s = rng.uniform(0.8, 1.4)
        leaf = rng.choice(theme["leaves"])
        kind = theme["canopy"]
        if kind == "cactus":
            parts = [obj("Stem", position=[0, 1.0 * s, 0], components=[mesh("capsule", [0.5 * s, 2.0 * s, 0.5 * s], leaf)]),
                     obj("Arm", position=[0.4 * s, 1.2 * s, 0], rotation=[0, 0, -50],
                         components=[mesh("capsule", [0.3 * s, 0.9 * s, 0.3 * s], leaf)])]
        else:
            parts = [obj("Trunk", position=[0, 0.8 * s, 0], components=[mesh("cylinder", [0.35 * s, 1.6 * s, 0.35 * s], theme["trunk"])])]
            if kind == "sphere":
                parts.append(obj("Canopy", position=[0, 2.2 * s, 0], components=[mesh("sphere", [2.0 * s] * 3, leaf)]))
            elif kind == "cone":
                parts.append(obj("Canopy", position=[0, 2.4 * s, 0], components=[mesh("cone", [2.0 * s, 2.8 * s, 2.0 * s], leaf)]))
            else:
                parts.append(obj("Branch", position=[0.3 * s, 1.7 * s, 0], rotation=[0, 0, -40],
                                 components=[mesh("cylinder", [0.15 * s, 1.2 * s, 0.15 * s], theme["trunk"])]))
        out.append(obj("Tree %d" % i, position=[round(x, 2), 0, round(z, 2)],
                       rotation=[0, round(rng.uniform(0, 360), 1), 0], children=parts))
    for i in range(16):
        x = rng.choice([-1, 1]) * rng.uniform(4, 9)
        z = rng.uniform(2, 58)
        s = rng.uniform(0.4, 0.9)
        out.append(obj("Rock %d" % i, position=[round(x, 2), 0.2 * s, round(z, 2)], layer="Props",
                       components=[mesh("sphere", [1.2 * s, 0.8 * s, 1.0 * s], theme["rock"]),
                                   {"type": "SphereCollider", "radius": 0.45 * s}]))
    return out


def checkpoint(i, z):
    """A checkpoint gate across the whole open strip, `z` along it."""
    return obj("Checkpoint %d" % i, id="cp%d" % i, position=[0, 0, z], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [22, 4, 2], "center": [0, 2, 0]},
        {"type": "CustomTrigger", "layers": ["Player"]},
        {"type": "Checkpoint", "trigger": "#cp%d:CustomTrigger" % i, "checkpointPosition": "#cp%d/Spawn" % i},
    ], children=[
        obj("Spawn", position=[0, 1.1, 0]),
        obj("Pole", position=[-3.5, 1.2, 0], components=[mesh("cylinder", [0.12, 2.4, 0.12], "#f4f4f4")]),
        obj("Flag", position=[-3.1, 2.1, 0], rotation=[0, 0, 90], components=[mesh("cone", [0.5, 0.8, 0.1], "#ff6b4a")]),
    ])


# ---------------------------------------------------------------------------------------------
# The open strip the tutorial and the sandbox levels are laid out on.

def themed_level(theme, index, ending, resource, patches=12):
    """The open strip every themed level starts from: ground with a plateau and steps, a moving
    platform, three checkpoints and the level's end, trees and rocks along its sides and patches of
    `resource` on its left. `index` is the scene's build index; it seeds the layout."""
    rng = random.Random(index * 7919)
    objects = level_start(theme, [0, 6, 26], 30) + [
        obj("Ground", layer="Ground", position=[0, -0.5, 26], components=[
            mesh("box", [24, 1, 64], theme["ground"]), {"type": "BoxCollider", "size": [24, 1, 64]}]),
        obj("Ground Skirt", position=[0, -3, 26], components=[mesh("box", [23.6, 4, 63.6], theme["side"])]),
        obj("Plateau", layer="Ground", position=[-7.5, 0.5, 30], components=[
            mesh("box", [6, 1, 12], theme["side"]), {"type": "BoxCollider", "size": [6, 1, 12]}]),
        obj("Steps", layer="Ground", position=[-7.5, 0.25, 22.5], components=[
            mesh("box", [3, 0.5, 3], theme["side"]), {"type": "BoxCollider", "size": [3, 0.5, 3]}]),
        obj("Moving Platform", id="platform", layer="Ground", position=[7, 0.2, 12], components=[
            mesh("box", [3.2, 0.4, 3.2], "#c98b4f"), {"type": "BoxCollider", "size": [3.2, 0.4, 3.2]},
            {"type": "RigidBody", "isKinematic": True},
            {"type": "Animator", "controller": "@data/anim/platform.json"},
        ], children=[
            obj("Parenting Volume", id="carry", layer="Triggers", position=[0, 1.2, 0], components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [3.0, 2.0, 3.0]},
                {"type": "CustomTrigger", "layers": ["Player"]},
                {"type": "ParentPlayerToTransform", "parentTrigger": "#carry:CustomTrigger", "targetParent": "#platform"},
            ]),
        ]),
        checkpoint(0, 0), checkpoint(1, 20), checkpoint(2, 38),
        obj("Checkpoints", components=[
            {"type": "CheckpointsManager", "checkpoints": ["#cp0:Checkpoint", "#cp1:Checkpoint", "#cp2:Checkpoint"]}]),
        obj("Level End", id="levelEnd", position=[0, 0, 52], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [8, 4, 3], "center": [0, 2, 0]},
            {"type": "CustomTrigger", "layers": ["Player"], "triggerOnce": True, "OnEnter": [ending]},
        ], children=[
            obj("Arch Left", position=[-3.2, 1.6, 0], components=[mesh("box", [0.6, 3.2, 0.6], "#f2a33a")]),
            obj("Arch Right", position=[3.2, 1.6, 0], components=[mesh("box", [0.6, 3.2, 0.6], "#f2a33a")]),
            obj("Arch Top", position=[0, 3.4, 0], components=[mesh("box", [7.0, 0.5, 0.7], "#ffd24a")]),
            obj("Sparkles", position=[0, 3.2, 0], rotation=[-90, 0, 0], components=[
                {"type": "ParticleSystem", "emissionRate": 18, "startLifetime": [0.8, 1.4], "startSpeed": [1, 2.5],
                 "startSize": [0.12, 0.22], "startColor": "#fff3a0", "endColor": [1, 0.8, 0.3, 0],
                 "coneAngle": 40, "gravityModifier": 0.2, "additive": True}]),
        ]),
    ]
    objects += decorations(theme, rng)
    rng = random.Random(index * 31 + 5)
    objects += resource_patch(resource[0], resource, PATCH_COLOURS[resource], rng, (-10.5, -3.0, 3.0, 16.0), patches)
    # The registries the level's end wipes, last: a level that places consumers or quests lists
    # them here.
    objects += [
        obj("Consumers", id="consumers", components=[{"type": "ResourceConsumersManager", "ResourceConsumers": []}]),
        obj("Quests", id="quests", components=[{"type": "QuestsManager", "Quests": []}]),
    ]
    return {"name": theme["name"], "objects": objects}

