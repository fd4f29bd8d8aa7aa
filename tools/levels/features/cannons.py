"""Cannons and their rounds: the ball templates, the skeleton's animations, and three corners the
levels place, each built around an origin (the annex's corner with the lowest x and z, on the
ground at y = 0):

  grass_range(origin, on_win)   a cannon range against bullseye boards; winning its round makes
                                the calls in `on_win` (the level binds what it opens)
  snow_gallery(origin)          the snow cannon's continuous fire at snowmen, each a ticket;
                                enough tickets blast an igloo's ice gate open to a gift
  cemetery_yard(origin)         skeletons walking in a round, and a wall blown away to a crypt

Standard library only."""
import random

from gen_common import write, obj, mesh, rect
from levels.builders import PATCH_COLOURS, tuft

BALL_HITS = ["Ground", "Props", "Targets"]   # what a ball stops on
TARGETS = "Targets"                          # the layer of the hit volumes

WHITE, INK, GOLD = "#fff6d8", "#1b2a22", "#ffd24a"


def call(target, method, arg=None):
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


# ---------------------------------------------------------------------------------------------
# Templates


def ball(name, colour, size, hit_colour, trail_colour, hit_sfx):
    return obj(name, id="ball", layer="Projectiles", components=[
        {"type": "RigidBody", "mass": 1, "isKinematic": True, "drag": 0, "angularDrag": 0.05},
        {"type": "SphereCollider", "isTrigger": True, "radius": size / 2},
        {"type": "CustomTrigger", "layers": BALL_HITS},
        {"type": "ObjectType", "objectType": "CannonBall"},
        {"type": "CannonBullet", "trigger": "#ball:CustomTrigger", "visualsGO": "#ball_v",
         "hitVFX": "#ball_hit:ParticleSystem", "trailVFX": "#ball_trail:ParticleSystem", "hitSFX": hit_sfx,
         "disableAfter": 3, "fxDuration": 0.7},
    ], children=[
        obj("Visuals", id="ball_v", components=[mesh("sphere", [size] * 3, colour)]),
        obj("Trail", id="ball_trail", components=[
            {"type": "ParticleSystem", "playOnAwake": False, "emissionRate": 40, "startLifetime": [0.25, 0.4],
             "startSpeed": [0, 0.3], "startSize": [size * 0.5, size * 0.8], "startColor": trail_colour,
             "endColor": [1, 1, 1, 0], "shape": "Sphere", "shapeRadius": size * 0.3, "endSizeMultiplier": 0.3}]),
        obj("Impact", id="ball_hit", components=[
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.5, "emissionRate": 0,
             "bursts": [{"time": 0, "count": 24}], "startLifetime": [0.3, 0.6], "startSpeed": [2, 4.5],
             "startSize": [0.1, 0.22], "startColor": hit_colour, "endColor": [1, 1, 1, 0], "shape": "Sphere",
             "shapeRadius": 0.1, "gravityModifier": 0.8}]),
    ])


def skeleton_animations():
    def track(path, prop, keys):
        return {"path": path, "property": prop, "mode": "Smooth", "keys": keys}
    swing = 28
    write("data/anim/skeleton_walk.json", {"type": "AnimationClip", "length": 0.9, "loop": True, "tracks": [
        track("Leg L", "rotation.x", [[0, swing], [0.45, -swing], [0.9, swing]]),
        track("Leg R", "rotation.x", [[0, -swing], [0.45, swing], [0.9, -swing]]),
        track("Arm L", "rotation.x", [[0, -swing], [0.45, swing], [0.9, -swing]]),
        track("Arm R", "rotation.x", [[0, swing], [0.45, -swing], [0.9, swing]]),
        track("Skull", "rotation.z", [[0, -6], [0.45, 6], [0.9, -6]]),
    ]})
    write("data/anim/skeleton_down.json", {"type": "AnimationClip", "length": 0.4, "loop": False, "tracks": [
        track("", "rotation.x", [[0, 0], [0.4, -85]])]})
    write("data/anim/skeleton_up.json", {"type": "AnimationClip", "length": 0.3, "loop": False, "tracks": [
        track("", "rotation.x", [[0, -85], [0.3, 0]])]})
    write("data/anim/skeleton.json", {
        "type": "AnimatorController",
        "parameters": [{"name": "Walk", "type": "Trigger"}, {"name": "Die", "type": "Trigger"},
                       {"name": "Move Blend", "type": "Float"}],
        "states": [{"name": "Walk", "clip": "@data/anim/skeleton_walk.json"},
                   {"name": "Down", "clip": "@data/anim/skeleton_down.json"},
                   {"name": "Up", "clip": "@data/anim/skeleton_up.json"}],
        "transitions": [
            {"from": "Any", "to": "Down", "conditions": [{"parameter": "Die", "mode": "Trigger"}]},
            {"from": "Any", "to": "Up", "conditions": [{"parameter": "Walk", "mode": "Trigger"}]},
            {"from": "Up", "to": "Walk", "exitTime": 1.0}],
        "defaultState": "Walk"})


def write_templates():
    write("templates/CannonBall.json", {"objects": [
        ball("CannonBall", "#34363d", 0.36, "#c9b48a", "#d8d8d8", "@data/sfx/ball_thud.json")]})
    write("templates/SnowBall.json", {"objects": [
        ball("SnowBall", "#ffffff", 0.32, "#ffffff", "#eaf4ff", "@data/sfx/snow_puff.json")]})
    skeleton_animations()


# ---------------------------------------------------------------------------------------------
# Screen pieces: the cannon's own panels and the round's score, in one canvas per cannon.

def panel(id_, children, **r):
    pop = {"fade": True, "scale": True, "duration": 0.2, "hiddenScale": [0.7, 0.7]}
    return obj(id_.split("_")[-1].capitalize(), id=id_, active=False, components=[
        rect(**r), {"type": "UIElement", "showAnimation": pop, "hideAnimation": dict(pop, duration=0.15)}],
        children=children)


def label(name, text, size, colour=WHITE, **r):
    return obj(name, components=[rect(**r), {"type": "UIText", "text": text, "fontSize": size,
                                             "alignment": "MiddleCenter", "color": colour}])


