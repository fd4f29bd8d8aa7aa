"""The chain of areas beyond the north end of an open strip (the snow, desert and cemetery levels).

Three islands rise one after another past the strip's end at z = 58, each a consumer whose ground
grows when it is fed:
  1 (open at the start, fed the level's own kind from the strip): common grass, more of the
    level's kind, the stone the second vacuum takes, the level's vacuum shop and a gift that
    answers a delivery of grass;
  2 (fed stone and grass): the factory, a requirements quest that needs the factory's output, a
    checkpoint, stairs up to a ledge of logs, and rocks of the level's kind that only the level's
    newest vacuum takes;
  3 (fed those logs and the level's kind): the level's end.
So the walk to the end passes through every area. A shop sells one upgrade a visit, so nothing
the level needs asks more than the second vacuum: the level can be finished whatever vacuum the
player arrives with. The shop sells up to the level's own upgrade (4 to 6, paid in the grass and
stone every level has), which gathers faster and takes the strong rocks.

One call per level: chain(theme, level) adds the islands, lists the consumers and the quest in the
level's registries, moves the level's end onto the last island, adds a checkpoint and the hints
that lead through the chain.
Standard library only."""
import random

from gen_common import mesh, obj, write
from gen_construction import pad, requirements_panel, world_canvas, zone
from levels.builders import PATCH_COLOURS, boulder, kind, small_checkpoint, tuft
from levels.features import economy
from levels.features import guidance

# The vacuum level each themed level's shop sells up to (upgrades 4 to 6 are in templates.py).
TOP_VACUUM = {"snow": 4, "desert": 5, "cemetery": 6}
# Where each level's end leads: its hint shows the next level's map icon.
NEXT_LEVEL = {"snow": "desert", "desert": "cemetery", "cemetery": "grass"}



def need(k, n):
    return {"resource": kind(k), "amount": n}


# Per level: its own kind, the names of the three islands, ground colours, the gift, the factory,
# the quest, the ledge's logs, the needs of the areas and stairs, and the strong rocks.
LEVELS = {
    "snow": dict(
        kind="snow", islands=("Frost Garden", "Ice Quarry", "Summit Lodge"),
        ground="#f4f8fb", cliff="#b9cad6", accent="#d5e3ec",
        grass=["#a7c9a0", "#bcd9b4", "#93b98b"],
        gift=("Snowman", [need("grass", 20)]),
        factory=dict(name="Grit Mill", input=need("stone", 5), output="sand_pile", amount=2, into=False),
        quest=("Road Keeper", [need("sand", 12), need("snow", 15)]),
        logs=("Frozen Log", ["#8a6a50", "#e9f2f7", "#6d4a30"]),
        first=need("snow", 40), second=[need("stone", 40), need("grass", 30)],
        stairs=[need("snow", 30)], last=[need("wood", 45), need("snow", 70)],
        strong=("snow", "#cfe6f5")),
    "desert": dict(
        kind="sand", islands=("Oasis", "Fossil Dig", "Sun Temple"),
        ground="#f0d08e", cliff="#b7844a", accent="#d7a95c",
        grass=["#6aab4f", "#7cc05c", "#5a9a44"],
        gift=("Oasis Well", [need("grass", 20)]),
        factory=dict(name="Fossil Sieve", input=need("sand", 6), output="bones_pile", amount=3, into=True),
        quest=("Fossil Hunter", [need("bones", 12), need("stone", 10)]),
        logs=("Petrified Log", ["#9a7a5a", "#d9c08a", "#7d6248"]),
        first=need("sand", 40), second=[need("stone", 40), need("grass", 30)],
        stairs=[need("sand", 30)], last=[need("wood", 45), need("sand", 70)],
        strong=("sand", "#c9a26b")),
    "cemetery": dict(
        kind="bones", islands=("Chapel Yard", "Ossuary", "Bell Tower Hill"),
        ground="#767b63", cliff="#4b4e40", accent="#5f6450",
        grass=["#6f8f5a", "#809f68", "#5f7f4c"],
        gift=("Lantern Shrine", [need("grass", 20)]),
        factory=dict(name="Stone Grinder", input=need("stone", 5), output="sand_pile", amount=2, into=False),
        quest=("Candlemaker", [need("sand", 16), need("bones", 20)]),
        logs=("Old Log", ["#5a4636", "#a8916e", "#4a3a2c"]),
        first=need("bones", 50), second=[need("stone", 50), need("grass", 40)],
        stairs=[need("bones", 40)], last=[need("wood", 80), need("bones", 120), need("stone", 50)],
        strong=("bones", "#e6dfcc")),
}

