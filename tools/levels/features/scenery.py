"""Scenery and presentation: see-through occluders, the end-of-level map, cutscenes and the small
animators that keep a level alive.

Templates and data it writes: the map's sprites (landmarks, the player's face, clouds, the dotted
path) and the map's animations. It adds the camera's occlusion volume to the level camera.

Pieces a level places, each with one call from the level's file:
  dress_grass(objects)        the grass level: the mill and the shops turn see-through, the
                              level's end shows the map
  (both also hang a swinging sign at the start and a turning, bobbing gem over the level's end)
  dress_strip(level, theme)   an open strip: a themed gate over the path that turns see-through,
                              the level's end shows the map; the desert adds its finale, where a
                              great lizard charges the rock on the old road in a cutscene
Standard library only."""
import math
import os

import random

import gen_sounds as snd
from gen_common import ROOT, mesh, obj, rect, write
from gen_icons import OUTLINE, box, circle, ellipse, grow, paint, solid, union, vertical, write_png

FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
PANEL = "sprites/panel.png"
CIRCLE = "sprites/circle.png"
MAP_SPRITES = "sprites/map"

# The themed levels in the order the map draws them, by build index.
LEVELS = [(3, "Grass"), (4, "Snow"), (5, "Desert"), (6, "Cemetery")]
# Buildings that stand where the camera may look past them at the player.
FADEABLE_TEMPLATES = ("Factory", "UpgradeShop")


# ---------------------------------------------------------------------------------------------
# Occlusion: the camera's volume, and the scenery it fades.

def extend_template(name, root):
    if name == "LevelCamera":
        root.setdefault("children", []).append(occlusion_volume())


def occlusion_volume():
    """Stretched each frame from the game camera to just short of the player; it finds the
    fadeable scenery on the layers buildings, props and islands stand on."""
    return obj("Occlusion Volume", id="occlusion", layer="Triggers", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [0.9, 0.9, 8]},
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "CustomTrigger", "layers": ["Default", "Props", "Ground"]},
        {"type": "CameraCollisionFader", "trigger": "#occlusion:CustomTrigger"},
    ])


def fadeable(o, min_alpha=0.3):
    """Makes a placed object (or template copy) fade as a whole while it hides the player."""
    o.setdefault("components", []).append(
        {"type": "FadebleObject", "minAlpha": min_alpha, "fadeInDuration": 0.4, "fadeOutDuration": 0.25})
    return o


def mark_buildings(objects):
    for o in objects:
        if o.get("template") in FADEABLE_TEMPLATES:
            fadeable(o)


GATES = {
    "Snow": dict(stone="#dce9f2", top="#b9d3e6", cap="#ffffff"),
    "Desert": dict(stone="#d39a5e", top="#b87c44", cap="#e8c27a"),
    "Cemetery": dict(stone="#7d7f78", top="#66685f", cap="#9a9c92"),
}


def gate(theme, z=29.0):
    """An old gate over the strip: walked through, it hides the player just beyond it, so it
    turns see-through. Its pillars stand clear of the walking line in the middle."""
    c = GATES[theme]
    parts = []
    for side in (-1, 1):
        parts.append(obj("Pillar %s" % ("L" if side < 0 else "R"), layer="Props", position=[side * 4.6, 1.8, 0], components=[
            mesh("box", [0.9, 3.6, 0.9], c["stone"]), {"type": "BoxCollider", "size": [0.9, 3.6, 0.9]}]))
        parts.append(obj("Cap %s" % ("L" if side < 0 else "R"), position=[side * 4.6, 3.7, 0], components=[
            mesh("box", [1.1, 0.25, 1.1], c["cap"])]))
    parts.append(obj("Lintel", layer="Props", position=[0, 4.3, 0], components=[
        mesh("box", [10.4, 0.9, 1.0], c["top"]), {"type": "BoxCollider", "size": [10.4, 0.9, 1.0]}]))
    parts.append(obj("Crest", position=[0, 5.05, 0], components=[mesh("box", [3.0, 0.6, 0.8], c["cap"])]))
    return fadeable(obj("%s Gate" % theme, id="oldGate", position=[0, 0, z], children=parts), 0.25)


