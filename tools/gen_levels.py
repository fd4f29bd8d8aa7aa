#!/usr/bin/env python3
"""Generates the level data: the global manager, player and level camera templates, the player's
animations, and the seven scenes (start-up, intro, tutorial and the four themed sandbox levels).

Run from the repository root: python3 tools/gen_levels.py
Standard library only; a fixed seed keeps the output the same on every run.
"""
import json
import math
import os
import random

from gen_common import ROOT, write, obj, mesh, rect






FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}

# ---------------------------------------------------------------------------------------------
# Global manager: level flow with its loading screen, move input with the floating stick, sound,
# the settings button and the rating and thanks popups.


def global_manager():
    loading = obj("Loading Screen", id="loading", active=False, components=[
        rect(**FULL),
        {"type": "UIElementGroup", "elements": ["#loadingBg:UIElement"]},
    ], children=[
        obj("Background", id="loadingBg", components=[
            rect(**FULL), {"type": "UIImage", "color": "#2f6f4fff"},
            {"type": "UIElement", "showAnimation": {"fade": True, "duration": 0.2},
             "hideAnimation": {"fade": True, "duration": 0.35}},
        ], children=[
            obj("Title", components=[
                rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, 90], sizeDelta=[900, 140]),
                {"type": "UIText", "text": "<b>Vacuum Valley</b>", "fontSize": 84, "alignment": "MiddleCenter",
                 "color": "#fff6d8"},
            ]),
            obj("Bar Back", components=[
                rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, -60], sizeDelta=[720, 46]),
                {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#1d4431ff"},
            ], children=[
                obj("Fill", id="loadingFill", components=[
                    rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-12, -12]),
                    {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#ffd24aff",
                     "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0},
                ]),
            ]),
            obj("Hint", components=[
                rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], anchoredPosition=[0, -130], sizeDelta=[900, 60]),
                {"type": "UIText", "text": "Loading...", "fontSize": 34, "alignment": "MiddleCenter",
                 "color": "#d8f0dc"},
            ]),
        ]),
    ])
    stick = obj("Floating Joystick", id="stick", components=[
        rect(**FULL),
        {"type": "FloatingJoystick", "background": "#ring:RectTransform", "handle": "#knob:RectTransform",
         "handleRange": 1, "deadZone": 0.05},
    ], children=[
        obj("Ring", id="ring", components=[
            rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], sizeDelta=[260, 260]),
            {"type": "UIImage", "sprite": "sprites/ring.png", "color": "#ffffffb0", "raycastTarget": False},
        ], children=[
            obj("Knob", id="knob", components=[
                rect(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5], sizeDelta=[110, 110]),
                {"type": "UIImage", "sprite": "sprites/circle.png", "color": "#ffffffe0", "raycastTarget": False},
            ]),
        ]),
    ])
    root = obj("GlobalManager", id="global", components=[
        {"type": "GlobalManager"},
        {"type": "LevelManager", "firstLevelIndex": 3, "lastLevelIndex": 6, "cinematicIntroIndex": 1,
         "tutorialLevelIndex": 2, "loadingScreenUIEG": "#loading:UIElementGroup",
         "loadingBarFillIMG": "#loadingFill:UIImage", "winSFX": "@data/sfx/win_jingle.json"},
        {"type": "VacuumUpgradesManager", "defaultUpgradeIndex": 0,
         "upgrades": ["@data/upgrades/vacuum_%d.json" % (i + 1) for i in range(len(UPGRADES))]},
        {"type": "InputManager", "joystick": "#stick:FloatingJoystick", "currentMoveInput": "UI_Joystick",
         "keyboardWithStick": True, "joystickDeadZone": 0.05},
    ], children=[
        {"name": "Audio", "template": "@data/sfx/audio_managers.json"},
        obj("Input Canvas", components=[
            rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                     "sortingOrder": 10},
        ], children=[stick]),
        # Screen-level menus and popups; the settings panel's music switch reaches the music
        # manager of the Audio child above.
        {"id": "settingsUI", "name": "Settings UI", "template": "SettingsUI", "components": [
            {"type": "GameSettingsManager", "musicManager": "#global/Audio:MusicManager"}]},
        {"name": "Rating Popup UI", "template": "RatingPopup"},
        {"name": "Thanks Popup UI", "template": "ThanksPopup"},
        obj("Loading Canvas", components=[
            rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                     "sortingOrder": 100},
        ], children=[loading]),
    ])
    write("templates/GlobalManager.json", {"objects": [root]})