# The islands: centre (x, z) and size (x, z). Each touches the one before along its south edge,
# where its delivery pad stands on the ground already open.
ISLANDS = [((0.0, 64.0), (14.0, 12.0), (0.0, -7.4)),
           ((-4.0, 77.0), (14.0, 14.0), (1.0, -8.4)),
           ((2.0, 91.0), (14.0, 14.0), (-1.0, -8.4))]


def write_templates():
    # The fossil sieve puts bones straight into the inventory: its output needs no pool.
    write("data/spawnables/bones_pile.json",
          {"type": "SpawnableScriptableResource", "resourceType": "@data/resources/bones.json"})


def on(ground, o, y=0.0):
    """Places `o` on an island's ground (whose centre is 0.25 below its top): it is hidden while
    the island is locked and rises with it."""
    o = dict(o)
    o["parent"] = ground
    pos = list(o.get("position", [0, 0, 0]))
    o["position"] = [pos[0], round(pos[1] + 0.25 + y, 3), pos[2]]
    return o


def island_pad(p, size):
    """The delivery pad as the shared templates build it, with ids of the island's own: its glow
    while the area is open and its arrow while the player carries what it needs."""
    o = pad(size, "#%s:Area" % p)
    o["components"][0].update(glow="#%sGlow:MeshRenderer" % p, arrow="#%sArrow" % p)
    for child in o["children"]:
        if child.get("id") in ("padGlow", "padArrow"):
            child["id"] = p + child["id"][3:]
    return o


def island(p, name, centre, size, pad_at, colours, fields, decor=()):
    """An area of the chain: its ground (hidden until discovered), the delivery pad and panel at
    `pad_at` (relative to the centre) and the consumer's own fields."""
    (cx, cz), (w, d), (px, pz) = centre, size, pad_at
    ground, cliff, accent = colours
    area = {
        "type": "Area", "groundHolder": "#%sG" % p, "requirementsCanvas": "#%sV" % p,
        "consumptionTrigger": "#%sC:CustomTrigger" % p, "panelTrigger": "#%sP:CustomTrigger" % p,
        "resourceChunksTarget": "#%sT" % p,
        "requiredResourcesUI": ["#%sRow%d:ResourceElementUI" % (p, i) for i in range(3)],
        "requiredResourcesPanelUIE": "#%sPanel:UIElement" % p,
        "minConsumptionRate": 0.1, "maxConsumeRate": 0.01, "maxConsumptionCount": 2,
        "durationToReachMaxConsumptionRate": 1, "unlockDuration": 1.2, "unlockMotionType": "EaseOutBounce",
    }
    area.update(fields)
    return obj(name, id=p, position=[cx, 0, cz], components=[area], children=[
        obj("Ground", id=p + "G", layer="Ground", position=[0, -0.25, 0], components=[
            mesh("box", [w, 0.5, d], ground), {"type": "BoxCollider", "size": [w, 0.5, d]},
        ], children=[
            obj("Cliff", position=[0, -1.6, 0], components=[mesh("box", [w - 0.3, 2.7, d - 0.3], cliff)]),
            obj("Rim", position=[0, 0.26, 0], components=[mesh("box", [w - 1.2, 0.02, d - 1.2], accent)]),
        ] + list(decor)),
        obj("Consume Zone", id=p + "C", layer="Triggers", position=[px, 0, pz], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2, 2.4], "center": [0, 1, 0]},
            {"type": "CustomTrigger", "layers": ["Player"]},
        ], children=[island_pad(p, 2.2)]),
        dict(zone("Panel Zone", p + "P", [7, 3, 5], [0, 1.5, 0]), position=[px, 0, pz]),
        obj("Chunks Target", id=p + "T", position=[px, 0.4, pz]),
        world_canvas("Requirements Canvas", p + "V", [px, 2.6, pz], [3.2, 2.4],
                     [requirements_panel(p + "Panel", p + "Row")], face_camera=True),
    ])