# ---------------------------------------------------------------------------------------------
# The end-of-level map.

def level_end_shows_map(objects):
    """The level's end arch starts the map instead of ending the level itself; the map ends it."""
    show = {"target": "#gameMap:GameMap", "method": "ShowMap"}
    for o in objects:
        if o.get("id") != "levelEnd":
            continue
        for c in o.get("components", []):
            if c.get("type") == "CustomTrigger":
                c["OnEnter"] = [show if e.get("method") == "LevelCompleted" else e for e in c.get("OnEnter", [])]
        return
    raise ValueError("the level has no level end to show the map from")


PANEL_W, PANEL_H = 1400, 720
STOP_Y = 60
RETURN_Y = -190


def stop_x(i):
    return -480 + 320 * i


def at(x, y, w, h):
    return rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[x, y], sizeDelta=[w, h])


def text(value, size, colour):
    return {"type": "UIText", "text": value, "fontSize": size, "alignment": "MiddleCenter", "color": colour}


POP = {"fade": True, "scale": True, "hiddenScale": [0.2, 0.2], "duration": 0.45, "ease": "EaseOutElastic"}
FADE_IN = {"fade": True, "scale": True, "hiddenScale": [0.9, 0.9], "duration": 0.4, "ease": "EaseOut"}
FADE_OUT = {"fade": True, "duration": 0.2, "ease": "EaseIn"}


def landmark(i, name, shown):
    return obj("Landmark %s" % name, id="mapStop%d" % i, active=shown, components=[
        at(stop_x(i), STOP_Y, 190, 220), {"type": "UIElement", "showAnimation": POP, "hideAnimation": FADE_OUT},
    ], children=[
        obj("Base", components=[at(0, 30, 170, 170), {"type": "UIImage", "sprite": CIRCLE, "color": "#fff6d8ff"}]),
        obj("Icon", components=[at(0, 30, 130, 130), {"type": "UIImage", "sprite": "%s/%s.png" % (MAP_SPRITES, name.lower())}]),
        obj("Label", components=[at(0, -85, 240, 50), text("<b>%s</b>" % name, 36, "#4a3520")]),
    ])


