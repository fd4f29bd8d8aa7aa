#!/usr/bin/env python3
"""Generates the resource kinds' content from one table of kinds:
- the 64x64 icons in assets/sprites/resources/ (grass, stone, snow, sand, wood, bones);
- the kinds' data assets in assets/data/resources/;
- the chunk templates assets/templates/<Kind>Chunk.json;
- the world pop-up template assets/templates/ResourcePopup.json;
- the resource HUD template assets/templates/ResourceHUD.json, one bar per kind;
- the vacuum upgrades' shop icons in assets/sprites/upgrades/ (one colour per upgrade).

Run from the repository root: python3 tools/gen_icons.py
Standard library only; the output is the same on every run.
"""
import math
import os
import struct
import zlib

from gen_common import ROOT, write as write_json, obj, rect
SIZE = 64
SAMPLES = 4  # per axis, for antialiased edges

# ---------------------------------------------------------------------------------------------
# PNG writing and a tiny painter: each icon is a list of layers, a layer is a signed-distance
# function (negative inside) with a colour function, composited back to front.


def write_png(path, width, height, pixels):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row += bytes(pixels[y * width + x])
        rows.append(bytes(row))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def solid(h):
    c = hex_rgb(h)
    return lambda x, y: c


def vertical(top, bottom, y0, y1):
    a, b = hex_rgb(top), hex_rgb(bottom)

    def f(x, y):
        t = min(1.0, max(0.0, (y - y0) / (y1 - y0)))
        return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))
    return f


def paint(layers):
    pixels = []
    for py in range(SIZE):
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    r = g = b = a = 0.0
                    for dist, colour in layers:
                        if dist(x, y) <= 0:
                            cr, cg, cb = colour(x, y)
                            r, g, b, a = cr, cg, cb, 1.0
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(255 * acc[i] / acc[3])) for i in range(3)) +
                              (int(round(255 * alpha)),))
    return pixels


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * min(rx, ry)


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx = abs(x - cx) - (hw - radius)
        qy = abs(y - cy) - (hh - radius)
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
    return d


def union(*ds):
    return lambda x, y: min(d(x, y) for d in ds)


def grow(d, amount):
    return lambda x, y: d(x, y) - amount