def hud(p, shots=0, leave=False, goal_text="", timer=True):
    """The countdown, the charge bar with its shots, the aiming hint and the round's score (with
    its seconds left unless the round is endless)."""
    centre = dict(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5])
    bottom = dict(anchorMin=[0.5, 0], anchorMax=[0.5, 0])
    top = dict(anchorMin=[0.5, 1], anchorMax=[0.5, 1])
    split = 0.6 if timer else 1
    children = [
        panel(p + "_countdown", [
            obj("Disc", components=[rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                                    {"type": "UIImage", "sprite": "sprites/circle.png", "color": "#1b2a22b0",
                                     "raycastTarget": False}]),
            obj("Digit", id=p + "_digit", components=[
                rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], anchoredPosition=[0, 6]),
                {"type": "UIText", "text": "3", "fontSize": 170, "alignment": "MiddleCenter", "color": GOLD}]),
        ], anchoredPosition=[0, 60], sizeDelta=[260, 260], **centre),
        panel(p + "_score", [
            obj("Back", components=[rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                                    {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#1b2a22c8",
                                     "raycastTarget": False}]),
            obj("Hits", id=p + "_hits", components=[
                rect(anchorMin=[0, 0.3], anchorMax=[split, 1], sizeDelta=[0, 0]),
                {"type": "UIText", "text": "0/0", "fontSize": 66, "alignment": "MiddleCenter", "color": GOLD}]),
            label("Hits Caption", goal_text, 28, "#cfe8d4", anchorMin=[0, 0], anchorMax=[split, 0.34], sizeDelta=[0, 0]),
        ] + ([
            obj("Time", id=p + "_time", components=[
                rect(anchorMin=[0.6, 0.3], anchorMax=[1, 1], sizeDelta=[0, 0]),
                {"type": "UIText", "text": "30", "fontSize": 56, "alignment": "MiddleCenter", "color": WHITE}]),
            label("Time Caption", "seconds", 28, "#cfe8d4", anchorMin=[0.6, 0], anchorMax=[1, 0.34], sizeDelta=[0, 0]),
        ] if timer else []), anchoredPosition=[0, -34], pivot=[0.5, 1], sizeDelta=[440 if timer else 280, 150], **top),
        panel(p + "_charge", [
            obj("Bar Back", components=[rect(anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0], sizeDelta=[0, 44]),
                                        {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#1b2a22d0",
                                         "raycastTarget": False}], children=[
                obj("Fill", id=p + "_fill", components=[
                    rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-12, -12]),
                    {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#ff8a3dff", "imageType": "Filled",
                     "fillMethod": "Horizontal", "fillAmount": 0, "raycastTarget": False}])]),
            label("Caption", "charging", 28, "#ffe7c9", anchorMin=[0, 0], anchorMax=[1, 0], pivot=[0.5, 0],
                  anchoredPosition=[0, 50], sizeDelta=[0, 36]),
        ], anchoredPosition=[0, 60], pivot=[0.5, 0], sizeDelta=[520, 90], **bottom),
        panel(p + "_hint", [
            obj("Back", components=[rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                                    {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#1b2a22c8",
                                     "raycastTarget": False}]),
            label("Text", "<b>Drag to aim</b> at a board", 42, WHITE, anchorMin=[0, 0.45], anchorMax=[1, 1], sizeDelta=[0, 0]),
            label("Keys", "or turn it with the arrow keys", 28, "#cfe8d4", anchorMin=[0, 0], anchorMax=[1, 0.45],
                  sizeDelta=[0, 0]),
        ], anchoredPosition=[0, 235], pivot=[0.5, 0], sizeDelta=[620, 130], **bottom),
    ]
    if shots:
        # Shown while the player sits at the cannon (its OnControlStart and OnControlEnd).
        children.append(panel(p + "_shots", [obj("Shot %d" % i, id="%s_shot%d" % (p, i), components=[
            rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[22 + 44 * i, 0], sizeDelta=[34, 34]),
            {"type": "UIImage", "sprite": "sprites/circle.png", "color": "#34363dff", "raycastTarget": False}])
            for i in range(shots)], anchoredPosition=[0, 160], pivot=[0.5, 0], sizeDelta=[44 * shots, 40], **bottom))
    if leave:
        children.append(obj("Leave Button", id=p + "_leave", active=False, components=[
            rect(anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], anchoredPosition=[-40, 40], sizeDelta=[230, 100]),
            {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#e0483cff"},
            {"type": "UIButton", "OnClick": [call("#%s:SnowCannonController" % p, "LeaveCannon")]},
            {"type": "UIElement"}],
            children=[label("Label", "<b>Leave</b>", 44, WHITE, anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])]))
    return obj("Cannon HUD", components=[
        rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 20}],
        children=children)


# ---------------------------------------------------------------------------------------------
# A cannon on its carriage, with the seat beside it and the view behind its barrel.