def game_map(index):
    """The map of the level with build index `index`: its own landmark and the earlier ones are
    there from the start, the next one appears once the path has reached it."""
    pos = [i for i, (b, _) in enumerate(LEVELS) if b == index][0]
    last = pos == len(LEVELS) - 1
    nxt = 0 if last else pos + 1
    next_name = LEVELS[nxt][1]
    stops = [landmark(i, name, False) for i, (_, name) in enumerate(LEVELS)]
    route = [
        # The whole route, faint, with the part travelled over it.
        obj("Route", components=[at(0, STOP_Y, 960, 26), {"type": "UIImage", "sprite": MAP_SPRITES + "/dots.png",
                                                          "color": "#8a6a4560", "raycastTarget": False}]),
        obj("Return Route", components=[at(0, RETURN_Y, 960, 26), {"type": "UIImage", "sprite": MAP_SPRITES + "/dots.png",
                                                                  "color": "#8a6a4560", "raycastTarget": False}]),
        obj("Return Left", components=[at(stop_x(0), (STOP_Y + RETURN_Y) / 2 - 40, 26, 170), {
            "type": "UIImage", "sprite": MAP_SPRITES + "/dots_up.png", "color": "#8a6a4560", "raycastTarget": False}]),
        obj("Return Right", components=[at(stop_x(3), (STOP_Y + RETURN_Y) / 2 - 40, 26, 170), {
            "type": "UIImage", "sprite": MAP_SPRITES + "/dots_up.png", "color": "#8a6a4560", "raycastTarget": False}]),
    ]
    if last:
        path = obj("Path", id="mapPath", components=[at(0, RETURN_Y, 960, 26), {
            "type": "UIImage", "sprite": MAP_SPRITES + "/dots.png", "color": "#c0392bff", "raycastTarget": False,
            "imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 1, "fillAmount": 0}])
        line = (0.0, 1.0)
    else:
        path = obj("Path", id="mapPath", components=[at(0, STOP_Y, 960, 26), {
            "type": "UIImage", "sprite": MAP_SPRITES + "/dots.png", "color": "#c0392bff", "raycastTarget": False,
            "imageType": "Filled", "fillMethod": "Horizontal", "fillOrigin": 0, "fillAmount": 0}])
        line = (pos / 3.0, (pos + 1) / 3.0)
    clouds = obj("Clouds", id="mapClouds", components=[
        at(0, 0, PANEL_W, PANEL_H), {"type": "Animator", "controller": "@data/anim/map_clouds.json"}],
        children=[obj("Cloud %d" % i, components=[at(x, y, w, w * 0.55), {
            "type": "UIImage", "sprite": MAP_SPRITES + "/cloud.png", "color": "#ffffffd0", "raycastTarget": False}])
            for i, (x, y, w) in enumerate([(-560, 250, 220), (120, 280, 180), (460, -300, 200)])])
    icon = obj("Player Icon", id="mapIcon", active=False, components=[
        at(stop_x(pos), STOP_Y + 150, 110, 110),
        {"type": "UIElement", "showAnimation": POP, "hideAnimation": FADE_OUT},
        {"type": "Animator", "controller": "@data/anim/map_icon_%d.json" % index},
    ], children=[
        obj("Face", components=[rect(**FULL), {"type": "UIImage", "sprite": MAP_SPRITES + "/player.png", "raycastTarget": False}]),
    ])
    status = obj("Status", components=[at(0, -300, 900, 60)], children=[
        obj("Words", components=[
            rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[90, 0], sizeDelta=[700, 60], pivot=[1, 0.5]),
            dict(text("Off to %s" % next_name, 40, "#4a3520"), alignment="MiddleRight")]),
        obj("Dots", id="mapDots", components=[
            rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[94, 0], sizeDelta=[90, 60], pivot=[0, 0.5]),
            {"type": "UIText", "text": "", "fontSize": 40, "alignment": "MiddleLeft", "color": "#4a3520"},
            {"type": "DotsAnimation", "dotsText": "#mapDots:UIText", "speed": 0.4, "dotsCount": 3}]),
    ])
    panel = obj("Map Panel", id="mapPanel", active=False, components=[
        rect(**FULL), {"type": "UIElement", "showAnimation": {"fade": True, "duration": 0.35, "ease": "EaseOut"},
                       "hideAnimation": FADE_OUT},
    ], children=[
        obj("Dim", components=[rect(**FULL), {"type": "UIImage", "color": "#0b1a12c0"}]),
        obj("Frame", components=[at(0, 0, PANEL_W + 24, PANEL_H + 24), {"type": "UIImage", "color": "#8a6a45ff"}]),
        obj("Sheet", id="mapSheet", components=[
            at(0, 0, PANEL_W, PANEL_H), {"type": "UIImage", "color": "#f3e3bdff"},
            {"type": "UIElement", "showAnimation": FADE_IN, "hideAnimation": FADE_OUT}], children=[
            obj("Title", components=[at(0, 300, 900, 80), text("<b>The Valley</b>", 56, "#4a3520")]),
            clouds] + route + [path] + stops + [icon, status]),
    ])
    return obj("Game Map", id="gameMap", components=[
        rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 60},
        {"type": "GameMap", "levelTrigger": "#level:LevelTrigger", "pathIMG": "#mapPath:UIImage",
         "mapUIE": "#mapPanel:UIElement", "playerIconUIE": "#mapIcon:UIElement",
         "nextLandMark": "#mapStop%d:UIElement" % nxt,
         "previousLandMarks": ["#mapStop%d:UIElement" % i for i in range(pos + 1)],
         "cloudsAnimator": "#mapClouds:Animator", "playerIconAnimator": "#mapIcon:Animator",
         "animationTrigger": "Travel", "lineStartValue": round(line[0], 4), "lineEndValue": round(line[1], 4),
         "lineDelay": ICON_HOP, "delayBeforeStart": 0.6, "delayAfterEnd": 1.2, "playerIconAnimationDuration": TRAVEL},
    ], children=[panel])