# ---------------------------------------------------------------------------------------------
# The player: a character of simple shapes hovering on the controller's spring, with a vacuum.

SKIN, SHIRT, PANTS, SHOE, HAIR = "#ffd2a6", "#3d8bfd", "#2f4f8f", "#5a3a22", "#6b3e26"


def limb(name, id_, pos, length, thick, color, foot=None):
    children = [obj(name + " Mesh", position=[0, -length / 2, 0],
                    components=[mesh("capsule", [thick, length, thick], color)])]
    if foot:
        children.append(obj(name + " Foot", position=[0, -length + 0.04, 0.06],
                            components=[mesh("box", [thick * 1.1, 0.09, thick * 1.6], foot)]))
    return obj(name, id=id_, position=pos, children=children)


def player():
    model = obj("Model", id="model", components=[
        {"type": "Animator", "controller": "@data/anim/player.json"},
    ], children=[
        obj("Future Ground Probe", id="future", position=[0, 0, 0.7]),
        obj("Body", id="body", position=[0, -0.32, 0], children=[
            obj("Torso", components=[mesh("capsule", [0.56, 0.78, 0.46], SHIRT)]),
            obj("Belt", position=[0, -0.22, 0], components=[mesh("cylinder", [0.5, 0.08, 0.5], "#2b2b2b")]),
            obj("Head", position=[0, 0.56, 0], components=[mesh("sphere", [0.5, 0.5, 0.5], SKIN)], children=[
                obj("Hair", position=[0, 0.1, -0.03], components=[mesh("sphere", [0.52, 0.34, 0.52], HAIR)]),
                obj("Eye L", position=[-0.1, 0.02, 0.22], components=[mesh("sphere", [0.07, 0.09, 0.05], "#1b1b1b")]),
                obj("Eye R", position=[0.1, 0.02, 0.22], components=[mesh("sphere", [0.07, 0.09, 0.05], "#1b1b1b")]),
                obj("Nose", position=[0, -0.04, 0.25], components=[mesh("sphere", [0.07, 0.07, 0.07], "#f4b98a")]),
            ]),
            limb("Arm L", "armL", [-0.34, 0.22, 0], 0.44, 0.13, SHIRT),
            limb("Arm R", "armR", [0.34, 0.22, 0], 0.44, 0.13, SHIRT),
            limb("Leg L", "legL", [-0.13, -0.3, 0], 0.46, 0.17, PANTS, SHOE),
            limb("Leg R", "legR", [0.13, -0.3, 0], 0.46, 0.17, PANTS, SHOE),
            vacuum(),
        ]),
    ])
    root = obj("Player", id="player", layer="Player", components=[
        {"type": "SphereCollider", "radius": 0.4},
        {"type": "RigidBody", "mass": 1, "useGravity": False, "constraints": "FreezeRotation"},
        {"type": "RigidPlayerController", "groundLayers": ["Default", "Ground", "Props"],
         "groundRaycasterTransform": "#probe", "futureGroundRaycasterTransform": "#future",
         "playerTransform": "#model", "animator": "#model:Animator"},
        {"type": "AudioSource", "clip": "audio/sfx/footstep_1.wav", "loop": True, "volume": 0.45,
         "output": "Effects"},
        {"type": "PlayerSoundEffects", "playerController": "#player:RigidPlayerController",
         "footStepsSource": "#player:AudioSource"},
    ], children=[obj("Ground Probe", id="probe"), model] + nozzle_volumes())
    write("templates/Player.json", {"objects": [root]})

    def track(path, prop, keys, mode="Smooth"):
        return {"path": path, "property": prop, "mode": mode, "keys": keys}

    write("data/anim/player_idle.json", {"type": "AnimationClip", "length": 2, "loop": True, "tracks": [
        track("Body", "position.y", [[0, -0.32], [1, -0.3], [2, -0.32]]),
        track("Body/Arm L", "rotation.z", [[0, -4], [1, -7], [2, -4]]),
        track("Body/Arm R", "rotation.z", [[0, 4], [1, 7], [2, 4]]),
    ]})
    swing = 38
    write("data/anim/player_run.json", {"type": "AnimationClip", "length": 0.5, "loop": True, "tracks": [
        track("Body", "position.y", [[0, -0.32], [0.125, -0.26], [0.25, -0.32], [0.375, -0.26], [0.5, -0.32]]),
        track("Body", "rotation.x", [[0, 8], [0.5, 8]]),
        track("Body/Leg L", "rotation.x", [[0, swing], [0.25, -swing], [0.5, swing]]),
        track("Body/Leg R", "rotation.x", [[0, -swing], [0.25, swing], [0.5, -swing]]),
        track("Body/Arm L", "rotation.x", [[0, -swing], [0.25, swing], [0.5, -swing]]),
        track("Body/Arm R", "rotation.x", [[0, swing], [0.25, -swing], [0.5, swing]]),
    ]})
    write("data/anim/player.json", {
        "type": "AnimatorController",
        "parameters": [{"name": "Move Blend", "type": "Float"}],
        "states": [{"name": "Move", "blend": {"parameter": "Move Blend", "motions": [
            {"threshold": 0, "clip": "@data/anim/player_idle.json"},
            {"threshold": 1, "clip": "@data/anim/player_run.json"}]}}],
        "defaultState": "Move"})
    write("data/anim/platform_slide.json", {"type": "AnimationClip", "length": 8, "loop": True, "tracks": [
        track("", "position.z", [[0, 12], [4, 22], [8, 12]])]})
    write("data/anim/platform.json", {
        "type": "AnimatorController", "states": [{"name": "Slide", "clip": "@data/anim/platform_slide.json"}],
        "defaultState": "Slide"})