def cannon(p, pos, yaw, kind, fields, seat_calls, body="#6d5438", barrel="#3d4047", hud_obj=None):
    """`p` prefixes every id; the barrel pivot (`p`_pivot) turns, the muzzle (`p`_muzzle) fires."""
    comp = dict({"type": kind, "vCam": "#%s_cam:VirtualCamera" % p, "cannonTransform": "#%s_pivot" % p,
                 "aimVFX": "#%s_aim:ParticleSystem" % p, "shootMuzzle": "#%s_muzzle" % p,
                 "shootVFX": "#%s_flash:ParticleSystem" % p, "shootSFX": "@data/sfx/cannon_boom.json"}, **fields)
    children = [
        obj("Carriage", layer="Props", position=[0, 0.35, 0], components=[
            mesh("box", [1.1, 0.5, 1.5], body), {"type": "BoxCollider", "size": [1.1, 0.7, 1.5]}]),
        obj("Wheel L", position=[-0.62, 0.38, 0.1], rotation=[0, 0, 90], components=[mesh("cylinder", [0.76, 0.14, 0.76], "#4a3524")]),
        obj("Wheel R", position=[0.62, 0.38, 0.1], rotation=[0, 0, 90], components=[mesh("cylinder", [0.76, 0.14, 0.76], "#4a3524")]),
        obj("Barrel Pivot", id=p + "_pivot", position=[0, 0.95, 0], children=[
            obj("Barrel", position=[0, 0, 0.45], rotation=[90, 0, 0], components=[mesh("cylinder", [0.46, 1.5, 0.46], barrel)]),
            obj("Breech", position=[0, 0, -0.3], components=[mesh("sphere", [0.56, 0.56, 0.56], barrel)]),
            obj("Rim", position=[0, 0, 1.18], rotation=[90, 0, 0], components=[mesh("cylinder", [0.58, 0.12, 0.58], GOLD)]),
            obj("Muzzle", id=p + "_muzzle", position=[0, 0, 1.3], children=[
                obj("Flash", id=p + "_flash", components=[
                    {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.3, "emissionRate": 0,
                     "bursts": [{"time": 0, "count": 18}], "startLifetime": [0.2, 0.4], "startSpeed": [1.5, 3],
                     "startSize": [0.2, 0.35], "startColor": "#ffe29a", "endColor": [0.5, 0.5, 0.5, 0],
                     "coneAngle": 25, "additive": True}])]),
            obj("Aim Point", id=p + "_lookAt", position=[0, 0, 14]),
            obj("Aim Glow", id=p + "_aim", position=[0, 0.3, 0.4], components=[
                {"type": "ParticleSystem", "playOnAwake": False, "emissionRate": 8, "startLifetime": [0.5, 0.8],
                 "startSpeed": [0.2, 0.5], "startSize": [0.06, 0.12], "startColor": GOLD, "endColor": [1, 1, 1, 0],
                 "shape": "Sphere", "shapeRadius": 0.3, "additive": True}]),
        ]),
        # Behind and beside the cannon, out of its view at every turn of the barrel, so the seated
        # player never stands in front of the camera.
        obj("Seat", id=p + "_seat", layer="Triggers", position=[-3.0, 0, -4.0], components=[
            mesh("cylinder", [1.3, 0.06, 1.3], "#f2a33a"),
            {"type": "BoxCollider", "isTrigger": True, "size": [1.3, 2.0, 1.3], "center": [0, 1.0, 0]},
            {"type": "CustomTrigger", "layers": ["Player"], "OnEnter": seat_calls}], children=[
            obj("Arrow", position=[0, 0.05, 0.45], rotation=[90, 0, 0], components=[mesh("cone", [0.35, 0.35, 0.08], WHITE)])]),
        obj("Cannon Camera", id=p + "_cam", components=[
            {"type": "VirtualCamera", "priority": 0, "follow": "#%s_pivot" % p, "lookAt": "#%s_lookAt" % p,
             "body": "Follow", "followBody": {"offset": [0.7, 2.1, -4.6], "space": "TargetLocal", "damping": [0.15, 0.15, 0.15]},
             "aim": "LookAt", "aimSettings": {"damping": 0.1}, "lens": {"fieldOfView": 55}}]),
    ]
    if hud_obj:
        children.append(hud_obj)
    return obj("Cannon", id=p, position=pos, rotation=[0, yaw, 0], components=[comp], children=children)


def charged_fields(p, shots, rate=1.0, delay=0.6, force=26):
    return {"shotsCount": shots, "autoShoot": True, "beforeChargeDelay": delay, "shootingFireRate": rate,
            "shootingLayers": [TARGETS], "shotForce": force, "bulletsPool": {"pooledObject": "CannonBall"},
            "shootingProgressImg": "#%s_fill:UIImage" % p, "shootingUIE": "#%s_charge:UIElement" % p,
            "inputTutorialUIE": "#%s_hint:UIElement" % p,
            "shotsImgs": ["#%s_shot%d" % (p, i) for i in range(shots)],
            "roundStartCountDownText": "#%s_digit:UIText" % p, "roundStartCountDownUIE": "#%s_countdown:UIElement" % p}


def round_manager(p, name, targets, goal, duration, on_win, extra=None):
    m = {"type": "CannonTargetsManager", "targets": targets, "targetScore": goal, "roundDuration": duration,
         "curScoreText": "#%s_hits:UIText" % p, "timerText": "#%s_time:UIText" % p,
         "roundStartCountDownText": "#%s_digit:UIText" % p, "textUIE": "#%s_score:UIElement" % p,
         "roundStartCountDownUIE": "#%s_countdown:UIElement" % p, "autoShowNextTarget": True,
         "maxVisibleTargetsCount": 2, "perShowMaxTargetsCount": 2, "showingTargetChance": 0.85,
         "delayBeforeTryingToShowNewTarget": 0.6, "targetVisibleDuration": [3.5, 5.5],
         "durationBeforeHidingScore": 2.5, "winSFX": "@data/sfx/win_jingle.json",
         "loseSFX": "@data/sfx/round_lost.json", "winVFX": "#%s_confetti:ParticleSystem" % p,
         "onRoundWon": on_win}
    if extra:
        m.update(extra)
    if m.get("infiniteRound"):
        del m["timerText"]  # an endless round has no seconds to count
    return obj(name, id=p + "_round", components=[m])


def confetti(p, pos):
    return obj("Confetti", id=p + "_confetti", position=pos, rotation=[-90, 0, 0], components=[
        {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.6, "emissionRate": 0,
         "bursts": [{"time": 0, "count": 90}, {"time": 0.25, "count": 60}], "startLifetime": [1.2, 2.0],
         "startSpeed": [5, 9], "startSize": [0.12, 0.24], "startColor": GOLD, "endColor": [1, 0.4, 0.5, 0],
         "coneAngle": 40, "gravityModifier": 0.6}])


def sign(name, pos, yaw, lines, width=4.2):
    """A board on two legs with a few lines of text on a world canvas."""
    return obj(name, position=pos, rotation=[0, yaw, 0], children=[
        obj("Leg L", layer="Props", position=[-width / 2 + 0.2, 0.7, 0], components=[
            mesh("box", [0.14, 1.4, 0.14], "#7a5230"), {"type": "BoxCollider", "size": [0.14, 1.4, 0.14]}]),
        obj("Leg R", layer="Props", position=[width / 2 - 0.2, 0.7, 0], components=[
            mesh("box", [0.14, 1.4, 0.14], "#7a5230"), {"type": "BoxCollider", "size": [0.14, 1.4, 0.14]}]),
        obj("Board", position=[0, 1.75, 0], components=[mesh("box", [width, 1.1, 0.1], "#a8743f")]),
        obj("Sign Canvas", position=[0, 1.75, -0.06], rotation=[0, 180, 0], components=[
            rect(sizeDelta=[width, 1.1]), {"type": "Canvas", "renderMode": "WorldSpace"}], children=[
            obj("Content", scale=[0.01, 0.01, 1], components=[rect(sizeDelta=[width * 100, 110])], children=[
                label("Text", lines, 34, WHITE, anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-20, -10])])]),
    ])