ICON_HOP = 0.3   # the icon's hop before it sets off, and the wait before the path fills
TRAVEL = 3.0     # seconds the path takes to fill and the icon to travel


def icon_route(index):
    pos = [i for i, (b, _) in enumerate(LEVELS) if b == index][0]
    y = STOP_Y + 150
    if pos < len(LEVELS) - 1:
        return [(0, stop_x(pos), y), (1, stop_x(pos + 1), y)]
    # The last level: down, back along the bottom, and up to the first landmark.
    ry = RETURN_Y
    total = 250 + 960 + 250
    return [(0, stop_x(3), y), (250 / total, stop_x(3), ry), ((250 + 960) / total, stop_x(0), ry), (1, stop_x(0), y)]


def write_map_animations():
    def track(path, prop, keys, mode="Linear"):
        return {"path": path, "property": prop, "mode": mode, "keys": [[round(t, 3), round(v, 3)] for t, v in keys]}

    write("data/anim/map_clouds_drift.json", {"type": "AnimationClip", "length": 12, "loop": True, "tracks": [
        track("Cloud %d" % i, "RectTransform.anchoredPosition.x", [(0, x), (6, x + d), (12, x)], "Smooth")
        for i, (x, d) in enumerate([(-560, 90), (120, -70), (460, 60)])]})
    write("data/anim/map_clouds.json", {"type": "AnimatorController", "states": [
        {"name": "Drift", "clip": "@data/anim/map_clouds_drift.json"}], "defaultState": "Drift"})
    for index, _ in LEVELS:
        route = icon_route(index)
        hop = [(ICON_HOP * k / 2, 1 + 0.18 * (k % 2)) for k in range(3)]
        steps = int(TRAVEL / 0.3)
        bob = [(ICON_HOP + 0.3 * k / 2, 1 + 0.1 * (k % 2)) for k in range(2 * steps + 1)]
        xs = [(ICON_HOP + TRAVEL * t, x) for t, x, _ in route]
        ys = [(ICON_HOP + TRAVEL * t, y) for t, _, y in route]
        write("data/anim/map_icon_travel_%d.json" % index, {"type": "AnimationClip", "length": ICON_HOP + TRAVEL, "tracks": [
            track("", "RectTransform.anchoredPosition.x", [(0, route[0][1])] + xs),
            track("", "RectTransform.anchoredPosition.y", [(0, route[0][2])] + ys),
            track("", "scale.y", hop + bob, "Smooth"),
        ]})
        write("data/anim/map_icon_%d.json" % index, {
            "type": "AnimatorController", "parameters": [{"name": "Travel", "type": "Trigger"}],
            "states": [{"name": "Wait"}, {"name": "Travel", "clip": "@data/anim/map_icon_travel_%d.json" % index}],
            "defaultState": "Wait",
            "transitions": [{"from": "Wait", "to": "Travel", "conditions": [{"parameter": "Travel", "mode": "Trigger"}],
                             "duration": 0}]})


# The map's sprites (y grows downwards in image space).

def outlined(shape, fill, dark="#3b2a1a"):
    return [(grow(shape, OUTLINE), solid(dark)), (shape, fill)]