# The vacuum on the player's back. The tank is see-through: collected chunks tumble inside it,
# held by invisible walls on their own layer that touches only chunks. The upgrade's three model
# parts are mounted on the holders by the harvester.
TANK_GLASS = [0.72, 0.9, 1.0, 0.38]


def tank_walls():
    walls = [([0, -0.27, 0], [0.34, 0.04, 0.34]), ([0, 0.27, 0], [0.34, 0.04, 0.34]),
             ([-0.17, 0, 0], [0.04, 0.54, 0.34]), ([0.17, 0, 0], [0.04, 0.54, 0.34]),
             ([0, 0, -0.17], [0.34, 0.54, 0.04]), ([0, 0, 0.17], [0.34, 0.54, 0.04])]
    return obj("Tank Walls", id="tankWalls", layer="VacuumTank", components=[
        {"type": "RigidBody", "isKinematic": True}],
        children=[obj("Wall %d" % i, layer="VacuumTank", position=p, components=[{"type": "BoxCollider", "size": size}])
                  for i, (p, size) in enumerate(walls)])


def vacuum():
    return obj("Vacuum", id="vacuum", position=[0, 0.08, -0.36], components=[
        {"type": "VacuumCollector", "collectionPoint": "#mouthHolder", "spittingPoint": "#dropPoint",
         "vacuumParent": "#tank", "spitTransforms": ["#spit0", "#spit1", "#spit2"],
         "suckingChunkSFX": "@data/sfx/vacuum_suck.json", "spittingChunkSFX": "@data/sfx/vacuum_spit.json",
         # Chunks weigh a tenth of a kilogram: small impulses keep them inside the tank.
         "spitInsideVacuumForce": 0.12, "spitOutsideVacuumForce": 0.45, "spitOutsideVacuumTorque": 0.01},
        {"type": "ResourceHarvester", "harvesterTrigger": "#range:CustomTrigger", "hoseAnimator": "#hose:HoseAnimator",
         "harvestVFX": "#suckFx:ParticleSystem", "harvestRate": 0.5, "vacuumHoseStartHolder": "#hoseStartHolder",
         "vacuumHoseMouthHolder": "#mouthHolder", "vacuumBottomHolder": "#bottomHolder"},
    ], children=[
        obj("Tank", id="tank", components=[mesh("cylinder", [0.36, 0.5, 0.36], TANK_GLASS)], children=[
            obj("Drop Point", id="dropPoint", position=[0, 0.16, 0], rotation=[90, 0, 0])]),
        tank_walls(),
        obj("Bottom Holder", id="bottomHolder", position=[0, -0.28, 0]),
        obj("Hose Start Holder", id="hoseStartHolder", position=[0.12, 0.22, 0.1]),
        obj("Hose", id="hose", position=[0.24, 0.0, 0.3], rotation=[40, 0, -15], components=[
            mesh("cylinder", [0.08, 0.62, 0.08], "#4a4a4a"),
            {"type": "HoseDeformer", "bulgeSize": 0.6, "bulgeWidth": 0.3},
            {"type": "HoseAnimator", "animationDuration": 0.45}]),
        obj("Mouth Holder", id="mouthHolder", position=[0.34, -0.3, 0.62], children=[
            obj("Suck Particles", id="suckFx", position=[0, -0.1, 0.15], rotation=[-160, 0, 0], components=[
                {"type": "ParticleSystem", "playOnAwake": False, "emissionRate": 25, "startLifetime": [0.25, 0.4],
                 "startSpeed": [-2.5, -1.5], "startSize": [0.04, 0.08], "startColor": "#e8fff0",
                 "endColor": [1, 1, 1, 0], "coneAngle": 35, "shapeRadius": 0.5}]),
        ]),
        obj("Spit 0", id="spit0", position=[0.34, -0.2, 0.62], rotation=[-45, 0, 0]),
        obj("Spit 1", id="spit1", position=[0.34, -0.2, 0.62], rotation=[-55, 15, 0]),
        obj("Spit 2", id="spit2", position=[0.34, -0.2, 0.62], rotation=[-55, -15, 0]),
    ])


