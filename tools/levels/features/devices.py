"""Interactive devices: capstans that drop resources, the ice pond that slides the player, the
order of the bells, the mirrors whose rays open a gate, the lift up to the high ground and the
rope bridge that sags under the player. The snow and desert levels each place one corner of them
beside their strip with one call: snow_corner() and desert_corner(). Standard library only."""
import base64
import math
import random
import struct

from gen_common import obj, mesh, rect, write

from levels.builders import boulder, kind, spawnable_pile, tuft, wood_crate

BRIDGE_MODEL = "data/models/rope_bridge.gltf"
BRIDGE_LENGTH = 7.0  # the model's span along its X axis: a 6 m gap and half a metre on each side


def write_templates():
    write("data/spawnables/snow_pile.json",
          {"type": "SpawnableScriptableResource", "resourceType": "@data/resources/snow.json"})
    write("templates/SnowPile.json", {"objects": [spawnable_pile("SnowPile", "snow", [
        obj("Ball", position=[0, 0.22, 0], components=[mesh("sphere", [0.6, 0.44, 0.6], "#ffffff")]),
        obj("Top", position=[0.05, 0.48, 0.02], components=[mesh("sphere", [0.34, 0.3, 0.34], "#e3eef7")])])]})
    write(BRIDGE_MODEL, rope_bridge_model(BRIDGE_LENGTH))


def extend_template(name, root):
    """The capstan of the snow level drops snowballs: their pool joins the level systems."""
    if name != "LevelSystems":
        return
    for c in root["components"]:
        if c["type"] == "ResourcesPool":
            c["spawnableResourcesPools"].append({"resourceScriptable": "@data/spawnables/snow_pile.json",
                                                 "resourcePool": {"pooledObject": "SnowPile"}})


def _at(origin, p):
    return [round(origin[0] + p[0], 3), round(origin[1] + p[1], 3), round(origin[2] + p[2], 3)]


def trigger(id_, name, pos, size, layers=("Player",), centre=(0, 0, 0), **kw):
    """A trigger volume on the Triggers layer."""
    return obj(name, id=id_, layer="Triggers", position=pos, components=[
        {"type": "BoxCollider", "isTrigger": True, "size": list(size), "center": list(centre)},
        {"type": "CustomTrigger", "layers": list(layers)}] + kw.pop("components", []), **kw)


def block(id_, name, pos, size, colour, layer="Ground", **kw):
    """A solid box the player stands on or is stopped by."""
    if id_:
        kw["id"] = id_
    return obj(name, layer=layer, position=pos, components=[
        mesh("box", size, colour), {"type": "BoxCollider", "size": size}] + kw.pop("components", []), **kw)


def gate(id_, pos, size, colour, drop):
    """A slab that sinks `drop` metres into the ground when its MovablePlatform moves to its end."""
    x, y, z = pos
    return [
        obj("Gate", id=id_, layer="Ground", position=pos, components=[
            mesh("box", size, colour), {"type": "BoxCollider", "size": size},
            {"type": "RigidBody", "isKinematic": True},
        ], children=[obj("Band", position=[0, size[1] * 0.3, 0], components=[
            mesh("box", [size[0] * 1.02, 0.12, size[2] * 1.04], "#6d4a30")])]),
        obj("Gate Mover", id=id_ + "Mover", position=pos, components=[
            {"type": "MovablePlatform", "speed": 1.2, "platform": "#" + id_, "startPos": "#%sUp" % id_,
             "endPos": "#%sDown" % id_, "useMotionType": True, "motionType": "EaseInOut"}]),
        obj("Gate Up", id=id_ + "Up", position=[x, y, z]),
        obj("Gate Down", id=id_ + "Down", position=[x, round(y - drop, 3), z]),
    ]


def opens(id_):
    return {"target": "#%sMover:MovablePlatform" % id_, "method": "MoveToEnd"}


# ---------------------------------------------------------------------------------------------
# A capstan: a hub free to turn about the vertical with two crossing bars at the player's waist.
# Walking round it inside its ring turns it; `listeners` are the components following its value.

def capstan(id_, pos, colours, ring=5.0):
    wood, metal = colours
    return [
        obj("Capstan", id=id_, layer="Props", position=pos, components=[
            {"type": "CapsuleCollider", "radius": 0.28, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "RigidBody", "mass": 4, "angularDrag": 6, "useGravity": False,
             "constraints": ["FreezePosition", "FreezeRotationX", "FreezeRotationZ"]},
            {"type": "RotationSwitch", "pushingSwitch": "#" + id_, "rb": "#%s:RigidBody" % id_,
             "positiveTriggers": ["#%sRing:CustomTrigger" % id_]},
        ], children=[
            obj("Hub", position=[0, 0.75, 0], components=[mesh("cylinder", [0.56, 1.5, 0.56], wood)]),
            obj("Cap", position=[0, 1.55, 0], components=[mesh("cylinder", [0.7, 0.14, 0.7], metal)]),
            obj("Bar A", layer="Props", position=[0, 1.0, 0], components=[
                mesh("box", [3.2, 0.22, 0.22], wood), {"type": "BoxCollider", "size": [3.2, 0.3, 0.3]}]),
            obj("Bar B", layer="Props", position=[0, 1.0, 0], components=[
                mesh("box", [0.22, 0.22, 3.2], wood), {"type": "BoxCollider", "size": [0.3, 0.3, 3.2]}]),
        ] + [obj("Knob %d" % i, position=[1.6 * dx, 1.0, 1.6 * dz], components=[mesh("sphere", [0.3, 0.3, 0.3], metal)])
             for i, (dx, dz) in enumerate([(1, 0), (-1, 0), (0, 1), (0, -1)])]),
        obj("Capstan Floor", position=_at(pos, [0, 0.02, 0]), components=[mesh("cylinder", [ring - 0.6, 0.04, ring - 0.6], metal)]),
        trigger(id_ + "Ring", "Capstan Ring", _at(pos, [0, 1, 0]), [ring, 2, ring]),
    ]