def landmark_icons():
    tree = union(circle(32, 24, 16), circle(20, 32, 11), circle(44, 32, 11))
    trunk = box(32, 48, 5, 11, 2)
    pine = lambda x, y: max(abs(x - 32) - (y - 6) * 0.5, y - 54, 6 - y)
    snow_cap = lambda x, y: max(abs(x - 32) - (y - 6) * 0.5, y - 24, 6 - y)
    cactus = union(box(32, 36, 7, 22, 7), box(18, 30, 4, 10, 4), box(46, 26, 4, 10, 4), box(24, 38, 7, 3), box(40, 34, 7, 3))
    stone = union(box(32, 38, 15, 18, 3), circle(32, 22, 15))
    return {
        "grass": [(grow(union(tree, trunk), OUTLINE), solid("#22421c")), (trunk, solid("#8a5a34")),
                  (tree, vertical("#7ccf4f", "#3f9d3a", 8, 42))],
        "snow": [(grow(pine, OUTLINE), solid("#1d3f5e")), (pine, vertical("#3d7f66", "#2f6f5a", 8, 56)),
                 (snow_cap, solid("#ffffff")), (box(32, 58, 4, 3), solid("#6d4a30"))],
        "desert": [(grow(cactus, OUTLINE), solid("#22421c")), (cactus, vertical("#6aab4f", "#4e8a3c", 12, 58)),
                   (box(32, 60, 22, 2), solid("#d7a95c"))],
        "cemetery": outlined(stone, vertical("#b5b8b0", "#7d7f78", 8, 56)) +
                    [(box(32, 30, 2, 9), solid("#4e524a")), (box(32, 27, 7, 2), solid("#4e524a"))],
        "player": [(grow(circle(32, 34, 24), OUTLINE), solid("#3b2a1a")), (circle(32, 34, 24), solid("#ffd2a6")),
                   (ellipse(32, 18, 22, 12), solid("#6b3e26")), (ellipse(24, 36, 3, 4), solid("#1b1b1b")),
                   (ellipse(40, 36, 3, 4), solid("#1b1b1b")), (circle(32, 43, 3), solid("#f4b98a"))],
        "cloud": [(union(ellipse(22, 40, 16, 12), ellipse(38, 34, 18, 16), ellipse(50, 42, 12, 9), box(32, 46, 22, 6, 5)),
                   solid("#ffffff"))],
    }


def dots_strip(width, height, count, horizontal=True):
    """A row of round dots with soft edges, white on clear: tinted by the image's colour."""
    pixels = []
    step = (width if horizontal else height) / count
    r = (height if horizontal else width) * 0.32
    for y in range(height):
        for x in range(width):
            along, across = (x, y) if horizontal else (y, x)
            mid = (height if horizontal else width) / 2
            centre = (math.floor(along / step) + 0.5) * step
            d = math.hypot(along + 0.5 - centre, across + 0.5 - mid) - r
            a = max(0.0, min(1.0, 0.5 - d))
            pixels.append((255, 255, 255, int(round(255 * a))))
    return pixels


def write_sprites():
    folder = os.path.join(ROOT, "sprites", "map")
    os.makedirs(folder, exist_ok=True)
    for name, layers in landmark_icons().items():
        write_png(os.path.join(folder, name + ".png"), 64, 64, paint(layers))
    write_png(os.path.join(folder, "dots.png"), 480, 16, dots_strip(480, 16, 24))
    write_png(os.path.join(folder, "dots_up.png"), 16, 96, dots_strip(16, 96, 5, horizontal=False))


def write_templates():
    write_sprites()
    write_map_animations()
    write_finale_data()


# ---------------------------------------------------------------------------------------------
# The desert's finale: near the level's end a great lizard charges the rock that closes the old
# road beside the strip. A cutscene shows it from its own camera; the road is scenery, so the
# level plays the same with or without it.

FINALE_ROCK = [-9.6, 0, 47.5]
FINALE_LIZARD = [-9.6, 0, 37.5]
CHARGE_HIT = 1.1     # seconds into the charge when the head meets the rock