def ground_slab(name, x0, z0, x1, z1, top, side):
    cx, cz, sx, sz = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    return [
        obj(name, layer="Ground", position=[cx, -0.25, cz], components=[
            mesh("box", [sx, 0.5, sz], top), {"type": "BoxCollider", "size": [sx, 0.5, sz]}]),
        obj(name + " Cliff", position=[cx, -1.5, cz], components=[mesh("box", [sx - 0.2, 2.0, sz - 0.2], side)]),
    ]


# ---------------------------------------------------------------------------------------------
# Bullseye boards


def bullseye(p, i, pos, yaw, height=1.1, kind="Rotation", colours=("#e0483c", WHITE, GOLD)):
    t = "%s_t%d" % (p, i)
    red, white, gold = colours
    board = [
        obj("Board", position=[0, 0.75, 0], rotation=[90, 0, 0], components=[mesh("cylinder", [1.4, 0.08, 1.4], red)]),
        obj("Ring", position=[0, 0.75, 0.045], rotation=[90, 0, 0], components=[mesh("cylinder", [0.98, 0.02, 0.98], white)]),
        obj("Inner", position=[0, 0.75, 0.06], rotation=[90, 0, 0], components=[mesh("cylinder", [0.6, 0.02, 0.6], red)]),
        obj("Bull", position=[0, 0.75, 0.075], rotation=[90, 0, 0], components=[mesh("cylinder", [0.26, 0.02, 0.26], gold)]),
        obj("Hit Zone", id=t + "_zone", layer=TARGETS, position=[0, 0.75, 0], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 1.4, 0.12]},
            {"type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"]}]),
    ]
    board = [dict(o, position=[o["position"][0], o["position"][1] + height, o["position"][2]]) for o in board]
    return obj("Target %d" % i, id=t, position=pos, rotation=[0, yaw, 0], components=[
        {"type": "BullseyeTarget", "trigger": "#%s_zone:CustomObjectTypeTrigger" % t, "uiPosition": "#%s_pop" % t,
         "score": 1, "scoreTextColor": GOLD, "showAnimationDuration": 0.4, "hideAnimationDuration": 0.35,
         "showSFX": "@data/sfx/board_knock.json", "hideSFX": "@data/sfx/board_knock.json", "hitSFX": "@data/sfx/coin.json",
         "targetPivotTransform": "#%s_pivot" % t, "animationType": kind, "targetHitRotation": [-90, 0, 0],
         "showMotionType": "EaseOutBounce"}],
        children=[
            # The whole target, post and board, falls flat on its back when down.
            obj("Pivot", id=t + "_pivot", children=[
                obj("Post", layer="Props", position=[0, height / 2, -0.05], components=[
                    mesh("cylinder", [0.14, height, 0.14], "#7a5230"), {"type": "BoxCollider", "size": [0.14, height, 0.14]}]),
            ] + board),
            obj("Base", position=[0, 0.04, 0], components=[mesh("cylinder", [0.5, 0.08, 0.5], "#5a3f28")]),
            obj("Score Point", id=t + "_pop", position=[0, height + 1.8, 0]),
        ])


# ---------------------------------------------------------------------------------------------
# The grass level's range: x 16 by z 15.5 from its origin, joined to the meadow on its west side.


def grass_range(origin, on_win):
    ox, _, oz = origin
    p = "rg"
    at = lambda x, z, y=0: [round(ox + x, 3), y, round(oz + z, 3)]
    shots = 14
    boards = [bullseye(p, i, at(x, z), -90, h) for i, (x, z, h) in enumerate(
        [(11.0, 3.0, 1.0), (12.5, 6.0, 1.6), (11.5, 9.5, 0.8), (13.5, 12.5, 1.3), (10.0, 13.5, 1.0), (14.0, 1.5, 1.8)])]
    goal = 5
    objects = ground_slab("Cannon Range", ox, oz, ox + 16, oz + 15.5, "#86cf72", "#8a6a45")
    objects += [
        cannon(p, at(2.6, 7.75), 90, "CannonController",
               dict(charged_fields(p, shots), minRot=[-22, 45, 0], maxRot=[14, 135, 0], rotSpeed=110,
                    OnControlStart=[call("#%s_round:CannonTargetsManager" % p, "StartRound"),
                                    call("#%s_shots:UIElement" % p, "Show")],
                    OnControlEnd=[call("#%s_shots:UIElement" % p, "Hide")]),
               [call("#%s:CannonController" % p, "RechargeCannon"), call("#%s:CannonController" % p, "ControlCannon")],
               hud_obj=hud(p, shots, goal_text="boards hit")),
        # The round's end, won or lost, gives the player back at once.
        round_manager(p, "Range Round", ["#%s_t%d:BullseyeTarget" % (p, i) for i in range(len(boards))], goal, 30,
                      on_win + [call("#%s:CannonController" % p, "LeaveCannon")],
                      extra={"onRoundLost": [call("#%s:CannonController" % p, "LeaveCannon")]}),
        confetti(p, at(12, 7.75, 0.5)),
        sign("Range Sign", at(0.9, 12.2), 70, "<b>Cannon Range</b>\nHit %d boards in 30 s\nto open the orchard" % goal),
        # A low fence along the far side keeps the balls' landing out of the valley's view.
        obj("Backstop", layer="Props", position=at(15.6, 7.75, 0.6), components=[
            mesh("box", [0.3, 1.2, 15.0], "#7a5230"), {"type": "BoxCollider", "size": [0.3, 1.2, 15.0]}]),
    ] + boards
    return objects


# ---------------------------------------------------------------------------------------------
# The snow level's gallery: the snow cannon fires on its own while seated; snowmen pop up.