def capstan_spawner(id_, pos, drop, spawnable, colours):
    """A capstan that drops a pile at `drop` every half turn, three at most lying there at once."""
    return capstan(id_, pos, colours) + [
        obj("Capstan Spawner", id=id_ + "Spawner", position=drop, components=[
            {"type": "InteractiveRotationResourceSpawner", "rotationSwitch": "#%s:RotationSwitch" % id_,
             "spawnSFX": "@data/sfx/ui_click.json", "resourceToSpawn": "@data/spawnables/%s.json" % spawnable,
             "spawnPosition": "#%sDrop" % id_, "spawnRadius": 0.3, "maxCap": 3, "spawnAngleThreshold": 180}],
            children=[obj("Chute", position=[0, 1.6, 0], components=[mesh("cone", [0.9, 0.7, 0.9], colours[1])]),
                      obj("Chute Post", position=[-0.6, 0.8, 0], components=[mesh("cylinder", [0.12, 1.6, 0.12], colours[0])])]),
        obj("Capstan Drop", id=id_ + "Drop", position=_at(drop, [0, 0.05, 0])),
    ]


# ---------------------------------------------------------------------------------------------
# The lift: a platform shuttling between a low and a high station, stepped on to ride, with a call
# button by each station; whatever stands on it rides along.