def lizard():
    skin, belly, dark = "#5f8f3a", "#b9c77a", "#2e4a1c"
    legs = [obj("Leg %s" % n, position=[x, 0.9, -0.2], rotation=[-10, 0, 0], components=[
        mesh("capsule", [0.45, 1.8, 0.5], skin)]) for n, x in (("L", -0.55), ("R", 0.55))]
    return legs + [
        obj("Body", position=[0, 2.1, 0], rotation=[-15, 0, 0], components=[mesh("capsule", [1.5, 3.0, 1.4], skin)]),
        obj("Belly", position=[0, 1.9, 0.35], rotation=[-15, 0, 0], components=[mesh("capsule", [1.1, 2.4, 0.9], belly)]),
        obj("Tail", position=[0, 1.6, -2.0], rotation=[-70, 0, 0], components=[mesh("cone", [0.9, 2.6, 0.9], skin)]),
        obj("Head", position=[0, 3.5, 1.3], components=[mesh("box", [1.0, 0.9, 1.6], skin)], children=[
            obj("Jaw", position=[0, -0.45, 0.1], rotation=[12, 0, 0], components=[mesh("box", [0.9, 0.25, 1.4], belly)]),
            obj("Eye L", position=[-0.45, 0.2, 0.3], components=[mesh("sphere", [0.16, 0.2, 0.2], "#ffd24a")]),
            obj("Eye R", position=[0.45, 0.2, 0.3], components=[mesh("sphere", [0.16, 0.2, 0.2], "#ffd24a")]),
            obj("Brow", position=[0, 0.47, 0.25], components=[mesh("box", [1.05, 0.1, 0.4], dark)])]),
        obj("Arm L", position=[-0.6, 2.6, 0.8], rotation=[60, 0, 0], components=[mesh("capsule", [0.18, 0.6, 0.18], skin)]),
        obj("Arm R", position=[0.6, 2.6, 0.8], rotation=[60, 0, 0], components=[mesh("capsule", [0.18, 0.6, 0.18], skin)]),
    ]


def desert_finale():
    rock_parts = [("Crown", [0, 3.2, 0], [2.6, 1.6, 2.2]), ("Left Boulder", [-1.1, 1.1, 0.2], [2.2, 2.2, 2.4]),
                  ("Right Boulder", [1.2, 1.0, -0.1], [2.4, 2.0, 2.2]), ("Footing", [0, 0.5, 0.6], [3.6, 1.0, 1.6])]
    rock = obj("Old Road Rock", id="finaleRock", position=FINALE_ROCK, children=[
        obj(n, id="finaleRock%d" % i, position=p, components=[mesh("sphere", size, ["#b97a4a", "#a86c40", "#c08a55", "#9a6238"][i])])
        for i, (n, p, size) in enumerate(rock_parts)] + [
        obj("Dust", id="finaleDust", position=[0, 1.0, -1.2], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.5, "emissionRate": 0, "bursts": [{"time": 0, "count": 60}], "startLifetime": [0.8, 1.6],
             "startSpeed": [2, 5], "startSize": [0.3, 0.7], "startColor": "#e8c27a", "endColor": [0.9, 0.75, 0.5, 0],
             "coneAngle": 70, "gravityModifier": 0.4}])])
    crumble = {"type": "ScalingAnimation", "transforms": ["#finaleRock%d" % i for i in range(4)],
               "startScale": [1, 1, 1], "targetScale": [0, 0, 0], "scaleDuration": 0.35, "delayBetweenTransforms": 0.12,
               "motionType": "EaseIn"}
    rock["components"] = [crumble]
    charge = {"target": "#finaleLizard:Animator", "method": "Play", "arg": "Charge"}
    beast = obj("Great Lizard", id="finaleLizard", position=FINALE_LIZARD, components=[
        {"type": "Animator", "controller": "@data/anim/lizard.json"},
        {"type": "DesertFinalCutscene", "delayBeforeAttacking": CHARGE_HIT, "rockHitStartSFX": "@data/sfx/rock_hit.json",
         "rockHitEndSFX": "@data/sfx/rock_crumble.json", "trexHitSFX": "@data/sfx/lizard_roar.json",
         "onAttack": [{"target": "#finaleRock:ScalingAnimation", "method": "Scale"},
                      {"target": "#finaleDust:ParticleSystem", "method": "Play"},
                      {"target": "#finaleCam:CameraShake", "method": "ShakeCamera"}]},
    ], children=[obj("Model", children=lizard())])
    cam = obj("Finale Camera", id="finaleCam", position=[1.0, 6.5, 33.5], components=[
        {"type": "VirtualCamera", "priority": 0, "lookAt": "#finaleAim", "aim": "LookAt", "aimSettings": {"damping": 0.2},
         "lens": {"fieldOfView": 50}},
        # Shaking the fixed camera's own object shakes the shot.
        {"type": "CameraShake", "cam": "#finaleCam", "cameraShakeStrength": 0.22, "cameraShakeDuration": 0.6}])
    aim = obj("Finale Aim", id="finaleAim", position=[-9.6, 2.2, 44.0])
    cutscene = obj("Finale", id="finale", layer="Triggers", position=[0, 0, 43.0], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [24, 4, 1.5], "center": [0, 2, 0]},
        {"type": "CustomTrigger", "layers": ["Player"], "triggerOnce": True,
         "OnEnter": [{"target": "#finale:Cutscene", "method": "PlayCutscene"}]},
        {"type": "Cutscene", "cutsceneVCam": "#finaleCam:VirtualCamera", "delayBeforeSwitchingToCutsceneCam": 0.2,
         "delayBeforeStartingCutscene": 0.9, "cutsceneDuration": 3.2, "disablePlayerInput": True, "camBlendStyle": "EaseInOut",
         "OnCutsceneStart": [charge, {"target": "#finaleLizard:DesertFinalCutscene", "method": "Attack"}]},
    ])
    return [rock, beast, cam, aim, cutscene]