def snowman(p, i, pos, on_hit):
    t = "%s_t%d" % (p, i)
    return obj("Snowman %d" % i, id=t, position=pos, rotation=[0, 90, 0], components=[
        {"type": "BullseyeTarget", "trigger": "#%s_zone:CustomObjectTypeTrigger" % t, "uiPosition": "#%s_pop" % t,
         "score": 1, "scoreTextColor": "#5fb6e8", "hitSFX": "@data/sfx/coin.json", "showSFX": "@data/sfx/ui_click.json",
         "targetPivotTransform": "#%s_body" % t, "animationType": "EnableDisable", "OnHit": on_hit}],
        children=[
            obj("Body", id=t + "_body", children=[
                obj("Base", position=[0, 0.45, 0], components=[mesh("sphere", [0.9, 0.9, 0.9], WHITE)]),
                obj("Middle", position=[0, 1.15, 0], components=[mesh("sphere", [0.65, 0.65, 0.65], WHITE)]),
                obj("Head", position=[0, 1.68, 0], components=[mesh("sphere", [0.45, 0.45, 0.45], WHITE)]),
                obj("Nose", position=[0, 1.68, 0.26], rotation=[90, 0, 0], components=[mesh("cone", [0.09, 0.24, 0.09], "#ff8a3d")]),
                obj("Hat", position=[0, 1.98, 0], components=[mesh("cylinder", [0.36, 0.3, 0.36], "#2b2b2b")]),
                obj("Hit Zone", id=t + "_zone", layer=TARGETS, position=[0, 1.0, 0], components=[
                    {"type": "BoxCollider", "isTrigger": True, "size": [0.9, 2.0, 0.9]},
                    {"type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"]}]),
            ]),
            obj("Score Point", id=t + "_pop", position=[0, 2.6, 0]),
        ])


def tickets_board(p, pos, yaw, required):
    """The gallery's tickets counter on a board the cannon's view takes in: its panel hides once
    the tickets are collected."""
    width = 3.0
    return obj("Tickets Board", position=pos, rotation=[0, yaw, 0], children=[
        obj("Leg L", layer="Props", position=[-width / 2 + 0.2, 1.0, 0], components=[
            mesh("box", [0.14, 2.0, 0.14], "#7a5230"), {"type": "BoxCollider", "size": [0.14, 2.0, 0.14]}]),
        obj("Leg R", layer="Props", position=[width / 2 - 0.2, 1.0, 0], components=[
            mesh("box", [0.14, 2.0, 0.14], "#7a5230"), {"type": "BoxCollider", "size": [0.14, 2.0, 0.14]}]),
        obj("Board", position=[0, 2.4, 0], components=[mesh("box", [width, 1.3, 0.1], "#a8743f")]),
        obj("Tickets Canvas", position=[0, 2.4, -0.06], rotation=[0, 180, 0], components=[
            rect(sizeDelta=[width, 1.3]), {"type": "Canvas", "renderMode": "WorldSpace"}], children=[
            obj("Content", scale=[0.01, 0.01, 1], components=[rect(sizeDelta=[width * 100, 130])], children=[
                label("Caption", "<b>Tickets</b>", 34, "#ffe7c9", anchorMin=[0, 0.6], anchorMax=[1, 1], sizeDelta=[0, 0]),
                panel(p + "_tickets", [
                    obj("Count", id=p + "_ticketsText", components=[
                        rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0]),
                        {"type": "UIText", "text": "0/%d" % required, "fontSize": 64, "alignment": "MiddleCenter",
                         "color": GOLD}])], anchorMin=[0, 0], anchorMax=[1, 0.62], sizeDelta=[0, 0])])]),
    ])


def ice_igloo(p, pos):
    """A hut of ice with its door walled up: the gate is a wall of one area, blasted open when
    the gallery's tickets are collected. Returns its objects and the wall's id."""
    w = p + "_gate"
    ice, dark = "#cfe8f6", "#a9d2ea"
    chunks, objects = [], []
    for r in range(2):
        for c in range(3):
            cid = "%s_%d" % (w, r * 3 + c)
            objects.append(obj("Ice Block %d" % (r * 3 + c), id=cid, layer="Props",
                               position=[pos[0] + (c - 1) * 0.7, 0.4 + r * 0.8, pos[2] - 1.6],
                               components=[mesh("box", [0.68, 0.78, 0.45], [ice, dark][(r + c) % 2]),
                                           {"type": "BoxCollider", "size": [0.68, 0.78, 0.45]},
                                           {"type": "RigidBody", "mass": 1.5, "isKinematic": True}]))
            chunks.append("#%s:RigidBody" % cid)
    objects.append(obj("Ice Gate", id=w, position=[pos[0], 0, pos[2] - 1.6], components=[
        {"type": "DestructableWall", "wallAreas": [{"wallChunks": chunks}], "bomb": "#%s_bomb:Bomb" % w}], children=[
        obj("Bomb", id=w + "_bomb", position=[0, 0.8, 0.6], components=[
            {"type": "Bomb", "bombTransform": "#%s_bomb" % w, "explosionDelay": 0.1, "explosionForce": 7, "radius": 2.2,
             "hideAfter": 1.4, "hidingDuration": 0.8, "explosionSFX": "@data/sfx/snow_puff.json",
             "explosionVFX": "#%s_burst:ParticleSystem" % w}], children=[
            obj("Burst", id=w + "_burst", components=[
                {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.5, "emissionRate": 0,
                 "bursts": [{"time": 0, "count": 70}], "startLifetime": [0.5, 1.0], "startSpeed": [2, 5],
                 "startSize": [0.2, 0.45], "startColor": "#ffffff", "endColor": [0.8, 0.9, 1, 0], "shape": "Sphere",
                 "shapeRadius": 0.4}])])]))
    objects.append(obj("Ice Igloo", position=pos, children=[
        obj("Back", layer="Props", position=[0, 0.9, 1.6], components=[
            mesh("box", [3.4, 1.8, 0.4], ice), {"type": "BoxCollider", "size": [3.4, 1.8, 0.4]}]),
        obj("Side L", layer="Props", position=[-1.5, 0.9, 0], components=[
            mesh("box", [0.4, 1.8, 3.6], dark), {"type": "BoxCollider", "size": [0.4, 1.8, 3.6]}]),
        obj("Side R", layer="Props", position=[1.5, 0.9, 0], components=[
            mesh("box", [0.4, 1.8, 3.6], dark), {"type": "BoxCollider", "size": [0.4, 1.8, 3.6]}]),
        obj("Dome", position=[0, 1.8, 0], components=[mesh("sphere", [3.4, 1.6, 3.6], ice)]),
    ]))
    return objects, w