# The nozzle's two volumes on the player's root: what is in range is harvested, what is in the
# wider one bends toward the nozzle.
def nozzle_volumes():
    return [
        obj("Nozzle Range", id="range", layer="Triggers", position=[0.2, -0.7, 1.0], components=[
            {"type": "SphereCollider", "isTrigger": True, "radius": 1.1},
            {"type": "CustomTrigger", "layers": ["Resources"]}]),
        obj("Bend Range", id="bendRange", layer="Triggers", position=[0.2, -0.7, 0.9], components=[
            {"type": "SphereCollider", "isTrigger": True, "radius": 1.8},
            {"type": "CustomTrigger", "layers": ["Resources"]},
            {"type": "BendAttractor", "attractorTransform": "#mouthHolder", "angleLerpSpeed": 6, "minDistance": 0.35}]),
    ]


# ---------------------------------------------------------------------------------------------
# Vacuum upgrades: three models in three parts each, and the upgrade data naming model, icon and
# cost. The first one is what the player starts with.

UPGRADES = [
    dict(name="Vacuum1", body="#f2a33a", trim="#d9d9d9", nozzle=0.16, cost=[]),
    dict(name="Vacuum2", body="#e0483c", trim="#f4f4f4", nozzle=0.2, cost=[("grass", 30)]),
    dict(name="Vacuum3", body="#7b4fd6", trim="#ffd24a", nozzle=0.24, cost=[("grass", 40), ("stone", 20)]),
]


def vacuum_models():
    for i, u in enumerate(UPGRADES):
        n = u["nozzle"]
        root = obj(u["name"], id="model", components=[
            {"type": "VacuumComponents", "vacuumHoseStart": "#hoseStart", "vacuumHoseMouth": "#mouth",
             "vacuumBottom": "#bottom"},
        ], children=[
            obj("Hose Start", id="hoseStart", children=[
                obj("Connector", components=[mesh("cylinder", [0.13, 0.1, 0.13], u["trim"])])]),
            obj("Hose Mouth", id="mouth", children=[
                obj("Nozzle", rotation=[70, 0, 0], components=[mesh("cone", [n, 0.26 + n, n], u["body"])]),
                obj("Rim", position=[0, 0.05, -0.05], rotation=[70, 0, 0],
                    components=[mesh("cylinder", [n * 0.8, 0.05, n * 0.8], u["trim"])])]),
            obj("Bottom", id="bottom", children=[
                obj("Base", components=[mesh("cylinder", [0.4, 0.08, 0.4], u["body"])]),
                obj("Cap", position=[0, 0.56, 0], components=[mesh("cylinder", [0.4, 0.08, 0.4], u["body"])]),
                obj("Motor", position=[0, 0.68, 0], components=[mesh("sphere", [0.24, 0.16, 0.24], u["trim"])]),
            ] + ([obj("Fin %d" % k, position=[0.21 * (1 if k else -1), 0.3, 0], components=[
                mesh("box", [0.04, 0.4, 0.12], u["trim"])]) for k in range(2)] if i > 0 else [])),
        ])
        write("templates/%s.json" % u["name"], {"objects": [root]})
        write("data/upgrades/vacuum_%d.json" % (i + 1), {
            "type": "VacuumUpgrade", "vacuumModelTemplate": u["name"],
            "upgradeIcon": "sprites/upgrades/vacuum_%d.png" % (i + 1),
            "requiredResources": [{"resource": "@data/resources/%s.json" % k, "amount": a} for k, a in u["cost"]]})