def write_finale_data():
    def track(path, prop, keys, mode="Smooth"):
        return {"path": path, "property": prop, "mode": mode, "keys": [[round(t, 3), round(v, 3)] for t, v in keys]}
    z0, hit = FINALE_LIZARD[2], FINALE_ROCK[2] - 2.6
    write("data/anim/lizard_charge.json", {"type": "AnimationClip", "length": 2.4, "tracks": [
        track("", "position.z", [(0, z0), (0.35, z0 - 0.4), (CHARGE_HIT, hit), (1.5, hit - 0.8), (2.4, hit - 0.6)]),
        track("Model", "rotation.x", [(0, 0), (0.35, -8), (CHARGE_HIT - 0.1, 14), (CHARGE_HIT + 0.2, -6), (1.8, 0)]),
        track("Model/Head/Jaw", "rotation.x", [(0, 12), (0.2, 40), (0.7, 40), (0.9, 12)]),
    ], "events": [{"time": 0.05, "method": "PlayTrexHitSFX"}, {"time": CHARGE_HIT, "method": "PlayRockHitStartSFX"},
                  {"time": CHARGE_HIT + 0.5, "method": "PlayRockHitEndSFX"}]})
    write("data/anim/lizard.json", {"type": "AnimatorController", "states": [
        {"name": "Idle"}, {"name": "Charge", "clip": "@data/anim/lizard_charge.json"}], "defaultState": "Idle"})
    for name, files in (("lizard_roar", ["lizard_roar.wav"]), ("rock_hit", ["rock_hit.wav"]), ("rock_crumble", ["rock_crumble.wav"])):
        write("data/sfx/%s.json" % name, {"type": "SFXClip", "clips": ["audio/sfx/" + f for f in files],
                                          "volume": [0.8, 0.9], "pitch": [0.95, 1.05], "audioMixer": "Effects"})
    rng = random.Random(5150)
    roar = snd.times(snd.sweep_tone(1.1, 180, 70, curve=2.5, harmonics=((1, 1.0), (2, 0.6), (3, 0.35), (5, 0.2))),
                     snd.envelope(snd.frames(1.1), 0.08, 2.2, hold=0.3))
    growl = snd.times(snd.bandpass(snd.noise(rng, 1.1), lambda t: 500 - 250 * t, q=3.0), snd.envelope(snd.frames(1.1), 0.1, 2.5, hold=0.25))
    snd.write_wav("sfx/lizard_roar.wav", [a + 0.5 * b for a, b in zip(roar, growl)], peak=0.85)
    thud = snd.times(snd.sweep_tone(0.6, 110, 40, curve=9), snd.envelope(snd.frames(0.6), 0.003, 9))
    crack = snd.times(snd.lowpass(snd.noise(rng, 0.6), 2400), snd.envelope(snd.frames(0.6), 0.001, 16))
    snd.write_wav("sfx/rock_hit.wav", [a + 0.7 * b for a, b in zip(thud, crack)], peak=0.9)
    rubble = [0.0] * snd.frames(1.4)
    for k in range(14):
        bit = snd.times(snd.lowpass(snd.noise(rng, 0.25), rng.uniform(900, 2200)), snd.envelope(snd.frames(0.25), 0.002, 22))
        snd.mix_into(rubble, bit, at_seconds=rng.uniform(0, 1.1), gain=rng.uniform(0.3, 1.0))
    snd.write_wav("sfx/rock_crumble.wav", snd.times(snd.lowpass(rubble, 1800), snd.envelope(len(rubble), 0.01, 2.0, hold=0.4)), peak=0.8)


