"""The shared templates every level is built on: the global manager, the player with its vacuum
and animations, the vacuum upgrades, the level systems with their piles, and the level camera.
Standard library only."""
from gen_common import write, obj, mesh, rect

from levels import features
from levels.builders import FULL, spawnable_pile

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
    write("templates/GlobalManager.json", {"objects": [features.extend("GlobalManager", root)]})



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
    write("templates/Player.json", {"objects": [features.extend("Player", root)]})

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
    # Grass alone, as the second: the grass level's orchard sells the third to a player from the
    # tutorial and the second to one who starts the cycle again, and a shop that sells one after
    # the other across a visit reloads its stored progress against a cost of as many kinds.
    dict(name="Vacuum3", body="#7b4fd6", trim="#ffd24a", nozzle=0.24, cost=[("grass", 60)]),
    # Sold in the snow, desert and cemetery levels, in the kinds every level has: a level can be
    # finished whatever vacuum the player arrives with.
    dict(name="Vacuum4", body="#2f9fd6", trim="#e9f2f7", nozzle=0.26, cost=[("grass", 50), ("stone", 30)]),
    dict(name="Vacuum5", body="#e8a23a", trim="#7a5230", nozzle=0.28, cost=[("grass", 60), ("stone", 40)]),
    dict(name="Vacuum6", body="#3d3d45", trim="#6fe3c1", nozzle=0.3, cost=[("grass", 70), ("stone", 50)]),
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
    write("templates/LevelSystems.json", {"objects": [features.extend("LevelSystems", root)]})
    write("data/spawnables/stone_pile.json",
          {"type": "SpawnableScriptableResource", "resourceType": "@data/resources/stone.json"})
    write("templates/StonePile.json", {"objects": [stone_pile()]})
    write("data/spawnables/sand_pile.json",
          {"type": "SpawnableScriptableResource", "resourceType": "@data/resources/sand.json"})
    write("templates/SandPile.json", {"objects": [sand_pile()]})




def stone_pile():
    """The pile a dispenser drops."""
    return spawnable_pile("StonePile", "stone", [
        obj("Rock A", position=[0, 0.2, 0], components=[mesh("sphere", [0.6, 0.4, 0.5], "#8f9399")]),
        obj("Rock B", position=[0.2, 0.42, 0.05], components=[mesh("sphere", [0.32, 0.26, 0.3], "#a7abb1")])])


def sand_pile():
    """The mill's product and the gifts: a pile of sand."""
    return spawnable_pile("SandPile", "sand", [
        obj("Heap", position=[0, 0.18, 0], components=[mesh("cone", [0.9, 0.4, 0.9], "#e8c27a")]),
        obj("Top", position=[0.1, 0.36, 0.05], components=[mesh("sphere", [0.3, 0.2, 0.3], "#f0d08e")])])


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
    write("templates/LevelCamera.json", {"objects": [features.extend("LevelCamera", root)]})




def write_all():
    vacuum_models()
    level_systems()
    global_manager()
    player()
    level_camera()