def log_pile(id_, name, pos, colours, level, amount):
    """Logs stacked on their side: one fewer shows at each stage as they are vacuumed."""
    bark, cut, dark = colours
    stages = []
    for i, logs in enumerate([[(-0.22, 0.16), (0.22, 0.16), (0, 0.44)], [(-0.22, 0.16), (0.22, 0.16)], [(0, 0.16)],
                              [(0, 0.1)]]):
        thick = 0.32 if i < 3 else 0.2
        stages.append(obj(["Stack", "Pair", "Log", "Stump"][i], id="%s_s%d" % (id_, i), active=(i == 0), children=[
            obj("Log %d" % j, position=[x, y, 0], rotation=[90, 0, 0], components=[
                mesh("cylinder", [thick, 1.1, thick], bark if j % 2 == 0 else dark)], children=[
                obj("Cut", position=[0, 0.56, 0], components=[mesh("cylinder", [thick * 0.8, 0.02, thick * 0.8], cut)])])
            for j, (x, y) in enumerate(logs)]))
    return obj(name, id=id_, layer="Resources", position=pos, components=[
        {"type": "SphereCollider", "radius": 0.5, "center": [0, 0.3, 0]},
        {"type": "SingleResource", "resourceElement": {"resource": kind("wood"), "amount": amount}, "rechargeTime": 10,
         "requiredHarvesterLevel": level, "resourceGO": "#%s_m" % id_, "resoureceUIESpawnPoint": "#%s_p" % id_,
         "resourceCollider": "#%s:SphereCollider" % id_, "useVibration": True, "vibrationPower": 0.02,
         "chunksSpawnForce": 0.3, "torque": 0.005, "depletSFX": "@data/sfx/splash.json"},
        {"type": "ResourceVisualsHandler", "resource": "#%s:SingleResource" % id_,
         "resourceParts": ["#%s_s%d" % (id_, i) for i in range(4)], "targetScale": [1.1, 0.92, 1.1],
         "harvestAnimationDuration": 0.2, "restockAnimationDuration": 0.6, "restockMotion": "EaseOutElastic"},
    ], children=[obj("Popup Point", id="%s_p" % id_, position=[0, 1.4, 0]), obj("Model", id="%s_m" % id_, children=stages)])


def gift(p, name, needs, at, drop, model):
    """A delivery point that answers with a pile of stone set down at `drop`."""
    return [
        {"id": p, "name": name, "template": "ConsumeZone", "position": at, "components": [
            {"type": "ResourceConsumer", "requiredResources": needs, "OnConsumptionCompleteEvent": [
                {"target": "#%sGift:ResourceSpawner" % p, "method": "SpawnResource"}]}]},
        obj(name + " Model", position=[at[0] + 2.4, at[1], at[2] + 0.4], children=model),
        obj(name + " Gift", id=p + "Gift", position=drop, components=[
            {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/coin.json",
             "resourceToSpawn": "@data/spawnables/stone_pile.json", "spawnPosition": "#%sGift" % p}]),
    ]


