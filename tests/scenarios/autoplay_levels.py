#!/usr/bin/env python3
"""Small levels for the autoplay checks, written into a copy of the game's assets folder whose
first themed level (scenes/grass.json) is replaced by the chosen level.

  autoplay_levels.py ASSETS OUT_DIR chain|starved

chain:   an area chain (grass, then stone), a vacuum shop selling the second vacuum the stones
         need, a factory turning grass into sand, a quest asking for sand, and a level end on the
         last area's ground.
starved: a single area asking for wood that the level does not have.
devices: a quest on a terrace that only the lift reaches, asking for sand that only a capstan
         drops, and the level end in an alcove whose gate the bells' order opens.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))


def res(kind):
    return "@data/resources/%s.json" % kind


def need(kind, amount):
    return {"resource": res(kind), "amount": amount}


def harvestable(id_, pos, kind, amount, level, radius=0.35):
    return {"id": id_, "name": "%s %s" % (kind.capitalize(), id_), "layer": "Resources", "position": pos,
            "components": [
                {"type": "SphereCollider", "radius": radius, "center": [0, 0.3, 0]},
                {"type": "SingleResource", "resourceElement": need(kind, amount), "rechargeTime": 8,
                 "requiredHarvesterLevel": level, "resourceGO": "#%s_m" % id_, "resoureceUIESpawnPoint": "#%s_p" % id_,
                 "resourceCollider": "#%s:SphereCollider" % id_}],
            "children": [
                {"id": id_ + "_p", "name": "Popup Point", "position": [0, 1.3, 0]},
                {"id": id_ + "_m", "name": "Model", "components": [
                    {"type": "MeshRenderer", "mesh": "sphere", "size": [0.6, 0.6, 0.6],
                     "color": "#58b84a" if kind == "grass" else "#9aa0a6"}]}]}


def base(consumers, quests):
    return [
        {"name": "Level Camera", "template": "LevelCamera"},
        {"name": "Level Systems", "template": "LevelSystems"},
        {"id": "player", "name": "Player", "template": "Player", "position": [0, 1.1, 0]},
        {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": [30, 1, 30], "color": "#7cc66b"},
            {"type": "BoxCollider", "size": [30, 1, 30]}]},
        {"name": "Consumers", "components": [{"type": "ResourceConsumersManager", "ResourceConsumers": consumers}]},
        {"name": "Quests", "components": [{"type": "QuestsManager", "Quests": quests}]},
        {"id": "level", "name": "Level", "components": [{"type": "LevelTrigger"}]},
        {"name": "Level End", "position": [0, 0, 32], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [6, 4, 3], "center": [0, 2, 0]},
            {"type": "CustomTrigger", "layers": ["Player"], "triggerOnce": True,
             "OnEnter": [{"target": "#level:LevelTrigger", "method": "LevelCompleted"}]}]},
    ]


def chain():
    objects = base(["#a1:Area", "#shop:VacuumUpgradeShop", "#a2:Area"], ["#giver:RequirementsQuest"])
    objects += [
        {"id": "a1", "name": "Meadow Area", "template": "Area", "position": [0, 0, 20], "components": [
            {"type": "Area", "unlockedAtStart": True, "requiredResources": [need("grass", 12)],
             "nextAreasToUnlock": ["#a2:Area"]}]},
        {"id": "a2", "name": "Quarry Area", "template": "Area", "position": [0, 0, 30], "components": [
            {"type": "Area", "requiredResources": [need("stone", 6)]}]},
        {"id": "shop", "name": "Vacuum Shop", "template": "UpgradeShop", "position": [9, 0, 4]},
        {"id": "mill", "name": "Sand Mill", "template": "Factory", "position": [-9, 0, -6], "components": [
            {"type": "ResourceFactory", "autoAddToInventory": True, "requiredResource": need("grass", 5),
             "resourceToSpawn": "@data/autoplay/sand.json", "spawnDuration": 1}]},
        {"id": "giver", "name": "Old Farmer", "template": "QuestGiver", "position": [9, 0, -8], "components": [
            {"type": "RequirementsQuest", "requiredResources": [need("sand", 2), need("grass", 4)]}]},
    ]
    i = 0
    for z in (6, 8, 10):
        for x in range(-8, 6, 2):
            objects.append(harvestable("t%d" % i, [x, 0, z], "grass", 3, 1))
            i += 1
    for j, p in enumerate([[-10, 0, 10], [-12, 0, 12], [-10, 0, 13]]):
        objects.append(harvestable("b%d" % j, p, "stone", 4, 2, radius=0.5))
    return {"name": "Autoplay Chain", "objects": objects}


def starved():
    objects = base(["#a1:Area"], [])
    objects.append({"id": "a1", "name": "Timber Area", "template": "Area", "position": [0, 0, 20], "components": [
        {"type": "Area", "unlockedAtStart": True, "requiredResources": [need("wood", 5)]}]})
    objects += [harvestable("t%d" % i, [x, 0, 8], "grass", 3, 1) for i, x in enumerate(range(-4, 6, 2))]
    return {"name": "Autoplay Starved", "objects": objects}


def devices():
    from levels.features import devices as dv
    objects = base([], ["#giver:RequirementsQuest"])
    for o in objects:
        if o["name"] == "Level End":
            o["position"] = [0, 0, 33]
    wood, metal, stone = "#8a5a34", "#c9d6df", "#b9a27c"
    objects += [
        {"name": "Far Ground", "layer": "Ground", "position": [0, -0.5, 27], "components": [
            {"type": "MeshRenderer", "mesh": "box", "size": [30, 1, 24], "color": "#7cc66b"},
            {"type": "BoxCollider", "size": [30, 1, 24]}]},
        dv.block("terrace", "Terrace", [12, 1.75, 10], [8, 3.5, 8], "#b0a080"),
        {"id": "giver", "name": "Old Farmer", "template": "QuestGiver", "position": [12, 3.5, 11], "components": [
            {"type": "RequirementsQuest", "requiredResources": [need("sand", 6)]}]},
    ]
    objects += dv.capstan_spawner("capstan", [-8, 0, 4], [-4.5, 0, 4], "sand_pile", (wood, metal))
    objects += dv.lift("lift", [6.65, 0.15, 8], [6.65, 3.35, 8], (wood, metal), [4.2, 0, 8], [9.4, 3.5, 8])
    objects += dv.order_puzzle("bells", [0, 0, 20], ["Blue", "Gold", "Red"], dv.alcove("bellsGate", [0, 0, 32.5], "s", stone, []))
    return {"name": "Autoplay Devices", "objects": objects}


def main():
    assets, out, which = sys.argv[1], sys.argv[2], sys.argv[3]
    level = {"chain": chain, "starved": starved, "devices": devices}[which]()
    os.makedirs(out, exist_ok=True)
    for entry in os.listdir(assets):
        if entry not in ("scenes", "data"):
            os.symlink(os.path.join(assets, entry), os.path.join(out, entry))
    for sub in ("scenes", "data"):
        os.makedirs(os.path.join(out, sub))
        for entry in os.listdir(os.path.join(assets, sub)):
            if not (sub == "scenes" and entry == "grass.json"):
                os.symlink(os.path.join(assets, sub, entry), os.path.join(out, sub, entry))
    os.makedirs(os.path.join(out, "data", "autoplay"))
    with open(os.path.join(out, "data", "autoplay", "sand.json"), "w") as f:
        json.dump({"type": "SpawnableScriptableResource", "resourceType": res("sand")}, f)
    with open(os.path.join(out, "scenes", "grass.json"), "w") as f:
        json.dump(level, f, indent=1)


if __name__ == "__main__":
    main()