# ---------------------------------------------------------------------------------------------
# What every playable level needs for the harvest loop: the inventory, the pools and the HUD.

KINDS = ["grass", "stone", "snow", "sand", "wood", "bones"]


def level_systems():
    root = obj("Level Systems", id="systems", components=[
        {"type": "Inventory", "resources": [{"resource": "@data/resources/%s.json" % k, "amount": 0} for k in KINDS]},
        {"type": "ResourcesPool",
         "resourcesPools": [{"resource": "@data/resources/%s.json" % k,
                             "resourcePool": {"pooledObject": k.capitalize() + "Chunk"}} for k in KINDS],
         "spawnableResourcesPools": [{"resourceScriptable": "@data/spawnables/%s_pile.json" % k,
                                      "resourcePool": {"pooledObject": k.capitalize() + "Pile"}} for k in ("stone", "sand")],
         "resourceUIEPool": {"pooledObject": "ResourcePopup"}},
    ], children=[{"name": "Resource HUD", "template": "ResourceHUD"}])
    write("templates/LevelSystems.json", {"objects": [root]})
    write("data/spawnables/stone_pile.json",
          {"type": "SpawnableScriptableResource", "resourceType": "@data/resources/stone.json"})
    write("templates/StonePile.json", {"objects": [stone_pile()]})
    write("data/spawnables/sand_pile.json",
          {"type": "SpawnableScriptableResource", "resourceType": "@data/resources/sand.json"})
    write("templates/SandPile.json", {"objects": [sand_pile()]})


# ---------------------------------------------------------------------------------------------
# The level camera: game camera with its brain, the follow point, the follow camera and the rig.


def level_camera():
    root = obj("Camera Rig", id="rig", components=[
        {"type": "CameraRig", "camera": "#cam:Camera", "camFollow": "#follow", "vCamsHolder": "#vcams",
         "initialCam": "#followCam:VirtualCamera", "impulseSource": "#rig:ImpulseSource",
         "blinkImage": "#blink:UIImage"},
        {"type": "ImpulseSource"},
    ], children=[
        obj("Main Camera", id="cam", position=[0, 9, -8], rotation=[45, 0, 0], components=[
            {"type": "Camera", "fieldOfView": 50, "farClipPlane": 250},
            {"type": "CameraBrain", "defaultBlend": {"style": "EaseInOut", "time": 1}},
        ]),
        obj("Cam Follow", id="follow"),
        obj("Virtual Cameras", id="vcams", children=[
            obj("Follow Camera", id="followCam", components=[
                {"type": "VirtualCamera", "follow": "#follow", "lookAt": "#follow", "body": "Follow",
                 # Low and behind enough that the level ahead and its far end are in view.
                 "followBody": {"offset": [0, 4, -10], "space": "World", "damping": [0.25, 0.25, 0.25]},
                 "aim": "LookAt", "lens": {"fieldOfView": 50}},
            ]),
        ]),
        obj("Blink Canvas", components=[
            rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "sortingOrder": 50},
        ], children=[
            obj("Blink", id="blink", components=[
                rect(**FULL), {"type": "UIImage", "color": [0, 0, 0, 0], "raycastTarget": False}]),
        ]),
    ])
    write("templates/LevelCamera.json", {"objects": [root]})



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


def stone_pile():
    """The pile a dispenser drops."""
    return spawnable_pile("StonePile", "stone", [
        obj("Rock A", position=[0, 0.2, 0], components=[mesh("sphere", [0.6, 0.4, 0.5], "#8f9399")]),
        obj("Rock B", position=[0.2, 0.42, 0.05], components=[mesh("sphere", [0.32, 0.26, 0.3], "#a7abb1")])])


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
THEME_KIND = {"grass": "grass", "snow": "snow", "desert": "sand", "cemetery": "bones"}


def level_resources(key, index):
    rng = random.Random(index * 31 + 5)
    if index == 3:
        return grass_sandbox(rng)
    k = THEME_KIND.get(key, "grass")
    return resource_patch(k[0], k, PATCH_COLOURS[k], rng, (-10.5, -3.0, 3.0, 16.0), 12 if index > 2 else 8)