def snow_gallery(origin, tickets=6):
    """x 18 by z 34 from its origin; the strip's west edge is its east side. Every snowman knocked
    over wins a ticket; `tickets` of them blast the igloo's ice gate open to a gift."""
    ox, _, oz = origin
    p = "sn"
    at = lambda x, z, y=0: [round(ox + x, 3), y, round(oz + z, 3)]
    goal = 8
    ticket = [call("#%s_quest:SnowShootingQuest" % p, "IncreaseTicketsCount")]
    men = [snowman(p, i, at(x, z), ticket) for i, (x, z) in enumerate(
        [(4.0, 22.0), (7.0, 25.0), (10.5, 23.5), (13.5, 26.5), (3.0, 27.5), (9.0, 29.5)])]
    cannon_obj = cannon(p, at(9.0, 10.0), 0, "SnowCannonController",
                        {"autoShoot": True, "shootingFireRate": 0.45, "shotForce": 18, "rotSpeed": 120,
                         "shootSFX": "@data/sfx/snow_puff.json",
                         "minRot": [-25, -55, 0], "maxRot": [12, 55, 0], "bulletsPool": {"pooledObject": "SnowBall"},
                         "OnControlStart": [call("#%s_round:CannonTargetsManager" % p, "StartRound"),
                                            call("#%s_leave:UIElement" % p, "Show")],
                         "OnControlEnd": [call("#%s_leave:UIElement" % p, "Hide")]},
                        [call("#%s:SnowCannonController" % p, "GetIntoCannonView"),
                         call("#%s:SnowCannonController" % p, "BeginShooting")],
                        body="#8fb3c9", barrel="#dfe9f0", hud_obj=hud(p, leave=True, goal_text="snowmen hit", timer=False))
    igloo, gate = ice_igloo(p, at(3.5, 15.0))
    objects = ground_slab("Snow Gallery", ox, oz, ox + 18, oz + 34, "#f4f8fb", "#d5e3ec")
    objects += [
        cannon_obj,
        round_manager(p, "Gallery Round", ["#%s_t%d:BullseyeTarget" % (p, i) for i in range(len(men))], goal, 60,
                      [call("#%s:SnowCannonController" % p, "LeaveCannon")],
                      extra={"infiniteRound": True, "maxVisibleTargetsCount": 3, "targetVisibleDuration": [2.5, 4]}),
        confetti(p, at(9, 25, 0.5)),
        obj("Gallery Tickets", id=p + "_quest", components=[
            {"type": "SnowShootingQuest", "requirementsUIE": "#%s_tickets:UIElement" % p,
             "ticketsText": "#%s_ticketsText:UIText" % p, "requiredTickets": tickets, "delayBeforeIncreasingText": 0.5,
             "OnTicketsCollected": [call("#%s:DestructableWall" % gate, "DestroyCurrentArea"),
                                    call("#%s_gift:ResourceSpawner" % p, "SpawnResource")]}]),
        tickets_board(p, at(14.5, 17.5), 36, tickets),
        # The igloo's gift drops inside once its gate is blasted open.
        obj("Igloo Gift", id=p + "_gift", position=at(3.5, 15.2), components=[
            {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/coin.json", "resourceToSpawn": "@data/spawnables/stone_pile.json",
             "spawnPosition": "#%s_gift" % p}]),
        sign("Gallery Sign", at(16.0, 7.0), 150,
             "<b>Snowball Gallery</b>\nEach snowman knocked over: a ticket\n%d tickets open the igloo" % tickets),
    ] + men + igloo
    return objects


# ---------------------------------------------------------------------------------------------
# The cemetery's yard: skeletons walk between the graves in a round, and a crumbling wall
# closes a crypt until its marked stones are shot away.


def bone(p, s, name, pos, size, shape="box"):
    collider = {"type": "BoxCollider", "size": size} if shape == "box" else {"type": "SphereCollider", "radius": size[0] / 2}
    return obj(name + " Bone", id="%s_%s_%s" % (p, s, name.lower().replace(" ", "")), layer="Chunks", active=False,
               position=pos, components=[mesh("sphere" if shape == "sphere" else "box", size, "#f1ead8"), collider,
                                         {"type": "RigidBody", "mass": 0.2, "isKinematic": True}])


BONES = [("Skull", [0, 1.55, 0], [0.34, 0.34, 0.34], "sphere"), ("Ribs", [0, 1.15, 0], [0.42, 0.5, 0.24], "box"),
         ("Pelvis", [0, 0.82, 0], [0.34, 0.14, 0.2], "box"), ("Arm L", [-0.3, 1.1, 0], [0.08, 0.5, 0.08], "box"),
         ("Arm R", [0.3, 1.1, 0], [0.08, 0.5, 0.08], "box"), ("Leg L", [-0.1, 0.4, 0], [0.09, 0.7, 0.09], "box"),
         ("Leg R", [0.1, 0.4, 0], [0.09, 0.7, 0.09], "box")]