def gift_model(theme):
    if theme == "snow":
        return [obj("Base", position=[0, 0.5, 0], components=[mesh("sphere", [1.1, 1.0, 1.1], "#ffffff")]),
                obj("Body", position=[0, 1.3, 0], components=[mesh("sphere", [0.8, 0.75, 0.8], "#f4f8fb")]),
                obj("Head", position=[0, 1.9, 0], components=[mesh("sphere", [0.55, 0.55, 0.55], "#ffffff")]),
                obj("Nose", position=[0, 1.9, -0.3], rotation=[-90, 0, 0], components=[mesh("cone", [0.1, 0.3, 0.1], "#f28c28")]),
                obj("Hat", position=[0, 2.25, 0], components=[mesh("cylinder", [0.4, 0.35, 0.4], "#2b2b2b")])]
    if theme == "desert":
        return [obj("Well Wall", position=[0, 0.4, 0], components=[mesh("cylinder", [1.5, 0.8, 1.5], "#c9a26b")]),
                obj("Water", position=[0, 0.78, 0], components=[mesh("cylinder", [1.2, 0.05, 1.2], "#5fb6e8")]),
                obj("Palm", position=[1.3, 1.4, 0.6], components=[mesh("capsule", [0.25, 2.8, 0.25], "#8a6a45")]),
                obj("Fronds", position=[1.3, 2.9, 0.6], components=[mesh("sphere", [1.6, 0.5, 1.6], "#5a9a44")])]
    return [obj("Plinth", position=[0, 0.3, 0], components=[mesh("box", [1.2, 0.6, 1.2], "#8f9296")]),
            obj("Post", position=[0, 1.2, 0], components=[mesh("cylinder", [0.2, 1.2, 0.2], "#3d3d45")]),
            obj("Lantern", position=[0, 1.95, 0], components=[mesh("box", [0.45, 0.5, 0.45], "#ffd98a")]),
            obj("Lantern Cap", position=[0, 2.3, 0], components=[mesh("cone", [0.6, 0.3, 0.6], "#3d3d45")])]


def landmark(theme):
    """What stands behind the level's end on the last island."""
    if theme == "snow":
        return [obj("Lodge", layer="Props", position=[0, 1.2, 5.2], components=[
                    mesh("box", [5, 2.4, 2.6], "#8a5a34"), {"type": "BoxCollider", "size": [5, 2.4, 2.6]}]),
                obj("Lodge Roof", position=[0, 2.9, 5.2], rotation=[0, 0, 0], components=[mesh("box", [5.6, 0.5, 3.2], "#ffffff")]),
                obj("Lodge Door", position=[0, 0.9, 3.88], components=[mesh("box", [1, 1.8, 0.05], "#5a3a22")]),
                obj("Lodge Window", position=[1.6, 1.4, 3.88], components=[mesh("box", [0.8, 0.6, 0.05], "#ffd98a")])]
    if theme == "desert":
        steps = [obj("Temple Step %d" % i, layer="Props", position=[0, 0.4 + 0.8 * i, 5.4], components=[
            mesh("box", [5.6 - 1.2 * i, 0.8, 3.0 - 0.5 * i], "#d7a95c" if i % 2 else "#c9a26b"),
            {"type": "BoxCollider", "size": [5.6 - 1.2 * i, 0.8, 3.0 - 0.5 * i]}]) for i in range(4)]
        return steps + [obj("Sun Disc", position=[0, 4.0, 5.4], rotation=[90, 0, 0], components=[mesh("cylinder", [1.0, 0.1, 1.0], "#ffd24a")])]
    return [obj("Tower", layer="Props", position=[0, 2.2, 5.4], components=[
                mesh("box", [2.4, 4.4, 2.4], "#6e6a60"), {"type": "BoxCollider", "size": [2.4, 4.4, 2.4]}]),
            obj("Spire", position=[0, 5.2, 5.4], components=[mesh("cone", [2.2, 1.8, 2.2], "#3d3d45")]),
            obj("Bell", position=[0, 3.6, 4.15], components=[mesh("cone", [0.7, 0.6, 0.7], "#d4a017")])] + [
            obj("Grave %d" % i, position=[x, 0.45, 4.6], components=[mesh("box", [0.7, 0.9, 0.2], "#9a9a92")])
            for i, x in enumerate([-4.6, -3.4, 3.4, 4.6])]


def find(level, oid):
    for o in level["objects"]:
        if o.get("id") == oid:
            return o
    raise SystemExit("areas: the level has no object %s" % oid)


def component(o, type_):
    for c in o.get("components", []):
        if c["type"] == type_:
            return c
    raise SystemExit("areas: %s has no %s" % (o.get("name"), type_))