def grass_sandbox(rng):
    greens = ["#58b84a", "#7ccf4f", "#3f9d3a"]
    # A few tufts right in front of the start, so the first thing the player meets is harvestable.
    out = [tuft("start%d" % i, p, "grass", greens, rng) for i, p in enumerate([[-0.4, 0, 1.6], [0.5, 0, 1.9], [1.3, 0, 1.3], [-1.4, 0, 2.6], [0.2, 0, 3.2]])]
    out += resource_patch("g", "grass", greens, rng, (-10.5, -3.0, 3.0, 18.0), 26)
    out += [flower_patch("flowers", [-4.5, 0, 19.5]), hay_stack("hay", [4.2, 0, 5.5]), wood_crate("crate", [3.2, 0, 9.0])]
    out += [boulder("rock%d" % i, p) for i, p in enumerate([[-9.5, 0, 40], [-7.5, 0, 42.5], [-10, 0, 45], [-6.5, 0, 46.5]])]
    out.append(dispenser("dispenser", [4.5, 0, 42]))
    return out


# ---------------------------------------------------------------------------------------------
# The first themed level: a meadow and a chain of three islands that rise out of the valley one
# after another as the player delivers. The orchard sells the second vacuum and holds a quest;
# the quarry's boulders need that vacuum and its mill turns grass into sand; the summit holds the
# level's end, a third-vacuum shop and ancient rocks only that vacuum can take.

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


def small_checkpoint(i, pos, width):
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


def sand_pile():
    """The mill's product and the gifts: a pile of sand."""
    return spawnable_pile("SandPile", "sand", [
        obj("Heap", position=[0, 0.18, 0], components=[mesh("cone", [0.9, 0.4, 0.9], "#e8c27a")]),
        obj("Top", position=[0.1, 0.36, 0.05], components=[mesh("sphere", [0.3, 0.2, 0.3], "#f0d08e")])])