def skeleton(p, i, pos, tour, loose, walking=False):
    s = "%s_k%d" % (p, i)
    limbs = {"Arm L": ([-0.3, 1.35, 0], 0.5), "Arm R": ([0.3, 1.35, 0], 0.5), "Leg L": ([-0.1, 0.75, 0], 0.7),
             "Leg R": ([0.1, 0.75, 0], 0.7)}
    parts = []
    renderers = []
    for name, at, size, shape in BONES:
        pid = "%s_%s" % (s, name.lower().replace(" ", ""))
        if name in limbs:
            joint, length = limbs[name]
            parts.append(obj(name, id=pid + "_j", position=joint, children=[
                obj(name + " Mesh", id=pid + "_m", position=[0, -length / 2, 0], components=[mesh("box", size, "#f1ead8")])]))
            renderers.append("#%s_m:MeshRenderer" % pid)
        else:
            parts.append(obj(name, id=pid + "_m", position=at, components=[mesh(shape, size, "#f1ead8")]))
            renderers.append("#%s_m:MeshRenderer" % pid)
    parts.append(obj("Eyes", id=s + "_eyes", position=[0, 1.58, 0.15], components=[mesh("box", [0.2, 0.06, 0.04], "#1b1b1b")]))
    renderers.append("#%s_eyes:MeshRenderer" % s)
    bones = [bone(p, "k%d" % i, name, at, size, shape) for name, at, size, shape in BONES]
    return obj("Skeleton %d" % i, id=s, layer="Creatures", position=pos, components=[
        {"type": "NavMeshAgent", "radius": 0.35, "height": 1.7, "speed": 0.9, "acceleration": 8, "angularSpeed": 240,
         "stoppingDistance": 0.15},
        # Kinematic, so the open grave's volume meets the skeleton's own.
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "AI_Navigation", "idleMovement": "FixedPatrol", "alertMovement": "None",
         "fixedPatrol": {"patrolZone": tour, "movementSpeed": 0.9, "turnSpeed": 200, "movementBlend": 0.5,
                         "patrolWaitTime": 0.8}},
        {"type": "AI_Controller", "animator": "#%s_model:Animator" % s, "proximitySensor": "#%s_sensor:ProximitySensor" % s,
         "states": {"returnToIdleTime": 1}, "movementBlendTime": 0.3},
        {"type": "SkeletonTarget", "trigger": "#%s_zone:CustomObjectTypeTrigger" % s, "uiPosition": "#%s_pop" % s,
         "score": 1, "scoreTextColor": "#b8f0a0", "showAnimationDuration": 0.4, "hideAnimationDuration": 0.5,
         "hitSFX": "@data/sfx/bones_rattle.json", "showSFX": "@data/sfx/board_knock.json",
         "animator": "#%s_model:Animator" % s, "aiCtrl": "#%s:AI_Controller" % s, "walkingParamName": "Walk",
         "deathParamName": "Die", "visibleAtStart": walking, "bones": ["#%s:RigidBody" % b["id"] for b in bones], "renderers": renderers,
         "resettingBonesVFX": "#%s_puff:ParticleSystem" % s, "explosionPoint": "#%s_burst" % s,
         "bonesTempParent": loose, "explosionForce": 1.6, "explosionTorque": 0.02}],
        children=[
            obj("Model", id=s + "_model", components=[{"type": "Animator", "controller": "@data/anim/skeleton.json"}],
                children=parts),
            obj("Bones", children=bones),
            obj("Hit Zone", id=s + "_zone", layer=TARGETS, position=[0, 0.9, 0], components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [0.8, 1.8, 0.6]},
                {"type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"]}]),
            # A skeleton pays the player no heed, but a creature's brain wants a sensor.
            obj("Sensor", id=s + "_sensor", layer="Sensors", components=[
                {"type": "SphereCollider", "isTrigger": True, "radius": 0.3, "center": [0, 0.4, 0]},
                {"type": "ProximitySensor", "layers": ["Player"], "alertSensorRadius": 0.6}]),
            # Always on, unlike the hit zone: what the open grave's volume notices.
            obj("Body Zone", layer="Creatures", position=[0, 0.9, 0], components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [0.5, 1.6, 0.4]}]),
            obj("Burst Point", id=s + "_burst", position=[0, 1.0, 0.25]),
            obj("Reassemble Puff", id=s + "_puff", position=[0, 0.9, 0], components=[
                {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.4, "emissionRate": 0,
                 "bursts": [{"time": 0, "count": 30}], "startLifetime": [0.4, 0.8], "startSpeed": [0.5, 1.5],
                 "startSize": [0.2, 0.4], "startColor": "#b8f0a0", "endColor": [1, 1, 1, 0], "shape": "Sphere",
                 "shapeRadius": 0.5, "additive": True}]),
            obj("Score Point", id=s + "_pop", position=[0, 2.4, 0]),
        ])


def grave(name, pos, yaw):
    return obj(name, position=pos, rotation=[0, yaw, 0], children=[
        obj("Stone", layer="Props", position=[0, 0.5, 0], components=[
            mesh("box", [0.7, 1.0, 0.18], "#8f9296"), {"type": "BoxCollider", "size": [0.7, 1.0, 0.18]}]),
        obj("Top", position=[0, 1.0, 0], rotation=[90, 0, 0], components=[mesh("cylinder", [0.7, 0.18, 0.7], "#8f9296")]),
        obj("Mound", position=[0, 0.06, 0.7], components=[mesh("box", [0.8, 0.12, 1.3], "#5a4a3a")]),
    ])


def wall(p, pos):
    """Three areas of four stones each, blown away left, middle, right; the bomb is moved to each
    area's marker. Returns the wall's objects and its id."""
    w = p + "_wall"
    areas, objects = [], []
    for a in range(3):
        chunks = []
        for r in range(2):
            for c in range(2):
                cid = "%s_a%d_%d" % (w, a, r * 2 + c)
                objects.append(obj("Stone %d.%d" % (a, r * 2 + c), id=cid, layer="Props",
                                   position=[pos[0] + (a - 1) * 1.5 + (c - 0.5) * 0.75, 0.42 + r * 0.82, pos[2]],
                                   components=[mesh("box", [0.73, 0.8, 0.5], ["#7d7f86", "#8a8c92"][(r + c) % 2]),
                                               {"type": "BoxCollider", "size": [0.73, 0.8, 0.5]},
                                               {"type": "RigidBody", "mass": 2, "isKinematic": True}]))
                chunks.append("#%s:RigidBody" % cid)
        marker = "%s_m%d" % (w, a)
        objects.append(obj("Marker %d" % a, id=marker, active=False,
                           position=[pos[0] + (a - 1) * 1.5, 0.82, pos[2] - 0.3], children=[
                               obj("Ring", rotation=[90, 0, 0], components=[mesh("cylinder", [0.9, 0.04, 0.9], "#e0483c")]),
                               obj("Dot", position=[0, 0, -0.02], rotation=[90, 0, 0],
                                   components=[mesh("cylinder", [0.4, 0.04, 0.4], WHITE)]),
                               obj("Hit Zone", layer=TARGETS, components=[
                                   {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 1.5, 0.4]},
                                   {"type": "CustomObjectTypeTrigger", "objectTypes": ["CannonBall"], "OnEnter": [
                                       call("#%s:DestructableWall" % w, "DestroyCurrentArea")]}])]))
        areas.append({"wallChunks": chunks, "targetIndicator": "#" + marker})
    objects.append(obj("Crypt Wall", id=w, position=pos, components=[
        {"type": "DestructableWall", "wallAreas": areas, "bomb": "#%s_bomb:Bomb" % w}], children=[
        obj("Bomb", id=w + "_bomb", components=[
            {"type": "Bomb", "bombTransform": "#%s_bomb" % w, "explosionDelay": 0.15, "explosionForce": 9, "radius": 2.2,
             "hideAfter": 1.6, "hidingDuration": 0.8, "explosionSFX": "@data/sfx/wall_crumble.json",
             "explosionVFX": "#%s_boom:ParticleSystem" % w}], children=[
            obj("Blast", id=w + "_boom", components=[
                {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.5, "emissionRate": 0,
                 "bursts": [{"time": 0, "count": 60}], "startLifetime": [0.4, 0.9], "startSpeed": [2, 6],
                 "startSize": [0.2, 0.5], "startColor": "#ffb347", "endColor": [0.3, 0.3, 0.3, 0], "shape": "Sphere",
                 "shapeRadius": 0.3}])])]))
    return objects, w