def call_button(id_, pos, label="Call the lift"):
    return obj("Call Canvas", position=pos, components=[
        rect(sizeDelta=[2.4, 0.8]), {"type": "Canvas", "renderMode": "WorldSpace"},
    ], children=[obj("Content", scale=[0.01, 0.01, 1], components=[rect(sizeDelta=[240, 80])], children=[
        obj("Call Button", id=id_, components=[
            rect(sizeDelta=[230, 70]), {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#ffd24aff"},
            {"type": "UIButton", "targetGraphic": "#%s:UIImage" % id_},
        ], children=[obj("Label", components=[rect(sizeDelta=[220, 64]), {
            "type": "UIText", "text": label, "fontSize": 30, "alignment": "MiddleCenter", "color": "#1d4431ff"}])])])])


def lift(id_, low, high, colours, low_call, high_call, size=2.6):
    wood, metal = colours
    h = high[1] - low[1]
    posts = [obj("Shaft Post %d" % i, position=_at(low, [sx * (size / 2 + 0.2), h / 2 + 1.2, sz * (size / 2 + 0.2)]),
                 components=[mesh("box", [0.18, h + 2.4, 0.18], metal)])
             for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
    return [
        obj("Lift Car", id=id_ + "Car", layer="Ground", position=low, components=[
            mesh("box", [size, 0.3, size], wood), {"type": "BoxCollider", "size": [size, 0.3, size]},
            {"type": "RigidBody", "isKinematic": True},
        ], children=[
        ] + [obj("Car Rim", position=[sx * size / 2, 0.05, sz * size / 2], components=[
                mesh("box", [0.12 if sx else size + 0.12, 0.36, 0.12 if sz else size + 0.12], metal)])
             for sx, sz in ((-1, 0), (1, 0), (0, -1), (0, 1))] + [
            # Stepping on calls it; whatever stands on it (the player, piles, chunks) rides along.
            # Inset so that the car leaves only once the player is over it, not at its edge.
            trigger(id_ + "Seat", "Car Seat", [0, 1.15, 0], [size - 1.4, 2, size - 1.4]),
            trigger(id_ + "Deck", "Car Deck", [0, 1.15, 0], [size - 0.1, 2, size - 0.1],
                    layers=("Player", "Resources", "Chunks"), components=[
                        {"type": "PassengerCarrier", "trigger": "#%sDeck:CustomTrigger" % id_, "platform": "#%sCar" % id_}]),
        ]),
        obj("Lift Low Station", id=id_ + "Low", position=low, components=[{"type": "ArrivalStation"}]),
        obj("Lift High Station", id=id_ + "High", position=high, components=[{"type": "ArrivalStation"}]),
        obj("Lift", id=id_, components=[
            {"type": "Elevator", "platformTrigger": "#%sSeat:CustomTrigger" % id_, "platform": "#%sCar" % id_,
             "firstStation": "#%sLow:ArrivalStation" % id_, "secondStation": "#%sHigh:ArrivalStation" % id_,
             "movementSpeed": 2.5}]),
    ] + [obj("Lift Top Beam", position=_at(low, [sx * (size / 2 + 0.2), h + 2.4, sz * (size / 2 + 0.2)]),
             components=[mesh("box", [0.2 if sx else size + 0.6, 0.2, 0.2 if sz else size + 0.6], metal)])
         for sx, sz in ((-1, 0), (1, 0), (0, -1), (0, 1))] + [
        dict(trigger(id_ + "CallLow", "Lift Call Low", low_call, [2, 2, 2], centre=(0, 1, 0)),
             components=[{"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 2], "center": [0, 1, 0]},
                         {"type": "ElevatorCallTrigger", "layers": ["Player"], "callButton": "#%sBtnLow:UIButton" % id_,
                          "elevator": "#%s:Elevator" % id_}]),
        dict(trigger(id_ + "CallHigh", "Lift Call High", high_call, [2, 2, 2], centre=(0, 1, 0)),
             components=[{"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 2], "center": [0, 1, 0]},
                         {"type": "ElevatorCallTrigger", "layers": ["Player"], "callButton": "#%sBtnHigh:UIButton" % id_,
                          "elevator": "#%s:Elevator" % id_}]),
        call_button(id_ + "BtnLow", _at(low_call, [0, 2.6, 0])),
        call_button(id_ + "BtnHigh", _at(high_call, [0, 2.6, 0])),
    ] + posts


# ---------------------------------------------------------------------------------------------
# The rope bridge: planks on ropes, bent by its curve deformer under the player, its deck pieces
# sinking with it. `start` is the middle of its near end; it runs `length` metres along +Z (or +X
# with along="x") at the height of `start`.

def rope_bridge(id_, centre, along, colours):
    rope, post = colours
    span = BRIDGE_LENGTH
    planks = int(round(span / 0.5))
    rotation = [0, -90, 0] if along == "z" else [0, 0, 0]
    pieces = ["#%sP%d" % (id_, i) for i in range(planks)]
    gap = span - 1.0
    volume = [gap + 0.4, 2.2, 1.9] if along == "x" else [1.9, 2.2, gap + 0.4]
    ends = [(-1, 1), (-1, -1), (1, 1), (1, -1)]
    return [
        obj("Rope Bridge", id=id_, layer="Ground", position=centre, rotation=rotation, components=[
            {"type": "MeshRenderer", "mesh": BRIDGE_MODEL},
            {"type": "CurveDeformer", "axis": "X", "maxDeviation": 35},
            {"type": "BridgeDeck", "deformer": "#%s:CurveDeformer" % id_, "pieces": pieces},
        ], children=[obj("Deck %d" % i, id="%sP%d" % (id_, i), layer="Ground",
                         position=[round(-span / 2 + 0.25 + 0.5 * i, 3), -0.1, 0],
                         components=[{"type": "BoxCollider", "size": [0.5, 0.2, 1.8]}]) for i in range(planks)]),
        trigger(id_ + "Span", "Bridge Span", _at(centre, [0, 1.1, 0]), volume),
        obj("Bridge Sag", id=id_ + "Sag", components=[
            {"type": "BendableBridge", "trigger": "#%sSpan:CustomTrigger" % id_, "bridge": "#" + id_,
             "mod": "#%s:CurveDeformer" % id_, "smooth": 0.15}]),
    ] + [obj("Bridge Post %d" % i,
             position=_at(centre, [a * span / 2, 0.55, b * 1.0] if along == "x" else [b * 1.0, 0.55, a * span / 2]),
             components=[mesh("cylinder", [0.2, 1.1, 0.2], post)]) for i, (a, b) in enumerate(ends)]


def rope_bridge_model(length):
    """A plank bridge on two ropes along X, its deck's top at y = 0, as a glTF document: planks
    and hangers are boxes, the ropes tubes with a ring every few centimetres so they bend smoothly."""
    positions, normals, colours, indices = [], [], [], []

    def quad(corners, normal, colour):
        base = len(positions)
        for c in corners:
            positions.append(c)
            normals.append(normal)
            colours.append(colour)
        indices.extend([base, base + 1, base + 2, base, base + 2, base + 3])

    def box(centre, size, colour):
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        for axis in range(3):
            for sign in (-1, 1):
                n = [0, 0, 0]
                n[axis] = sign
                u = [0, 0, 0]
                v = [0, 0, 0]
                # u x v = n: the corners go counter-clockwise seen from outside.
                u[(axis + 1) % 3] = 1
                v[(axis + 2) % 3] = 1
                if sign < 0:
                    u, v = v, u
                h = [hx, hy, hz]
                corners = []
                for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    corners.append([cx + n[0] * h[0] + a * u[0] * h[0] + b * v[0] * h[0],
                                    cy + n[1] * h[1] + a * u[1] * h[1] + b * v[1] * h[1],
                                    cz + n[2] * h[2] + a * u[2] * h[2] + b * v[2] * h[2]])
                quad(corners, n, colour)

    def rope(y, z, thickness, colour, rings):
        r = thickness / 2
        xs = [-length / 2 + length * i / rings for i in range(rings + 1)]
        sides = [((0, 1, 0), (0, r, -r), (0, r, r)), ((0, -1, 0), (0, -r, r), (0, -r, -r)),
                 ((0, 0, 1), (0, r, r), (0, -r, r)), ((0, 0, -1), (0, -r, -r), (0, r, -r))]
        for n, a, b in sides:
            for i in range(rings):
                x0, x1 = xs[i], xs[i + 1]
                quad([[x0, y + a[1], z + a[2]], [x0, y + b[1], z + b[2]], [x1, y + b[1], z + b[2]], [x1, y + a[1], z + a[2]]],
                     list(n), colour)

    rng = random.Random(7)
    count = int(round(length / 0.5))
    for i in range(count):
        shade = rng.uniform(0.85, 1.05)
        c = [min(1.0, 0.62 * shade), min(1.0, 0.42 * shade), min(1.0, 0.22 * shade), 1.0]
        box([-length / 2 + 0.25 + 0.5 * i, -0.06, 0], [0.44, 0.12, 1.8], c)
        if i % 2 == 0:
            for z in (-0.92, 0.92):
                box([-length / 2 + 0.25 + 0.5 * i, 0.42, z], [0.05, 0.86, 0.05], [0.8, 0.7, 0.5, 1.0])
    for z in (-0.92, 0.92):
        rope(0.86, z, 0.08, [0.85, 0.75, 0.52, 1.0], 28)
        rope(0.0, z, 0.06, [0.85, 0.75, 0.52, 1.0], 28)

    blob = b"".join(struct.pack("<3f", *p) for p in positions)
    normal_offset = len(blob)
    blob += b"".join(struct.pack("<3f", *n) for n in normals)
    colour_offset = len(blob)
    blob += b"".join(struct.pack("<4f", *c) for c in colours)
    index_offset = len(blob)
    blob += b"".join(struct.pack("<I", i) for i in indices)
    n = len(positions)
    lo = [min(p[k] for p in positions) for k in range(3)]
    hi = [max(p[k] for p in positions) for k in range(3)]
    return {
        "asset": {"version": "2.0", "generator": "tools/levels/features/devices.py"},
        "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "name": "Rope Bridge"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 2}, "indices": 3, "mode": 4}]}],
        "buffers": [{"byteLength": len(blob), "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": normal_offset},
            {"buffer": 0, "byteOffset": normal_offset, "byteLength": colour_offset - normal_offset},
            {"buffer": 0, "byteOffset": colour_offset, "byteLength": index_offset - colour_offset},
            {"buffer": 0, "byteOffset": index_offset, "byteLength": len(blob) - index_offset},
        ],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3",
             "min": [round(v, 4) for v in lo], "max": [round(v, 4) for v in hi]},
            {"bufferView": 1, "componentType": 5126, "count": n, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": n, "type": "VEC4"},
            {"bufferView": 3, "componentType": 5125, "count": len(indices), "type": "SCALAR"},
        ],
    }


# ---------------------------------------------------------------------------------------------
# High ground: two terraces over a gap, the lift up to the near one and the rope bridge across to
# the far one, where the reward lies. `a` and `b` are the terraces' (x0, z0, x1, z1) on the ground
# plan; the bridge crosses between them along `along`.

def heights(id_, a, b, top, along, colours, lift_at, low_call, high_call, reward):
    side, cap, wood, metal, rope = colours
    out = []
    for name, (x0, z0, x1, z1) in (("Near Terrace", a), ("Far Terrace", b)):
        w, d = x1 - x0, z1 - z0
        centre = [round((x0 + x1) / 2, 3), 0, round((z0 + z1) / 2, 3)]
        out.append(obj(name, id="%s%s" % (id_, name.split()[0]), layer="Ground", position=[centre[0], top / 2, centre[2]],
                       components=[mesh("box", [w, top, d], side), {"type": "BoxCollider", "size": [w, top, d]}],
                       children=[obj("Cap", position=[0, top / 2 - 0.05, 0], components=[mesh("box", [w + 0.1, 0.12, d + 0.1], cap)])]))
    if along == "z":
        x = (max(a[0], b[0]) + min(a[2], b[2])) / 2
        centre = [round(x, 3), top, round((a[3] + b[1]) / 2, 3)]
    else:
        z = (max(a[1], b[1]) + min(a[3], b[3])) / 2
        centre = [round((a[2] + b[0]) / 2, 3), top, round(z, 3)]
    out += rope_bridge(id_ + "Bridge", centre, along, (rope, wood))
    out += lift(id_ + "Lift", [lift_at[0], 0.15, lift_at[1]], [lift_at[0], round(top - 0.15, 3), lift_at[1]], (wood, metal),
                low_call, high_call)
    return out + reward


# ---------------------------------------------------------------------------------------------
# The ice pond: a grid of ice tiles, each sliding whoever steps on it to its end point; rocks to
# stand on between slides, and in the last row a goal that opens the gate to the nook behind it.

CELL = 2.5


def arrow(yaw, colour):
    """A flat arrow on the ice pointing where its tile slides the player: a shaft and two barbs."""
    return obj("Arrow", position=[0, 0.05, 0], rotation=[0, yaw, 0], children=[
        obj("Shaft", position=[0, 0, -0.1], components=[mesh("box", [0.14, 0.03, 0.8], colour)]),
        obj("Barb Left", position=[-0.13, 0, 0.2], rotation=[0, 40, 0], components=[mesh("box", [0.12, 0.03, 0.45], colour)]),
        obj("Barb Right", position=[0.13, 0, 0.2], rotation=[0, -40, 0], components=[mesh("box", [0.12, 0.03, 0.45], colour)]),
    ])


# How a slide pond looks: frozen in the snow; in the desert a pan of sand fused to glass.
FROST = dict(surface="Ice", pond="#bfe3f5", rock="#8b9aa6", arrow="#3d8bd6", wall="#e9f2f7", gate="#a9cfe4",
             sparkle="#eaf6ff")
GLASS = dict(surface="Glass", pond="#d9ece4", rock="#c08a55", arrow="#b3541e", wall="#d7a95c", gate="#c9a26b",
             sparkle="#fff3d0")


def ice_pond(id_, origin, layout, ends, nook_reward, look=FROST, closed_nook=False):
    """`layout` lists the pond's rows from the near side, each a string of cells: 'i' ice, 'r'
    rock, 'g' the goal. `ends` maps an ice cell (row, column) to the cell (or 'bank', the near
    shore before column 0) it slides to. `closed_nook` walls the nook's far side too, so that the
    nook is not a way off the edge of the ground."""
    ox, oy, oz = origin
    rows, cols = len(layout), len(layout[0])
    width, depth = cols * CELL, rows * CELL

    def cell_centre(r, c):
        return [round(ox + (c + 0.5) * CELL, 3), oy, round(oz + (r + 0.5) * CELL, 3)]

    def end_of(target):
        if target == "bank":
            return [round(ox + 0.5 * CELL, 3), oy, round(oz - 1.2, 3)]
        return cell_centre(*target)

    out, tiles = [], []
    surface = look["surface"]
    out.append(obj("%s Pond" % surface, position=[ox + width / 2, oy + 0.01, oz + depth / 2],
                   components=[mesh("box", [width, 0.04, depth], look["pond"])]))
    for r, line in enumerate(layout):
        for c, cell in enumerate(line):
            centre = cell_centre(r, c)
            cid = "%sT%d%d" % (id_, r, c)
            if cell == "r":
                out.append(obj("Pond Rock", position=_at(centre, [0, 0.03, 0]),
                               components=[mesh("cylinder", [2.1, 0.06, 2.1], look["rock"])]))
            elif cell == "g":
                out.append(obj("Pond Goal", id=cid, layer="Triggers", position=centre, components=[
                    mesh("cylinder", [2.0, 0.08, 2.0], "#ffd24a"),
                    {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 2, 1.4], "center": [0, 1, 0]},
                    {"type": "CustomTrigger", "layers": ["Player"], "triggerOnce": True,
                     "OnEnter": [opens(id_ + "Gate")]}]))
            else:
                to = end_of(ends[(r, c)])
                dx, dz = to[0] - centre[0], to[2] - centre[2]
                yaw = round(math.degrees(math.atan2(dx, dz)), 1)
                tiles.append("#%s:SlidePuzzleTrigger" % cid)
                out.append(obj("%s Tile" % surface, id=cid, layer="Triggers", position=centre, components=[
                    {"type": "BoxCollider", "isTrigger": True, "size": [CELL - 0.3, 2, CELL - 0.3], "center": [0, 1, 0]},
                    {"type": "CustomTrigger", "layers": ["Player"]},
                    {"type": "SlidePuzzleTrigger", "trigger": "#%s:CustomTrigger" % cid, "endPoint": "#%sEnd" % cid},
                ], children=[arrow(yaw, look["arrow"])]))
                out.append(obj("%s Tile End" % surface, id=cid + "End", position=to))
    out.append(obj("%s Pond Slides" % surface, id=id_, components=[
        {"type": "SlidePuzzleManager", "slideTriggers": tiles, "slideSpeed": 7, "slidingVFX": "#%sFx:ParticleSystem" % id_}],
        children=[obj("Sliding Sparkles", id=id_ + "Fx", components=[
            {"type": "ParticleSystem", "playOnAwake": False, "emissionRate": 30, "startLifetime": [0.4, 0.7],
             "startSpeed": [0.5, 1.2], "startSize": [0.08, 0.16], "startColor": look["sparkle"], "endColor": [1, 1, 1, 0],
             "coneAngle": 60, "shapeRadius": 0.4}])]))
    # Walls keep the pond's sides and the nook: 1.8 m, above what the player steps up.
    wall = look["wall"]
    nook_depth = 3.5
    out += [
        block(None, "Pond Wall West", [ox - 0.25, 0.9, oz + (depth + nook_depth) / 2], [0.5, 1.8, depth + nook_depth], wall),
        block(None, "Pond Wall East", [ox + width + 0.25, 0.9, oz + (depth + nook_depth) / 2], [0.5, 1.8, depth + nook_depth], wall),
    ]
    goal_col = layout[-1].index("g")
    gx0, gx1 = ox + goal_col * CELL, ox + (goal_col + 1) * CELL
    if gx0 > ox:
        out.append(block(None, "Pond Wall North", [(ox + gx0) / 2, 0.9, oz + depth + 0.25], [gx0 - ox, 1.8, 0.5], wall))
    if gx1 < ox + width:
        out.append(block(None, "Pond Wall North", [(gx1 + ox + width) / 2, 0.9, oz + depth + 0.25], [ox + width - gx1, 1.8, 0.5], wall))
    if closed_nook:
        out.append(block(None, "Nook Wall", [ox + width / 2, 0.9, oz + depth + nook_depth + 0.25], [width + 1.0, 1.8, 0.5], wall))
    out += gate(id_ + "Gate", [(gx0 + gx1) / 2, 0.9, oz + depth + 0.25], [gx1 - gx0, 1.8, 0.5], look["gate"], 1.85)
    return out + nook_reward


# ---------------------------------------------------------------------------------------------
# The bells: three coloured plates to step on in the order the tablet shows; the right order sinks
# the gate of the alcove behind them.

BELLS = [("Red", "#e0483c"), ("Blue", "#3d8bfd"), ("Gold", "#ffd24a")]


def order_puzzle(id_, centre, solution, alcove, stone="#b9a27c", post="#6d4a30"):
    cx, cy, cz = centre
    out, pieces = [], {}
    for i, (name, colour) in enumerate(BELLS):
        angle = math.radians(-40 + 40 * i)
        pos = [round(cx + 3.0 * math.sin(angle), 3), cy, round(cz + 3.0 * math.cos(angle) - 1.5, 3)]
        pid = "%s%s" % (id_, name)
        pieces[name] = "#%s:OrderPuzzlePiece" % pid
        out.append(obj("%s Bell Plate" % name, id=pid, layer="Triggers", position=pos, components=[
            mesh("cylinder", [1.6, 0.1, 1.6], colour),
            {"type": "BoxCollider", "isTrigger": True, "size": [1.3, 2, 1.3], "center": [0, 1, 0]},
            {"type": "CustomTrigger", "layers": ["Player"],
             "OnEnter": [{"target": "#%s:OrderPuzzlePiece" % pid, "method": "Triggered"}]},
            {"type": "OrderPuzzlePiece", "triggerOnce": True,
             "OnPieceTriggered": [{"target": "#%sLamp:SwitchLightResponder" % pid, "method": "OnTurnedOn"}],
             "OnPieceReset": [{"target": "#%sLamp:SwitchLightResponder" % pid, "method": "OnTurnedOff"}]},
        ], children=[
            obj("Bell Post", position=[0, 0.9, 0.95], components=[mesh("cylinder", [0.14, 1.8, 0.14], post)]),
            obj("Bell", position=[0, 1.75, 0.95], components=[mesh("cone", [0.5, 0.5, 0.5], colour)]),
            obj("Bell Lamp", id=pid + "Lamp", position=[0, 1.2, 0], components=[
                {"type": "Light", "lightType": "Point", "intensity": 1.6, "range": 3.5},
                {"type": "SwitchLightResponder", "light": "#%sLamp:Light" % pid, "onColor": colour, "offColor": "#000000"}]),
        ]))
    out.append(obj("Bell Puzzle", id=id_, components=[
        {"type": "OrderPuzzleManager", "orderedPuzzlePieces": [pieces[n] for n in solution],
         "OnSolved": [opens(id_ + "Gate")]}]))
    # The tablet shows the order, left to right.
    colours = dict(BELLS)
    dots = [obj("Dot %d" % i, components=[rect(anchoredPosition=[-90 + 90 * i, -10], sizeDelta=[64, 64]),
                                          {"type": "UIImage", "sprite": "sprites/circle.png", "color": colours[n] + "ff",
                                           "raycastTarget": False}])
            for i, n in enumerate(solution)]
    # Beside the plates, where it hides neither them nor the player.
    out.append(obj("Bell Tablet", layer="Props", position=[round(cx - 5.2, 3), cy + 0.9, round(cz - 0.6, 3)],
                   rotation=[0, -20, 0], components=[{"type": "BoxCollider", "size": [3.0, 1.8, 0.3]}], children=[
        obj("Stone", components=[mesh("box", [3.0, 1.8, 0.3], stone)]),
        obj("Tablet Canvas", position=[0, 0.25, -0.17], components=[rect(sizeDelta=[2.8, 1.2]),
                                                                    {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[obj("Content", scale=[0.01, 0.01, 1], components=[rect(sizeDelta=[280, 120])], children=[
                obj("Title", components=[rect(anchoredPosition=[0, 38], sizeDelta=[270, 40]), {
                    "type": "UIText", "text": "Ring the bells", "fontSize": 26, "alignment": "MiddleCenter",
                    "color": "#3b2a1aff"}])] + dots)]),
    ]))
    out += alcove
    return out


def alcove(id_, centre, facing, colour, reward):
    """A walled nook of 5 x 4 m whose open side (toward `facing`: 'w', 's') is shut by a gate."""
    cx, cy, cz = centre
    out = []
    if facing == "w":
        out += [block(None, "Alcove Wall", [cx + 2.5, 1.0, cz], [0.5, 2.0, 5.5], colour),
                block(None, "Alcove Wall", [cx, 1.0, cz - 2.5], [5.5, 2.0, 0.5], colour),
                block(None, "Alcove Wall", [cx, 1.0, cz + 2.5], [5.5, 2.0, 0.5], colour)]
        out += gate(id_, [cx - 2.5, 1.0, cz], [0.5, 2.0, 4.5], colour, 2.05)
    else:
        out += [block(None, "Alcove Wall", [cx, 1.0, cz + 2.0], [5.5, 2.0, 0.5], colour),
                block(None, "Alcove Wall", [cx - 2.5, 1.0, cz], [0.5, 2.0, 4.5], colour),
                block(None, "Alcove Wall", [cx + 2.5, 1.0, cz], [0.5, 2.0, 4.5], colour)]
        out += gate(id_, [cx, 1.0, cz - 2.0], [4.5, 2.0, 0.5], colour, 2.05)
    return out + reward


# ---------------------------------------------------------------------------------------------
# The mirrors: two emitters on turntables, each turned by its own capstan and resting in eighths
# of a turn; the crystal lights up, and its gate sinks, while both rays reach it.

EIGHTHS = [[0, 45 * i, 0] for i in range(8)]


def mirror(id_, pos, yaw, capstan_pos, colours):
    return capstan(id_ + "Turn", capstan_pos, colours, ring=4.6) + [
        obj("Mirror Table", id=id_, position=pos, rotation=[0, yaw, 0], components=[
            {"type": "InteractiveRotationPlatform", "rotationSwitch": "#%sTurn:RotationSwitch" % id_,
             "platformTransform": "#" + id_, "rotationVector": [0, 1, 0], "rotationSpeed": 0.25,
             "canSnap": True, "snappingEulers": EIGHTHS, "snappingThreshold": 22.6, "snapLerpDuration": 0.35},
            {"type": "RayPuzzleShooter", "rayMuzzleTransform": "#%sMuzzle" % id_, "rayDistance": 14,
             "rayVFX": "#%sFx:ParticleSystem" % id_, "rayBeam": "#%sBeam" % id_,
             "hitLayers": ["Default", "Ground", "Props"], "activeOnStart": True},
        ], children=[
            obj("Table", position=[0, 0.4, 0], components=[mesh("cylinder", [1.2, 0.8, 1.2], colours[0])]),
            obj("Mirror", position=[0, 1.45, 0], rotation=[0, 0, 0], components=[mesh("box", [0.9, 0.9, 0.12], "#dff3ff")]),
            obj("Mirror Frame", position=[0, 1.45, -0.05], components=[mesh("box", [1.05, 1.05, 0.08], colours[1])]),
            obj("Muzzle", id=id_ + "Muzzle", position=[0, 1.45, 0.1], children=[
                obj("Beam", id=id_ + "Beam", children=[
                    obj("Beam Core", position=[0, 0, 0.5], components=[mesh("box", [0.1, 0.1, 1.0], "#fff27a")])]),
                obj("Ray Sparkles", id=id_ + "Fx", components=[
                    {"type": "ParticleSystem", "playOnAwake": False, "emissionRate": 10, "startLifetime": [1, 1],
                     "startSpeed": [1, 1], "startSize": [0.1, 0.16], "startColor": "#fff6a8", "endColor": [1, 0.9, 0.4, 0],
                     "coneAngle": 0, "shapeRadius": 0.02, "additive": True}])]),
        ]),
    ]


def ray_puzzle(id_, left, right, receiver, colours, reward_alcove, crystal=("Sun Crystal", "#9fe8ff")):
    """`left` and `right` are (table, yaw, capstan) of the two mirrors; `receiver` the crystal."""
    rx, ry, rz = receiver
    lamps = ["#%sLamp%d:SwitchLightResponder" % (id_, i) for i in range(2)]
    out = mirror(id_ + "L", left[0], left[1], left[2], colours) + mirror(id_ + "R", right[0], right[1], right[2], colours)
    out += [
        obj(crystal[0], id=id_, layer="Props", position=receiver, components=[
            {"type": "BoxCollider", "size": [1.2, 3.0, 1.2], "center": [0, 1.5, 0]},
            {"type": "RayPuzzleReciever", "requiredRaysCount": 2,
             "OnSwitchOn": [{"target": "#%sLights:InteractiveSwitch" % id_, "method": "TurnSwitch"},
                            opens(id_ + "Gate")]},
        ], children=[
            obj("Pedestal", position=[0, 0.5, 0], components=[mesh("box", [1.3, 1.0, 1.3], colours[0])]),
            obj("Crystal", position=[0, 1.9, 0], components=[mesh("cone", [0.9, 1.8, 0.9], crystal[1])]),
        ]),
        obj("Crystal Lights", id=id_ + "Lights", components=[{"type": "InteractiveSwitch", "responders": lamps}]),
    ]
    for i, dx in enumerate((-1.6, 1.6)):
        out.append(obj("Crystal Lamp", id="%sLamp%d" % (id_, i), position=[rx + dx, ry + 2.2, rz - 0.6], components=[
            {"type": "Light", "lightType": "Point", "intensity": 1.8, "range": 4},
            {"type": "SwitchLightResponder", "light": "#%sLamp%d:Light" % (id_, i)},
        ], children=[obj("Lamp Post", position=[0, -1.1, 0], components=[mesh("cylinder", [0.12, 2.2, 0.12], colours[1])]),
                     obj("Lamp Globe", components=[mesh("sphere", [0.35, 0.35, 0.35], "#fff8e0")])]))
    return out + reward_alcove


# ---------------------------------------------------------------------------------------------
# The corners the levels place.

def annex_ground(origin, size, colour, side):
    ox, oy, oz = origin
    w, d = size
    return [
        obj("Annex Ground", layer="Ground", position=[ox + w / 2, oy - 0.5, oz + d / 2], components=[
            mesh("box", [w, 1, d], colour), {"type": "BoxCollider", "size": [w, 1, d]}]),
        obj("Annex Skirt", position=[ox + w / 2 + 0.2, oy - 3, oz + d / 2], components=[mesh("box", [w - 0.4, 4, d - 0.4], side)]),
    ]


def snow_corner(origin=(12, 0, 18)):
    """The snow level's corner beside its strip (22 x 22 m from `origin`, its south-west corner): a
    capstan dropping snowballs, the ice pond with the nook of frost behind its gate, and the lift up
    to the terrace whose rope bridge leads to the far terrace's boulders. Past the terraces, through
    the gap under the bridge, a yard of 20 x 28 m holds the mirrors and the bells."""
    ox, oy, oz = origin
    o = lambda u, v, y=0.0: [round(ox + u, 3), round(oy + y, 3), round(oz + v, 3)]
    rng = random.Random(4021)
    wood, metal = "#8a5a34", "#c9d6df"
    nook = [tuft("dvSnowNook%d" % i, o(1.8 + 1.6 * i, 20.2), "snow", ["#ffffff", "#d0e2f0"], rng, amount=6)
            for i in range(4)]
    far = [boulder("dvSnowFar%d" % i, o(15.5 + 2.5 * i, 17.5, 3.5), "stone", 6, 2, "#b8c4cc") for i in range(2)]
    far += [tuft("dvSnowTop%d" % i, o(14.8 + 1.7 * i, 20, 3.5), "snow", ["#ffffff", "#e3eef7"], rng, amount=5)
            for i in range(4)]
    out = annex_ground(origin, (22, 22), "#eef4f8", "#d5e3ec")
    out += capstan_spawner("dvSnowCapstan", o(3.5, 3.5), o(7.2, 3.5), "snow_pile", (wood, metal))
    out += ice_pond("dvIce", o(1.0, 8.0), ["iii", "iir", "rii", "igi"],
                    {(0, 0): "bank", (0, 1): "bank", (0, 2): (1, 2), (1, 0): "bank", (1, 1): "bank",
                     (2, 1): (3, 1), (2, 2): (2, 0), (3, 0): "bank", (3, 2): "bank"}, nook)
    plan = lambda r: (ox + r[0], oz + r[1], ox + r[2], oz + r[3])
    out += heights("dvSnowHigh", plan((13, 1, 21, 7)), plan((13, 13, 21, 21)), 3.5, "z",
                   ("#d5e3ec", "#ffffff", wood, "#7d8a94", "#d9c08a"), (ox + 11.65, oz + 4), o(9.0, 4), o(14.6, 2.2, 3.5),
                   far)
    return out + snow_yard((ox + 22, oy, oz))


def snow_yard(origin):
    """East of the terraces, entered between them: in the south half two mirrors, each on its
    capstan, to be turned onto the frost crystal between them, whose vault keeps boulders; in
    the north half the bells, faced from the way in, opening an alcove of crates and snow."""
    ox, oy, oz = origin
    e = lambda u, v, y=0.0: [round(ox + u, 3), round(oy + y, 3), round(oz + v, 3)]
    rng = random.Random(4177)
    ice, wood = "#b8c4cc", "#8a5a34"
    vault = [boulder("dvFrostVault%d" % i, e(7.7 + 2.6 * i, 10.4), "stone", 6, 2, "#b8c4cc") for i in range(2)]
    alcove_reward = [wood_crate("dvSnowCrate%d" % i, e(14.3 + 2.4 * i, 21.3)) for i in range(2)]
    alcove_reward += [tuft("dvSnowAlcove%d" % i, e(14.2 + 1.3 * i, 20.0), "snow", ["#ffffff", "#d0e2f0"], rng, amount=6)
                      for i in range(3)]
    # Two metres to spare south of the capstans, to walk round them without stepping off.
    out = annex_ground((ox, oy, oz - 2), (20, 28), "#eef4f8", "#d5e3ec")
    # Each mirror starts looking away; turned a quarter or so it looks along the row at the crystal.
    out += ray_puzzle("dvFrost", (e(2.5, 6.0), 0, e(2.5, 2.5)), (e(15.5, 6.0), 135, e(15.5, 2.5)), e(9.0, 6.0),
                      (ice, wood), alcove("dvFrostGate", e(9.0, 9.7), "s", "#d5e3ec", vault),
                      crystal=("Frost Crystal", "#c8f0ff"))
    out += order_puzzle("dvSnowBells", e(8.0, 18.0), ["Gold", "Red", "Blue"],
                        alcove("dvSnowBellsGate", e(15.5, 20.0), "s", "#d5e3ec", alcove_reward), stone=ice)
    return out


def desert_corner(origin=(12, 0, -6)):
    """The desert level's corner beside its strip (22 x 36 m from `origin`, its south-west corner):
    a capstan dropping sand, the bells whose order opens an alcove of crates, the two mirrors whose
    rays open the crystal's vault, and the lift up the mesa with its rope bridge to the far mesa.
    East of it, a yard of 11 x 18 m holds the glass pan, slid across to open its nook of sand."""
    ox, oy, oz = origin
    o = lambda u, v, y=0.0: [round(ox + u, 3), round(oy + y, 3), round(oz + v, 3)]
    rng = random.Random(5077)
    wood, metal = "#7a5230", "#c08a55"
    stone = "#c9a26b"
    crates = [wood_crate("dvCrate%d" % i, o(17.4 + 1.3 * i, 10.0)) for i in range(3)]
    vault = [boulder("dvVault%d" % i, o(8.7 + 2.6 * i, 28.4), "stone", 6, 1, "#b08a5a") for i in range(2)]
    far = [tuft("dvDune%d" % i, o(15.2 + 1.6 * i, 32.5, 3.5), "sand", ["#e8c27a", "#d7a95c"], rng, amount=6)
           for i in range(4)]
    out = annex_ground(origin, (22, 36), "#e8c27a", "#d7a95c")
    out += capstan_spawner("dvSandCapstan", o(3.5, 4.0), o(7.2, 4.0), "sand_pile", (wood, metal))
    out += order_puzzle("dvBells", o(12.0, 9.0), ["Blue", "Gold", "Red"],
                        alcove("dvBellsGate", o(19.0, 10.0), "s", stone, crates))
    out += ray_puzzle("dvSun", (o(3.5, 18.0), 180, o(3.1, 14.8)), (o(16.5, 18.0), 90, o(18.9, 15.2)), o(10.0, 24.5),
                      (stone, wood), alcove("dvSunGate", o(10.0, 28.2), "s", stone, vault))
    plan = lambda r: (ox + r[0], oz + r[1], ox + r[2], oz + r[3])
    out += heights("dvSandHigh", plan((1, 28, 7, 35)), plan((13, 28, 21, 35)), 3.5, "x",
                   ("#d7a95c", "#e8c27a", wood, "#8a6a45", "#d9c08a"), (ox + 4, oz + 26.65), o(4, 24.0), o(4, 29.8, 3.5),
                   far)
    return out + desert_yard((ox + 22, oy, oz + 10))


def desert_yard(origin):
    """The glass pan: sand fused to glass by old lightning, as slippery as the snow's ice. Its way
    zigzags up to the goal in the far left corner: the left tile up to the first rock, the third
    row across to the second, and the last row back to the goal, which opens the walled nook."""
    ox, oy, oz = origin
    e = lambda u, v, y=0.0: [round(ox + u, 3), round(oy + y, 3), round(oz + v, 3)]
    rng = random.Random(5113)
    # Clear of the way in behind the goal.
    nook = [tuft("dvGlassNook%d" % i, p, "sand", ["#e8c27a", "#d7a95c"], rng, amount=6)
            for i, p in enumerate([e(6.0, 15.8), e(7.5, 15.8), e(9.0, 15.8), e(7.0, 17.0)])]
    nook.append(wood_crate("dvGlassCrate", e(9.6, 16.9)))
    # The pan's east and north walls are the yard's edges.
    out = annex_ground(origin, (11, 18), "#e8c27a", "#d7a95c")
    out += ice_pond("dvGlass", e(3.0, 4.0), ["iii", "rii", "iir", "gii"],
                    {(0, 0): (1, 0), (0, 1): "bank", (0, 2): "bank", (1, 1): "bank", (1, 2): "bank",
                     (2, 0): (2, 2), (2, 1): "bank", (3, 1): "bank", (3, 2): (3, 0)}, nook, look=GLASS, closed_nook=True)
    return out