def grass_level(ending):
    theme = THEMES["grass"]
    rng = random.Random(3 * 7919)
    greens = PATCH_COLOURS["grass"]
    orchard, quarry, summit = area_origin(1), area_origin(2), area_origin(3)
    mz = (MEADOW["z0"] + MEADOW["z1"]) / 2
    mlen = MEADOW["z1"] - MEADOW["z0"]
    objects = [
        obj("Sun", rotation=[48, -35, 0], components=[
            {"type": "Light", "lightType": "Directional", "color": theme["sun"], "intensity": 1.1, "shadows": True}]),
        obj("Fill Light", position=[0, 8, 18], components=[
            {"type": "Light", "lightType": "Point", "color": theme["sky"], "intensity": 0.4, "range": 40}]),
        {"name": "Level Camera", "template": "LevelCamera"},
        {"name": "Level Systems", "template": "LevelSystems"},
        {"id": "player", "name": "Player", "template": "Player", "position": [0, 1.1, 0]},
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
             "unlockedAtStart": True, "OnConsumptionCompleteEvent": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]},
        {"id": "quarry", "name": "Quarry", "template": "Area", "position": [0, 0, quarry], "components": [
            {"type": "Area", "requiredResources": [grass(20), {"resource": kind("wood"), "amount": 15}],
             "nextAreasToUnlock": ["#summit:Area"],
             "OnConsumptionCompleteEvent": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]},
        {"id": "summit", "name": "Summit", "template": "Area", "position": [0, 0, summit], "components": [
            {"type": "Area", "requiredResources": [{"resource": kind("stone"), "amount": 24}, {"resource": kind("sand"), "amount": 8}],
             "OnConsumptionCompleteEvent": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]},
    ]
    # The orchard: wood crates, more grass, the second-vacuum shop and a quest for wood.
    objects += [on("orchard", wood_crate("crate%d" % i, p)) for i, p in enumerate([[-3.5, 0, -1.5], [-2.0, 0, 2.5], [-3.8, 0, 3.8], [1.0, 0, 3.6]])]
    objects += [on("orchard", t) for t in resource_patch("o", "grass", greens, rng, (-1.5, 1.5, -2.5, 1.5), 6)]
    objects += [
        on("orchard", {"id": "shop", "name": "Vacuum Shop", "template": "UpgradeShop", "position": [3.0, 0, 1.8],
                       "rotation": [0, -30, 0], "components": [{"type": "VacuumUpgradeShop", "maxUpgradeLevel": 2}]}),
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
        on("summit", level_end(ending)),
        on("summit", {"id": "shop2", "name": "Summit Shop", "template": "UpgradeShop", "position": [3.2, 0, -1.0],
                      "rotation": [0, -40, 0], "components": [{"type": "VacuumUpgradeShop", "maxUpgradeLevel": 3}]}),
    ]
    objects += [on("summit", boulder("ancient%d" % i, p, amount=10, level=3, colour="#7d6f9a")) for i, p in enumerate(
        [[-3.6, 0, -2.0], [-3.4, 0, 1.4]])]
    objects += [
        obj("Checkpoints", components=[
            {"type": "CheckpointsManager", "checkpoints": ["#cp0:Checkpoint", "#cp1:Checkpoint", "#cp2:Checkpoint"]}]),
        # Registries after every consumer and quest they list: they initialise them on creation.
        obj("Consumers", components=[{"type": "ResourceConsumersManager", "ResourceConsumers": [
            "#orchard:Area", "#quarry:Area", "#summit:Area", "#shop:VacuumUpgradeShop", "#shop2:VacuumUpgradeShop",
            "#stairs:StairsUnlocker", "#well:ResourceConsumer"]}]),
        obj("Quests", components=[{"type": "QuestsManager", "Quests": ["#questGiver:RequirementsQuest"]}]),
    ]
    # Trees on the valley floor around the islands.
    for i in range(40):
        side = -1 if i % 2 == 0 else 1
        x = side * rng.uniform(9.5, 16)
        z = rng.uniform(-8, 48)
        sc = rng.uniform(0.9, 1.5)
        leaf = rng.choice(theme["leaves"])
        objects.append(obj("Tree %d" % i, position=[round(x, 2), -1.5, round(z, 2)], rotation=[0, round(rng.uniform(0, 360), 1), 0], children=[
            obj("Trunk", position=[0, 0.9 * sc, 0], components=[mesh("cylinder", [0.4 * sc, 1.8 * sc, 0.4 * sc], theme["trunk"])]),
            obj("Canopy", position=[0, 2.5 * sc, 0], components=[mesh("sphere", [2.2 * sc] * 3, leaf)])]))
    # Last, so that the islands already discovered at load are part of the first bake.
    objects.append(obj("Navigation", id="nav", components=[
        {"type": "NavMeshSurface", "layerMask": ["Ground", "Props"], "agentRadius": 0.45, "agentHeight": 1.6,
         "agentMaxClimb": 0.35, "agentMaxSlope": 40}]))
    return {"name": "Grass", "objects": objects}


# ---------------------------------------------------------------------------------------------
# Scenes

THEMES = {
    "grass": dict(name="Grass", ground="#7cc66b", side="#5fa653", sky="#9fd3f5", sun="#fff3d6",
                  trunk="#8a5a34", leaves=["#3f9d3a", "#58b84a", "#2f8a3a"], rock="#9aa0a6", canopy="sphere"),
    "snow": dict(name="Snow", ground="#eef4f8", side="#d5e3ec", sky="#c9def0", sun="#e8f1ff",
                 trunk="#6d4a30", leaves=["#2f6f5a", "#3d7f66", "#e9f2f7"], rock="#b8c4cc", canopy="cone"),
    "desert": dict(name="Desert", ground="#e8c27a", side="#d7a95c", sky="#f6d9a8", sun="#fff0c8",
                   trunk="#4f8a3a", leaves=["#5a9a44", "#6aab4f", "#4e8a3c"], rock="#c08a55", canopy="cactus"),
    "cemetery": dict(name="Cemetery", ground="#6b6f5a", side="#565a48", sky="#8d95a8", sun="#cfd6ff",
                     trunk="#4b4038", leaves=["#5b5f55", "#6e6a60", "#4e524a"], rock="#8f9296", canopy="bare"),
}


def decorations(theme, rng):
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
    return obj("Checkpoint %d" % i, id="cp%d" % i, position=[0, 0, z], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [22, 4, 2], "center": [0, 2, 0]},
        {"type": "CustomTrigger", "layers": ["Player"]},
        {"type": "Checkpoint", "trigger": "#cp%d:CustomTrigger" % i, "checkpointPosition": "#cp%d/Spawn" % i},
    ], children=[
        obj("Spawn", position=[0, 1.1, 0]),
        obj("Pole", position=[-3.5, 1.2, 0], components=[mesh("cylinder", [0.12, 2.4, 0.12], "#f4f4f4")]),
        obj("Flag", position=[-3.1, 2.1, 0], rotation=[0, 0, 90], components=[mesh("cone", [0.5, 0.8, 0.1], "#ff6b4a")]),
    ])