def cemetery_yard(origin):
    """x 22 by z 46 from its origin; the strip's west edge is its east side."""
    ox, _, oz = origin
    p = "cy"
    at = lambda x, z, y=0: [round(ox + x, 3), y, round(oz + z, 3)]
    loose = obj("Loose Bones", id=p + "_loose")
    paths, objects = [], []
    routes = [[(6, 24), (12, 26), (16, 23)], [(7, 31), (12, 32.5)], [(5, 18), (10, 20), (15, 17)], [(17, 27), (16, 33)],
              [(9, 29), (17, 29)]]
    # Each skeleton walks its own tour of points with the creature controller.
    for r, route in enumerate(routes):
        ids = []
        for k, (x, z) in enumerate(route):
            wid = "%s_w%d_%d" % (p, r, k)
            objects.append(obj("Walk Point %d.%d" % (r, k), id=wid, position=at(x, z)))
            ids.append("#" + wid)
        zid = "%s_tour%d" % (p, r)
        objects.append(obj("Skeleton Tour %d" % r, id=zid, position=at(*route[0]), components=[
            {"type": "FixedPatrolZone", "patrolPoints": ids}]))
        paths.append("#%s:FixedPatrolZone" % zid)
    # The last one is no target: it wanders the yard until it stumbles into the open grave.
    skeletons = [skeleton(p, i, at(*routes[i][0]), paths[i], "#%s_loose" % p, walking=(i == len(routes) - 1))
                 for i in range(len(routes))]
    shots = 14
    wall_objects, w = wall(p, at(5.0, 40.0))
    seat_calls = [call("#%s:CannonController" % p, "RechargeCannon"), call("#%s:CannonController" % p, "ControlCannon")]
    fields = dict(charged_fields(p, shots, force=24), minRot=[-25, -60, 0], maxRot=[14, 60, 0], rotSpeed=110,
                  OnControlStart=[call("#%s_round:CannonTargetsManager" % p, "StartRound"),
                                  call("#%s_shots:UIElement" % p, "Show"),
                                  call("#%s:DestructableWall" % w, "SetCurAreaTarget", True)],
                  OnControlEnd=[call("#%s_shots:UIElement" % p, "Hide"),
                                call("#%s:DestructableWall" % w, "SetCurAreaTarget", False)])
    objects = ground_slab("Cemetery Yard", ox, oz, ox + 22, oz + 46, "#6b6f5a", "#565a48") + objects + [
        loose,
        cannon(p, at(11.0, 8.0), 0, "CannonController", fields, seat_calls, body="#4b4038", barrel="#2e3036",
               hud_obj=hud(p, shots, goal_text="skeletons down")),
        round_manager(p, "Yard Round", ["#%s_k%d:SkeletonTarget" % (p, i) for i in range(len(skeletons) - 1)], 5, 35,
                      [call("#%s_gift:ResourceSpawner" % p, "SpawnResource"), call("#%s:CannonController" % p, "LeaveCannon")],
                      extra={"targetVisibleDuration": [5, 8], "delayBeforeTryingToShowNewTarget": 0.8,
                             "onRoundLost": [call("#%s:CannonController" % p, "LeaveCannon")]}),
        confetti(p, at(11, 24, 0.5)),
        obj("Yard Gift", id=p + "_gift", position=at(13.5, 7.0), components=[
            {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/coin.json", "resourceToSpawn": "@data/spawnables/stone_pile.json",
             "spawnPosition": "#%s_gift" % p}]),
        sign("Yard Sign", at(19.0, 5.0), 150, "<b>Restless Yard</b>\nKnock down 5 skeletons\nShoot the red rings to open the crypt"),
        # A pit the skeletons may wander into: it knocks them apart.
        obj("Open Grave", position=at(13.0, 29.0, 0.02), children=[
            obj("Pit", components=[mesh("box", [1.4, 0.04, 2.0], "#2a231d")]),
            obj("Killer Volume", id=p + "_pit", layer="Triggers", position=[0, 0.8, 0], components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 1.6, 2.0]},
                {"type": "CustomTrigger", "layers": ["Creatures"]},
                {"type": "SkeletonKillerTrigger", "trigger": "#%s_pit:CustomTrigger" % p}])]),
    ] + skeletons + wall_objects
    objects += [grave("Grave %d" % i, at(x, z), yaw) for i, (x, z, yaw) in enumerate(
        [(3, 14, 0), (19, 14, 0), (3, 22, 10), (19, 21, -8), (3, 30, 4), (19, 33, -5), (8, 36, 0), (14, 37, 6)])]
    # The crypt behind the wall: a heap of old bones for the vacuum, reached once the wall is down.
    objects += [
        obj("Crypt", position=at(5.0, 42.0), children=[
            obj("Back", layer="Props", position=[0, 1.4, 1.8], components=[
                mesh("box", [5.3, 2.8, 0.4], "#565a48"), {"type": "BoxCollider", "size": [5.3, 2.8, 0.4]}]),
            obj("Side L", layer="Props", position=[-2.45, 1.4, 0], components=[
                mesh("box", [0.4, 2.8, 3.6], "#565a48"), {"type": "BoxCollider", "size": [0.4, 2.8, 3.6]}]),
            obj("Side R", layer="Props", position=[2.45, 1.4, 0], components=[
                mesh("box", [0.4, 2.8, 3.6], "#565a48"), {"type": "BoxCollider", "size": [0.4, 2.8, 3.6]}]),
            obj("Roof", position=[0, 2.95, 0], components=[mesh("box", [5.5, 0.3, 4.0], "#4e524a")]),
        ]),
    ]
    rng = random.Random(6 * 101)
    objects += [tuft("%s_heap%d" % (p, i), at(x, z), "bones", PATCH_COLOURS["bones"], rng, amount=4)
                for i, (x, z) in enumerate([(4.0, 42.6), (5.8, 42.9), (4.9, 43.4)])]
    return objects