def chain(theme, level):
    """Adds the level's chain of areas and returns nothing; see the module's comment."""
    t = LEVELS[theme]
    rng = random.Random(sum(ord(c) for c in theme) * 977)
    colours = (t["ground"], t["cliff"], t["accent"])
    names = t["islands"]
    ids = ["ar%s%d" % (theme[:2].capitalize(), i + 1) for i in range(3)]
    grounds = [i + "G" for i in ids]
    fields = [
        dict(requiredResources=[t["first"]], nextAreasToUnlock=["#%s:Area" % ids[1]], unlockedAtStart=True),
        dict(requiredResources=t["second"], nextAreasToUnlock=["#%s:Area" % ids[2]]),
        dict(requiredResources=t["last"]),
    ]
    objects = []
    for i, ((centre, size, pad_at), f) in enumerate(zip(ISLANDS, fields)):
        decor = landmark(theme) if i == 2 else []
        objects.append(island(ids[i], names[i], centre, size, pad_at, colours, f, decor))

    g1, g2, g3 = grounds
    # Island 1: grass, stone for the second vacuum, the shop and the gift.
    objects += [on(g1, o) for o in [
        tuft("%sGrass%d" % (ids[0], j), [round(rng.uniform(-6.2, -1.6), 2), 0, round(rng.uniform(-4.6, -0.8), 2)],
             "grass", t["grass"], rng, amount=4) for j in range(9)]]
    # The level's own kind on both first islands too, so that what the chain asks for is at hand.
    own = PATCH_COLOURS[t["kind"]]
    objects += [on(g1, tuft("%sOwn%d" % (ids[0], j), [round(rng.uniform(-0.8, 1.6), 2), 0, round(rng.uniform(-2.8, 0.2), 2)],
                            t["kind"], own, rng, amount=5)) for j in range(8)]
    objects += [on(g2, tuft("%sOwn%d" % (ids[1], j), [round(rng.uniform(-1.5, 1.5), 2), 0, round(rng.uniform(-3.5, -1.5), 2)],
                            t["kind"], own, rng, amount=5)) for j in range(6)]
    objects += [on(g1, boulder("%sRock%d" % (ids[0], j), p, "stone", 6, 2, "#9aa0a6")) for j, p in enumerate(
        [[-6.0, 0, 1.6], [-6.2, 0, 4.4], [-4.6, 0, 2.4], [-1.2, 0, 1.4], [0.8, 0, 4.4]])]
    top = TOP_VACUUM[theme]
    objects.append(on(g1, {"id": ids[0] + "Shop", "name": "%s Vacuum Shop" % names[0], "template": "UpgradeShop",
                           "position": [4.0, 0, 2.8], "rotation": [0, -20, 0],
                           "components": [{"type": "VacuumUpgradeShop", "maxUpgradeLevel": top}]}))
    gname, gneeds = t["gift"]
    for o in gift(ids[0] + "Gift", gname, gneeds, [3.4, 0, -3.6], [0.8, 0, -4.8], gift_model(theme)):
        objects.append(on(g1, o))

    # Island 2: the factory, the quest and its giver's gift, a checkpoint, the stairs and the ledge.
    fac = t["factory"]
    factory = {"type": "ResourceFactory", "requiredResource": fac["input"],
               "resourceToSpawn": "@data/spawnables/%s.json" % fac["output"], "spawnAmount": fac["amount"],
               "spawnDuration": 1.5, "autoAddToInventory": fac["into"]}
    objects.append(on(g2, {"id": ids[1] + "Factory", "name": fac["name"], "template": "Factory",
                           "position": [3.6, 0, 1.4], "rotation": [0, -20, 0], "components": [factory]}))
    qname, qneeds = t["quest"]
    objects.append(on(g2, {"id": ids[1] + "Quest", "name": qname, "template": "QuestGiver",
                           "position": [-3.8, 0, -4.2], "rotation": [0, 160, 0], "components": [
                               {"type": "RequirementsQuest", "requiredResources": qneeds,
                                "OnQuestComplete": [{"target": "#%sThanks:ResourceSpawner" % ids[1], "method": "SpawnResource"}]}]}))
    objects.append(on(g2, obj(qname + "'s Thanks", id=ids[1] + "Thanks", position=[-1.4, 0, -5.0], components=[
        {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/coin.json",
         "resourceToSpawn": "@data/spawnables/stone_pile.json", "spawnPosition": "#%sThanks" % ids[1]}])))
    objects.append(on(g2, small_checkpoint(3, [1.0, 0, -5.6], 4)))
    objects.append(on(g2, {"id": ids[1] + "Stairs", "name": "%s Stairs" % names[1], "template": "Stairs",
                           "position": [-4.2, 0, -0.4], "components": [
                               {"type": "StairsUnlocker", "requiredResources": t["stairs"], "unlockedAtStart": True}]}))
    objects.append(on(g2, obj("Ledge", layer="Ground", position=[-4.2, 0.9, 4.9], components=[
        mesh("box", [4.6, 1.8, 4.0], t["accent"]), {"type": "BoxCollider", "size": [4.6, 1.8, 4.0]}])))
    lname, lcolours = t["logs"]
    for j, p in enumerate([[-5.6, 0, 4.0], [-3.0, 0, 4.2], [-4.4, 0, 5.8]]):
        objects.append(on(g2, log_pile("%sLog%d" % (ids[1], j), "%s %d" % (lname, j), p, lcolours, 2, 8), y=1.8))
    sk, sc = t["strong"]
    objects += [on(g2, boulder("%sStrong%d" % (ids[1], j), p, sk, 10, top, sc)) for j, p in enumerate(
        [[5.2, 0, -4.6], [3.0, 0, -5.4]])]

    # Island 3: the level's end, moved here from the strip, before the landmark.
    end = find(level, "levelEnd")
    level["objects"].remove(end)
    end = dict(end, parent=g3, position=[0, 0.25, 0.6])
    objects.append(end)

    level["objects"] += objects
    consumers = component(find(level, "consumers"), "ResourceConsumersManager")["ResourceConsumers"]
    consumers += ["#%s:Area" % i for i in ids] + [
        "#%sShop:VacuumUpgradeShop" % ids[0], "#%sGift:ResourceConsumer" % ids[0], "#%sStairs:StairsUnlocker" % ids[1]]
    economy.list_quest(level, "#%sQuest:RequirementsQuest" % ids[1])
    checkpoints = None
    for o in level["objects"]:
        for c in o.get("components", []):
            if c["type"] == "CheckpointsManager":
                checkpoints = c
    if checkpoints is None:
        raise SystemExit("areas: the level has no CheckpointsManager")
    checkpoints["checkpoints"].append("#cp3:Checkpoint")
    level["objects"] += chain_hints(theme, ids)