def rotated(d, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return lambda x, y: d(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


def blade(base_x, base_y, tip_x, tip_y, width):
    # A tapered blade: inside when close to the spine by less than the width left at that height.
    def d(x, y):
        vx, vy = tip_x - base_x, tip_y - base_y
        length2 = vx * vx + vy * vy
        t = max(0.0, min(1.0, ((x - base_x) * vx + (y - base_y) * vy) / length2))
        sx, sy = base_x + vx * t, base_y + vy * t
        return math.hypot(x - sx, y - sy) - width * (1.0 - t) ** 0.8
    return d


OUTLINE = 2.0

# ---------------------------------------------------------------------------------------------
# The icons (y grows downwards in image space).


def icon_grass():
    blades = [blade(22, 55, 10, 10, 7), blade(32, 55, 33, 4, 8), blade(42, 55, 55, 12, 7),
              blade(27, 55, 20, 22, 6), blade(37, 55, 46, 24, 6)]
    shape = union(*blades)
    return [(grow(shape, OUTLINE), solid("#1f4d1a")),
            (shape, vertical("#9be05a", "#3f8f2a", 6, 58))]


def icon_stone():
    rock = union(ellipse(32, 38, 26, 18), ellipse(26, 30, 16, 14), ellipse(40, 31, 15, 13))
    return [(grow(rock, OUTLINE), solid("#33363b")),
            (rock, vertical("#b8bcc4", "#6d7178", 14, 56)),
            (ellipse(26, 26, 7, 4), solid("#dfe2e7")),
            (ellipse(44, 44, 5, 2.5), solid("#5a5e64"))]


def icon_snow():
    ball = circle(32, 34, 24)
    return [(grow(ball, OUTLINE), solid("#5f86b3")),
            (ball, vertical("#ffffff", "#cfe2f7", 10, 58)),
            (ellipse(24, 24, 8, 5), solid("#ffffff")),
            (ellipse(40, 48, 10, 4), solid("#b9d3ef"))]


def icon_sand():
    pile = lambda x, y: max(ellipse(32, 54, 28, 34)(x, y), y - 56)
    grains = [circle(22, 40, 1.6), circle(36, 34, 1.6), circle(44, 46, 1.6), circle(28, 50, 1.6),
              circle(32, 26, 1.4), circle(16, 52, 1.4), circle(48, 53, 1.4)]
    return [(grow(pile, OUTLINE), solid("#7a5a22")),
            (pile, vertical("#f7dd95", "#d7a94e", 20, 56))] + \
        [(g, solid("#a97f35")) for g in grains]


def icon_wood():
    bark = box(26, 32, 20, 15, 4)
    end = ellipse(46, 32, 10, 15)
    rings = [(ellipse(46, 32, 10 - 3 * i, 15 - 4.5 * i), solid("#e3b879" if i % 2 == 0 else "#c48f4f"))
             for i in range(3)]
    return [(grow(union(bark, end), OUTLINE), solid("#3b2412")),
            (bark, vertical("#9a6434", "#6b4220", 17, 47)),
            (box(20, 26, 12, 1.2), solid("#5a3519")),
            (box(24, 38, 14, 1.2), solid("#5a3519"))] + rings


def icon_bones():
    ends = [circle(14, 20, 7), circle(20, 13, 7), circle(44, 51, 7), circle(51, 44, 7)]
    shaft = rotated(box(32, 32, 22, 5), 32, 32, 45)
    bone = union(shaft, *ends)
    return [(grow(bone, OUTLINE), solid("#6d6046")),
            (bone, vertical("#fffaf0", "#ddd1b4", 6, 58))]


# ---------------------------------------------------------------------------------------------
# The kinds: stored id, icon, chunk shape and colour.

KINDS = [
    # file, id, icon, chunk mesh, mesh size, collider, colour
    ("grass", "Grass", icon_grass, "box", [0.24, 0.1, 0.24], {"type": "BoxCollider", "size": [0.24, 0.1, 0.24]}, "#5cb338"),
    ("stone", "Stone", icon_stone, "sphere", [0.24, 0.24, 0.24], {"type": "SphereCollider", "radius": 0.12}, "#8d9096"),
    ("snow", "Snow", icon_snow, "sphere", [0.26, 0.26, 0.26], {"type": "SphereCollider", "radius": 0.13}, "#f2f7ff"),
    ("sand", "Sand", icon_sand, "cone", [0.26, 0.16, 0.26], {"type": "BoxCollider", "size": [0.22, 0.16, 0.22]}, "#e3c27a"),
    ("wood", "Wood", icon_wood, "cylinder", [0.14, 0.3, 0.14], {"type": "CapsuleCollider", "radius": 0.07, "height": 0.3}, "#8b5a2b"),
    ("bones", "Bones", icon_bones, "capsule", [0.1, 0.32, 0.1], {"type": "CapsuleCollider", "radius": 0.05, "height": 0.32}, "#efe6d0"),
]





def chunk_template(kind):
    file, kid, _, mesh, size, collider, colour = kind
    return {"objects": [obj(kid + "Chunk", layer="Chunks", components=[
        {"type": "MeshRenderer", "mesh": mesh, "size": size, "color": colour},
        collider,
        {"type": "RigidBody", "mass": 0.1, "drag": 0.2, "angularDrag": 0.3, "useGravity": True},
        {"type": "ResourceChunk", "insideVacuumScale": [0.6, 0.6, 0.6], "spittingScale": [1, 1, 1],
         "useInitialScale": True},
    ])]}


# The pop-up's two labels are world canvases of their own, so the whole label turns to the
# camera, rises and grows; their contents are laid out in hundredths of a world unit.
def popup_template():
    content = lambda children: obj("Content", scale=[0.01, 0.01, 1], components=[
        rect(sizeDelta=[260, 90])], children=children)
    return {"objects": [obj("ResourcePopup", id="popup", components=[
        {"type": "ResourceUIE",
         "countText": "#popup/Acquired/Content/Count:UIText",
         "icon": "#popup/Acquired/Content/Icon:UIImage",
         "accuiredResourcesCanvasGroup": "#popup/Acquired:CanvasGroup",
         "targetPosition": "#popup/Target Position",
         "requiredUpgradeText": "#popup/Upgrade Alert/Content/Text:UIText",
         "upgradeAlertCanvasGroup": "#popup/Upgrade Alert:CanvasGroup",
         "durationToTargetPosition": 0.5, "fadeInDuration": 0.1, "fadeOutDuration": 0.3,
         "durationBeforeFadeOut": 0.3, "startScale": [0.5, 0.5, 0.5], "popScale": [1.25, 1.25, 1.25],
         "popScaleDuration": 0.2},
    ], children=[
        obj("Target Position", position=[0, 1.2, 0]),
        obj("Acquired", components=[
            rect(sizeDelta=[2.6, 0.9]), {"type": "Canvas", "renderMode": "WorldSpace"},
            {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
        ], children=[content([
            obj("Icon", components=[rect(anchoredPosition=[-70, 0], sizeDelta=[72, 72]),
                                    {"type": "UIImage", "raycastTarget": False}]),
            obj("Count", components=[rect(anchoredPosition=[40, 0], sizeDelta=[150, 90]),
                                     {"type": "UIText", "text": "+0", "fontSize": 60, "alignment": "MiddleLeft", "color": "#ffffffff"}]),
        ])]),
        obj("Upgrade Alert", components=[
            rect(sizeDelta=[2.6, 0.9]), {"type": "Canvas", "renderMode": "WorldSpace"},
            {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False},
        ], children=[content([
            obj("Text", components=[rect(sizeDelta=[260, 90]),
                                    {"type": "UIText", "text": "LEVEL 1", "fontSize": 52, "alignment": "MiddleCenter", "color": "#ff5a4aff"}]),
        ])]),
    ])]}


BAR_HEIGHT = 72
BAR_GAP = 10


def hud_template():
    bars = []
    slots = []
    for i, (file, kid, *_rest) in enumerate(KINDS):
        bar_id = "bar_" + file
        bars.append(obj(kid + " Bar", id=bar_id, components=[
            rect(anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1],
                 anchoredPosition=[0, -i * (BAR_HEIGHT + BAR_GAP)], sizeDelta=[250, BAR_HEIGHT]),
            {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#00000073", "raycastTarget": False},
            {"type": "ResourceBar", "resourceAmount": "#" + bar_id + "/Amount:UIText",
             "resourceIcon": "#" + bar_id + "/Icon:UIImage", "updateSpeed": 0.5, "animationScale": 0.2},
        ], children=[
            obj("Icon", components=[rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[42, 0],
                                         sizeDelta=[58, 58]),
                                    {"type": "UIImage", "sprite": "sprites/resources/" + file + ".png",
                                     "raycastTarget": False}]),
            obj("Amount", components=[rect(anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[44, 0],
                                           sizeDelta=[-100, 0]),
                                      {"type": "UIText", "text": "0", "fontSize": 46, "alignment": "MiddleLeft", "color": "#ffffffff"}]),
        ]))
        slots.append({"resource": "@data/resources/" + file + ".json", "resourceUIE": "#" + bar_id + ":ResourceBar"})
    height = len(KINDS) * (BAR_HEIGHT + BAR_GAP)
    return {"objects": [obj("ResourceHUD", id="hud", components=[
        rect(),
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 5},
        {"type": "UIManager", "resourceSlotsHolderUIE": "#slots:UIElement", "resourcesSlots": slots,
         "stackSpacing": 82},
    ], children=[
        obj("Resource Slots", id="slots", components=[
            rect(anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1], anchoredPosition=[36, -36],
                 sizeDelta=[250, height]),
            {"type": "UIElement",
             "showAnimation": {"fade": True, "slide": True, "duration": 0.25, "slideOffset": [-120, 0]},
             "hideAnimation": {"fade": True, "slide": True, "duration": 0.25, "slideOffset": [-120, 0]}},
        ], children=bars),
    ])]}