def themed_level(key, index, ending):
    theme = THEMES.get(key, THEMES["grass"])
    rng = random.Random(index * 7919)
    objects = [
        obj("Sun", rotation=[48, -35, 0], components=[
            {"type": "Light", "lightType": "Directional", "color": theme["sun"], "intensity": 1.1, "shadows": True}]),
        obj("Fill Light", position=[0, 6, 26], components=[
            {"type": "Light", "lightType": "Point", "color": theme["sky"], "intensity": 0.4, "range": 30}]),
        {"name": "Level Camera", "template": "LevelCamera"},
        # Before the player: the harvester's pools, inventory and HUD must exist when it starts.
        {"name": "Level Systems", "template": "LevelSystems"},
        {"id": "player", "name": "Player", "template": "Player", "position": [0, 1.1, 0]},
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
    objects += level_resources(key, index)
    return {"name": theme["name"] if index >= 3 else "Tutorial", "objects": objects}


def scenes():
    write("scenes/startup.json", {"name": "StartUp", "objects": [
        obj("Camera", components=[{"type": "Camera", "backgroundColor": "#2f6f4f"}])]})
    rng = random.Random(11)
    intro = [
        obj("Camera", position=[0, 3, -9], rotation=[10, 0, 0], components=[{"type": "Camera", "fieldOfView": 45}]),
        obj("Sun", rotation=[40, -30, 0], components=[
            {"type": "Light", "lightType": "Directional", "color": "#fff0d0", "intensity": 1.2, "shadows": True}]),
        obj("Meadow", position=[0, -0.5, 10], components=[mesh("box", [60, 1, 60], "#7cc66b")]),
        obj("Apple Tree", position=[0, 0, 4], children=[
            obj("Trunk", position=[0, 1.5, 0], components=[mesh("cylinder", [0.6, 3, 0.6], "#8a5a34")]),
            obj("Crown", position=[0, 4, 0], components=[mesh("sphere", [4.5, 3.8, 4.5], "#3f9d3a")]),
        ] + [obj("Apple %d" % i, position=[round(rng.uniform(-1.8, 1.8), 2), round(rng.uniform(3, 5), 2), round(-1.9 + rng.uniform(-0.2, 0.2), 2)],
                 components=[mesh("sphere", [0.4, 0.4, 0.4], "#e0392b")]) for i in range(7)]),
        obj("Title Canvas", components=[rect(), {"type": "Canvas", "referenceResolution": [1920, 1080]}], children=[
            obj("Title", components=[
                rect(anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1], anchoredPosition=[0, -80], sizeDelta=[1200, 160]),
                {"type": "UIText", "text": "<b>Vacuum Valley</b>", "fontSize": 96, "alignment": "MiddleCenter", "color": "#fff6d8"}]),
        ]),
        obj("Intro", components=[{"type": "TimedIntroEnd", "duration": 4}]),
    ]
    write("scenes/cinematic_intro.json", {"name": "CinematicIntro", "objects": intro})
    write("scenes/tutorial.json", themed_level("grass", 2, {"target": "#tutorial:TutorialExit", "method": "FinishAndLeave"}) |
          {"name": "Tutorial"})
    tutorial = json.load(open(os.path.join(ROOT, "scenes/tutorial.json")))
    tutorial["objects"].append(obj("Tutorial", id="tutorial", components=[{"type": "TutorialExit"}]))
    write("scenes/tutorial.json", tutorial)
    for index, key in [(3, "grass"), (4, "snow"), (5, "desert"), (6, "cemetery")]:
        ending = {"target": "#level:LevelTrigger", "method": "LevelCompleted"}
        level = grass_level(ending) if index == 3 else themed_level(key, index, ending)
        level["objects"].append(obj("Level", id="level", components=[{"type": "LevelTrigger"}]))
        write("scenes/%s.json" % key, level)


def main():
    vacuum_models()
    level_systems()
    global_manager()
    player()
    level_camera()
    scenes()


if __name__ == "__main__":
    main()