def chain_hints(theme, ids):
    """The arrow through the chain: enough of the level's kind points at the first island's pad,
    the island fed at its shop, the vacuum bought (or stone enough) at the second island, that
    island fed at the stairs to the logs, logs enough at the last island, and the last island at
    the level's end. A condition already met at load shows its hint at once; of two met together
    the later in the list shows, so the list runs in the order of the chain, the stone first."""
    t = LEVELS[theme]
    a1, a2, a3 = ids
    own = "sprites/resources/%s.png" % t["kind"]
    stone = next(n["amount"] for n in t["second"] if n["resource"] == kind("stone"))
    wood = next(n["amount"] for n in t["last"] if n["resource"] == kind("wood"))
    h = guidance.hint
    return guidance.hints([
        h("stone", a2 + "C", ("ResourceCollection", "stone", stone), ("UnlockArea", a2),
          icon="sprites/resources/stone.png"),
        h("first", a1 + "C", ("ResourceCollection", t["kind"], t["first"]["amount"]), ("UnlockArea", a1), icon=own),
        h("shop", a1 + "Shop", ("UnlockArea", a1), ("VacuumUpgrade", a1 + "Shop"),
          icon="sprites/upgrades/vacuum_%d.png" % TOP_VACUUM[theme]),
        h("second", a2 + "C", ("VacuumUpgrade", a1 + "Shop"), ("UnlockArea", a2), icon="sprites/resources/stone.png"),
        h("stairs", a2 + "Stairs", ("UnlockArea", a2), ("UnlockArea", a3), icon=own),
        h("last", a3 + "C", ("ResourceCollection", "wood", wood), ("UnlockArea", a3), icon="sprites/resources/wood.png"),
        h("end", "levelEnd", ("UnlockArea", a3), icon="sprites/map/%s.png" % NEXT_LEVEL[theme]),
    ])