# The vacuum as the shop shows it: a see-through tank on a coloured base, hose and nozzle.
UPGRADE_COLOURS = ["#f2a33a", "#e0483c", "#7b4fd6", "#2f9fd6", "#e8a23a", "#3d3d45"]


def icon_vacuum(body):
    tank = box(26, 30, 13, 18, 6)
    base = box(26, 51, 15, 5, 3)
    cap = box(26, 11, 14, 4, 3)
    hose = blade(38, 16, 52, 40, 4)
    nozzle = rotated(box(52, 48, 6, 9, 2), 52, 48, -20)
    shape = union(tank, base, cap, hose, nozzle)
    return [(grow(shape, OUTLINE), solid("#2b2b2b")),
            (hose, solid("#4a4a4a")),
            (tank, vertical("#d8f0ff", "#8ec7ee", 12, 48)),
            (ellipse(22, 34, 4, 3), solid("#6fb23f")),
            (ellipse(30, 40, 5, 3), solid("#8f9399")),
            (union(base, cap, nozzle), solid(body))]


def main():
    upgrades = os.path.join(ROOT, "sprites", "upgrades")
    os.makedirs(upgrades, exist_ok=True)
    for i, colour in enumerate(UPGRADE_COLOURS):
        write_png(os.path.join(upgrades, "vacuum_%d.png" % (i + 1)), SIZE, SIZE, paint(icon_vacuum(colour)))
    sprites = os.path.join(ROOT, "sprites", "resources")
    os.makedirs(sprites, exist_ok=True)
    for kind in KINDS:
        file, kid, icon = kind[0], kind[1], kind[2]
        write_png(os.path.join(sprites, file + ".png"), SIZE, SIZE, paint(icon()))
        write_json("data/resources/" + file + ".json",
                   {"type": "Resource", "id": kid, "resourceIcon": "sprites/resources/" + file + ".png"})
        write_json("templates/" + kid + "Chunk.json", chunk_template(kind))
    write_json("templates/ResourcePopup.json", popup_template())
    write_json("templates/ResourceHUD.json", hud_template())


if __name__ == "__main__":
    main()