# ---------------------------------------------------------------------------------------------
# Small touches of life: a sign swinging at the start, a gem turning and bobbing over the end.

def welcome_sign(position, wood, board):
    return obj("Welcome Sign", position=position, rotation=[0, -20, 0], children=[
        obj("Post", position=[0, 1.1, 0], components=[mesh("cylinder", [0.14, 2.2, 0.14], wood)]),
        obj("Arm", position=[0.45, 2.1, 0], components=[mesh("box", [1.0, 0.1, 0.1], wood)]),
        obj("Board Pivot", position=[0.6, 2.05, 0], rotation=[0, 0, -7], components=[
            {"type": "RotationEaseAnimation", "targetEuler": [0, 0, 7], "motionDuration": 1.6,
             "motionType": "EaseInOut", "loop": True, "playOnStart": True}], children=[
            obj("Chain", position=[0, -0.12, 0], components=[mesh("box", [0.04, 0.24, 0.04], "#5a5a5a")]),
            obj("Board", position=[0, -0.5, 0], components=[mesh("box", [0.9, 0.55, 0.08], board)]),
            obj("Arrow", position=[0, -0.5, -0.05], rotation=[0, 0, 0], components=[mesh("cone", [0.28, 0.36, 0.04], "#fff6d8")]),
        ]),
    ])


def end_beacon():
    return obj("Beacon", position=[0, 4.7, 0], components=[{"type": "FloatingAnimation", "amplitude": 0.22, "period": 2.4}], children=[
        obj("Gem", components=[mesh("sphere", [0.55, 0.8, 0.55], "#7fd8ff"),
                               {"type": "Rotator", "EulerAngles": [0, 90, 0]}], children=[
            obj("Glint", position=[0, 0, -0.2], components=[mesh("sphere", [0.2, 0.3, 0.2], "#e8fbff")])])])


def dress_level_end(objects):
    for o in objects:
        if o.get("id") == "levelEnd":
            o.setdefault("children", []).append(end_beacon())


# ---------------------------------------------------------------------------------------------
# What each level's file calls.

def dress_grass(objects):
    mark_buildings(objects)
    objects.append(welcome_sign([2.6, 0, -2.2], "#8a5a34", "#f2a33a"))
    dress_level_end(objects)
    level_end_shows_map(objects)
    objects.append(game_map(3))
    return objects


def dress_strip(level, theme):
    objects = level["objects"]
    index = [b for b, name in LEVELS if name == theme][0]
    mark_buildings(objects)
    objects.append(gate(theme))
    objects.append(welcome_sign([3.6, 0, -2.4], GATES[theme]["top"], GATES[theme]["cap"]))
    dress_level_end(objects)
    if theme == "Desert":
        objects += desert_finale()
    level_end_shows_map(objects)
    objects.append(game_map(index))
    return level
