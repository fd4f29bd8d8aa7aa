"""The creatures: templates of simple shapes with idle, walk and run animations blended on
"Move Blend" (a penguin, a crab whose shell carries harvestable bones, a sheep and a chicken), and
the corners of the levels they live in. Each corner function takes the origin it is laid out from
and returns the objects the level places:

  grass_meadow()          sheep and chickens that roam the meadow and flee the player
  snow_corner(origin)     an annex with penguins that follow the player and a pen where each
                          penguin led in walks to its own spot
  cemetery_corner(origin) an annex where the crab patrols with bones on its shell

Standard library only."""
from gen_common import write, obj, mesh

from levels.builders import kind

ANIM = "data/anim/creatures/"


def part(name, shape, size, colour, components=(), **kw):
    """An object showing one shape `size` across (width, height, depth). Round shapes take one
    width only, so they are stretched by the object's own scale; a part has no children, which
    would be stretched too."""
    if shape == "box":
        return obj(name, components=[mesh("box", size, colour)] + list(components), **kw)
    return obj(name, scale=list(size), components=[mesh(shape, [1, 1, 1], colour)] + list(components), **kw)


def track(path, prop, keys, mode="Smooth"):
    return {"path": path, "property": prop, "mode": mode, "keys": keys}


def clip(name, length, tracks):
    write(ANIM + name + ".json", {"type": "AnimationClip", "length": length, "loop": True, "tracks": tracks})
    return "@" + ANIM + name + ".json"


def swing(length, amplitude, phase=0.0, offset=0.0):
    """Keys of a back-and-forth swing over one loop; phase 0.5 swings the other way."""
    a = amplitude if phase == 0 else -amplitude
    return [[0, offset + a], [length / 2, offset - a], [length, offset + a]]


def bob(length, low, high, twice=True):
    """Up and down, twice a loop (once per step of each foot) unless told otherwise."""
    if twice:
        q = length / 4
        return [[0, low], [q, high], [2 * q, low], [3 * q, high], [length, low]]
    return [[0, low], [length / 2, high], [length, low]]


def controller(name, idle, walk, run):
    """Standing at "Move Blend" 0, walking at 0.5, running at 1."""
    write(ANIM + name + ".json", {
        "type": "AnimatorController",
        "parameters": [{"name": "Move Blend", "type": "Float"}],
        "states": [{"name": "Move", "blend": {"parameter": "Move Blend", "motions": [
            {"threshold": 0, "clip": idle}, {"threshold": 0.5, "clip": walk}, {"threshold": 1, "clip": run}]}}],
        "defaultState": "Move"})
    return "@" + ANIM + name + ".json"


def sensor(idle_radius, alert_radius):
    """The sphere that notices the player: `idle_radius` while calm, `alert_radius` once alert. Its
    layer meets the player's alone, so it costs nothing while the player is away."""
    return obj("Sensor", id="sensor", layer="Sensors", components=[
        {"type": "SphereCollider", "isTrigger": True, "radius": idle_radius, "center": [0, 0.4, 0]},
        {"type": "ProximitySensor", "layers": ["Player"], "alertSensorRadius": alert_radius}])


def brain(return_to_idle, blend_time=0.35):
    return {"type": "AI_Controller", "animator": "#model:Animator", "proximitySensor": "#sensor:ProximitySensor",
            "states": {"returnToIdleTime": return_to_idle}, "movementBlendTime": blend_time,
            "visionLayers": ["Player", "Ground", "Props"]}


def agent(radius, height, speed, stopping=0.15):
    return {"type": "NavMeshAgent", "radius": radius, "height": height, "speed": speed, "acceleration": 10,
            "angularSpeed": 360, "stoppingDistance": stopping}


# ---------------------------------------------------------------------------------------------
# Penguin: waddles, follows the player when noticed and walks to its spot in a pen.

BLACK, WHITE, ORANGE = "#23262e", "#f4f6f8", "#ff9a2e"


def penguin_template():
    def flipper(side):
        return obj("Flipper " + side, id="flipper" + side, position=[-0.25 if side == "L" else 0.25, 0.6, 0],
                   children=[part("Mesh", "capsule", [0.09, 0.4, 0.2], BLACK, position=[0, -0.17, 0],
                                  rotation=[0, 0, 8 if side == "L" else -8])])

    def foot(side):
        return obj("Foot " + side, id="foot" + side, position=[-0.1 if side == "L" else 0.1, 0.025, 0.06],
                   components=[mesh("box", [0.14, 0.05, 0.22], ORANGE)])

    model = obj("Model", id="model", components=[{"type": "Animator", "controller": "@" + ANIM + "penguin.json"}],
                children=[
        obj("Body", id="body", children=[
            part("Torso", "capsule", [0.5, 0.78, 0.44], BLACK, position=[0, 0.42, 0]),
            part("Belly", "sphere", [0.38, 0.56, 0.24], WHITE, position=[0, 0.38, 0.12]),
            obj("Head", id="head", position=[0, 0.82, 0], children=[
                part("Skull", "sphere", [0.36, 0.34, 0.34], BLACK),
                part("Face", "sphere", [0.26, 0.22, 0.16], WHITE, position=[0, -0.02, 0.1]),
                part("Beak", "cone", [0.09, 0.16, 0.08], ORANGE, position=[0, -0.04, 0.2], rotation=[90, 0, 0]),
                part("Eye L", "sphere", [0.05, 0.06, 0.04], BLACK, position=[-0.07, 0.04, 0.17]),
                part("Eye R", "sphere", [0.05, 0.06, 0.04], BLACK, position=[0.07, 0.04, 0.17]),
            ]),
            flipper("L"), flipper("R"),
        ]),
        foot("L"), foot("R"),
    ])
    root = obj("Penguin", id="penguin", layer="Creatures", components=[
        agent(0.3, 0.9, 4.3),
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "SphereCollider", "radius": 0.3, "center": [0, 0.4, 0]},
        {"type": "AI_Navigation", "idleMovement": "RandomPatrol", "alertMovement": "FollowPlayer",
         "randomPatrol": {"movementSpeed": 1.1, "turnSpeed": 240, "movementBlend": 0.5, "patrolWaitTime": 2.5,
                          "maxSearchRange": 3, "minSearchRangePercentage": 0.3},
         # Nearly as quick as the player, so that leading one takes no crawling.
         "followPlayerBehaviour": {"movementSpeed": 4.3, "turnSpeed": 360, "movementBlend": 1,
                                   "stoppingDistance": [0.6, 2.0], "raycastCeilingOffset": 1}},
        brain(5),
        {"type": "WaitAtPointBehaviour", "listensToTriggers": True, "aiTransform": "#penguin",
         "navAgent": "#penguin:NavMeshAgent", "animator": "#model:Animator",
         "rotationToWaitingPointDirectionDuration": 0.6, "goingToPointMovementBlend": 0.5},
    ], children=[model, sensor(3, 10)])
    write("templates/Penguin.json", {"objects": [root]})

    idle = clip("penguin_idle", 2.4, [
        track("Body", "rotation.z", [[0, 0], [0.6, 2.5], [1.2, 0], [1.8, -2.5], [2.4, 0]]),
        track("Body/Head", "rotation.y", [[0, 0], [0.8, 12], [1.6, -10], [2.4, 0]]),
        track("Body/Flipper L", "rotation.z", [[0, 0], [1.2, -6], [2.4, 0]]),
        track("Body/Flipper R", "rotation.z", [[0, 0], [1.2, 6], [2.4, 0]]),
    ])
    walk = clip("penguin_walk", 0.6, [
        track("Body", "rotation.z", swing(0.6, 9)),
        track("Body", "position.y", bob(0.6, 0, 0.03)),
        track("Body/Flipper L", "rotation.z", swing(0.6, 8, offset=-18)),
        track("Body/Flipper R", "rotation.z", swing(0.6, 8, offset=18)),
        track("Foot L", "position.z", swing(0.6, 0.07, offset=0.06)),
        track("Foot R", "position.z", swing(0.6, 0.07, 0.5, offset=0.06)),
    ])
    run = clip("penguin_run", 0.36, [
        track("Body", "rotation.z", swing(0.36, 12)),
        track("Body", "rotation.x", [[0, 12], [0.36, 12]]),
        track("Body", "position.y", bob(0.36, 0, 0.06)),
        track("Body/Flipper L", "rotation.z", swing(0.36, 25, offset=-40)),
        track("Body/Flipper R", "rotation.z", swing(0.36, 25, 0.5, offset=40)),
        track("Foot L", "position.z", swing(0.36, 0.1, offset=0.06)),
        track("Foot R", "position.z", swing(0.36, 0.1, 0.5, offset=0.06)),
    ])
    controller("penguin", idle, walk, run)


# ---------------------------------------------------------------------------------------------
# Crab: side-steps round a patrol with three bones on its shell; tells the level when all three
# have been vacuumed off and when they have all grown back.

SHELL, CLAW, BONE = "#d9532c", "#e8704a", "#efe8d6"
CRAB_SCALE = 1.35


def shell_bone(i, pos, turn):
    """A bone lying on the crab's shell: harvested like a tuft, it shrinks as it is vacuumed."""
    id_ = "bone%d" % i
    return obj("Shell Bone %d" % i, id=id_, layer="Resources", position=pos, components=[
        {"type": "SphereCollider", "radius": 0.22, "center": [0, 0.05, 0]},
        {"type": "SingleResource", "resourceElement": {"resource": kind("bones"), "amount": 3}, "rechargeTime": 10,
         "requiredHarvesterLevel": 1, "resourceGO": "#%s_m" % id_, "resoureceUIESpawnPoint": "#%s_p" % id_,
         "resourceCollider": "#%s:SphereCollider" % id_, "useVibration": True, "vibrationPower": 0.015,
         "chunksSpawnForce": 0.22, "torque": 0.004, "depletSFX": "@data/sfx/splash.json"},
        {"type": "ResourceVisualsHandlerCustom", "resource": "#%s:SingleResource" % id_, "resourceParts": ["#%s_m" % id_],
         "partsScaleDuration": 0.2, "minPartsScale": 0.4, "usePerPartAnimations": True, "useHarvestAnimation": True,
         "targetHarvestScale": [1.12, 0.9, 1.12], "harvestAnimationDuration": 0.2, "restockAnimationDuration": 0.5,
         "restockMotion": "EaseOutElastic"},
    ], children=[
        obj("Popup Point", id="%s_p" % id_, position=[0, 0.9, 0]),
        obj("Model", id="%s_m" % id_, rotation=[0, turn, 0], children=[
            obj("Shaft", position=[0, 0.05, 0], rotation=[0, 0, 90], components=[mesh("capsule", [0.08, 0.36, 0.08], BONE)]),
            part("Knob A", "sphere", [0.12, 0.1, 0.16], BONE, position=[-0.18, 0.05, 0]),
            part("Knob B", "sphere", [0.12, 0.1, 0.16], BONE, position=[0.18, 0.05, 0]),
        ]),
    ])


def crab_template():
    legs = []
    for side, sx in (("L", -1), ("R", 1)):
        for j, z in enumerate((-0.16, 0.0, 0.16)):
            legs.append(obj("Leg %s%d" % (side, j), id="leg%s%d" % (side, j), position=[0.34 * sx, 0.26, z],
                            children=[obj("Mesh", position=[0.16 * sx, -0.1, 0], rotation=[0, 0, -55 * sx],
                                          components=[mesh("cylinder", [0.06, 0.36, 0.06], CLAW)])]))
    claws = [obj("Claw " + side, id="claw" + side, position=[0.3 * sx, 0.3, 0.3], rotation=[0, -25 * sx, 0], children=[
        obj("Arm", position=[0, 0, 0.06], rotation=[90, 0, 0], components=[mesh("cylinder", [0.08, 0.16, 0.08], CLAW)]),
        part("Pincer", "sphere", [0.2, 0.14, 0.24], SHELL, position=[0, 0.02, 0.22]),
        part("Tip", "cone", [0.08, 0.14, 0.05], CLAW, id="tip" + side, position=[0, 0.05, 0.33], rotation=[80, 0, 0]),
    ]) for side, sx in (("L", -1), ("R", 1))]
    eyes = [obj("Eye " + side, position=[0.09 * sx, 0.42, 0.22], children=[
        obj("Stalk", position=[0, 0.04, 0], components=[mesh("cylinder", [0.03, 0.1, 0.03], CLAW)]),
        obj("Ball", position=[0, 0.11, 0], components=[mesh("sphere", [0.08, 0.08, 0.08], "#1b1b1b")]),
    ]) for side, sx in (("L", -1), ("R", 1))]
    # Turned a quarter round inside the creature: a crab walks sideways.
    model = obj("Model", id="model", rotation=[0, 90, 0], scale=CRAB_SCALE,
                components=[{"type": "Animator", "controller": "@" + ANIM + "crab.json"}], children=[
        obj("Body", id="body", children=[
            part("Shell", "sphere", [0.78, 0.34, 0.6], SHELL, position=[0, 0.3, 0]),
            part("Rim", "cylinder", [0.74, 0.06, 0.56], CLAW, position=[0, 0.25, 0]),
        ] + eyes + claws),
    ] + legs)
    # On top of the shell, which the model's scale lifts to about 0.6 m.
    bones = [shell_bone(0, [0, 0.62, -0.22], 0), shell_bone(1, [0.2, 0.62, 0.16], 70), shell_bone(2, [-0.2, 0.62, 0.16], 120)]
    root = obj("Crab", id="crab", layer="Creatures", components=[
        agent(0.5, 0.8, 1.2, stopping=0.1),
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "BoxCollider", "size": [1.05, 0.45, 1.05], "center": [0, 0.32, 0]},
        {"type": "AI_Navigation", "idleMovement": "FixedPatrol", "alertMovement": "None",
         "fixedPatrol": {"movementSpeed": 0.9, "turnSpeed": 200, "movementBlend": 0.5, "patrolWaitTime": 3.5}},
        brain(1),
        {"type": "CrabBehaviour", "resources": ["#bone%d:SingleResource" % i for i in range(3)],
         "OnDeplet": [{"target": "#bubbles:ParticleSystem", "method": "Play"}],
         "OnRestock": [{"target": "#sparkles:ParticleSystem", "method": "Play"}]},
    ], children=[model, sensor(1.5, 3)] + bones + [
        obj("Bubbles", id="bubbles", position=[0, 0.5, 0], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 1.2, "emissionRate": 40,
             "startLifetime": [0.6, 1.2], "startSpeed": [0.6, 1.4], "startSize": [0.06, 0.14], "startColor": "#dff4ff",
             "endColor": [0.8, 0.95, 1, 0], "coneAngle": 35, "gravityModifier": -0.1}]),
        obj("Sparkles", id="sparkles", position=[0, 0.6, 0], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.8, "emissionRate": 30,
             "startLifetime": [0.5, 0.9], "startSpeed": [1, 2], "startSize": [0.08, 0.14], "startColor": "#fff3a0",
             "endColor": [1, 0.8, 0.3, 0], "coneAngle": 50, "gravityModifier": 0.3, "additive": True}]),
    ])
    write("templates/Crab.json", {"objects": [root]})

    leg_paths = ["Leg %s%d" % (s, j) for s in "LR" for j in range(3)]
    idle = clip("crab_idle", 2.0, [
        track("Body/Claw L", "rotation.x", [[0, 0], [0.5, -14], [1.0, 0], [2.0, 0]]),
        track("Body/Claw R", "rotation.x", [[0, 0], [1.0, 0], [1.5, -14], [2.0, 0]]),
        track("Body", "position.y", bob(2.0, 0, 0.015, twice=False)),
    ])
    walk = clip("crab_walk", 0.5, [track(p, "rotation.x", swing(0.5, 22, (i % 2) * 0.5)) for i, p in enumerate(leg_paths)] + [
        track("Body", "rotation.z", swing(0.5, 4)),
        track("Body", "position.y", bob(0.5, 0, 0.02)),
    ])
    run = clip("crab_run", 0.3, [track(p, "rotation.x", swing(0.3, 30, (i % 2) * 0.5)) for i, p in enumerate(leg_paths)] + [
        track("Body", "rotation.z", swing(0.3, 6)),
        track("Body/Claw L", "rotation.x", [[0, -20], [0.3, -20]]),
        track("Body/Claw R", "rotation.x", [[0, -20], [0.3, -20]]),
    ])
    controller("crab", idle, walk, run)


# ---------------------------------------------------------------------------------------------
# Meadow animals: they graze or peck about and run off when the player comes close. They carry no
# solid collider, so they never stand in the player's way.

def legs4(colour, length, width, spread_x, spread_z, height):
    return [obj("Leg %s" % name, id="leg%s" % name, position=[sx * spread_x, height, sz * spread_z],
                children=[obj("Mesh", position=[0, -length / 2, 0], components=[mesh("cylinder", [width, length, width], colour)])])
            for name, sx, sz in (("FL", -1, 1), ("FR", 1, 1), ("BL", -1, -1), ("BR", 1, -1))]


def animal_root(name, id_, radius, height, speed, patrol_speed, idle_sensor, alert_sensor, model):
    return obj(name, id=id_, layer="Creatures", components=[
        agent(radius, height, speed),
        {"type": "AI_Navigation", "idleMovement": "RandomPatrol", "alertMovement": "Flee",
         "randomPatrol": {"movementSpeed": patrol_speed, "turnSpeed": 240, "movementBlend": 0.5, "patrolWaitTime": 2.5,
                          "maxSearchRange": 3, "minSearchRangePercentage": 0.3},
         "fleeBehaviour": {"movementSpeed": speed, "turnSpeed": 480, "movementBlend": 1, "fleeMaxDistance": 4,
                           "fleeDistanceMinPercentage": 0.4, "fleeMaxAngle": 60, "raycastCeilingOffset": 1}},
        brain(2, blend_time=0.25),
    ], children=[model, sensor(idle_sensor, alert_sensor)])


def sheep_template():
    wool, face = "#f3f1ea", "#3a3330"
    model = obj("Model", id="model", components=[{"type": "Animator", "controller": "@" + ANIM + "sheep.json"}], children=[
        obj("Body", id="body", children=[
            part("Fleece", "sphere", [0.78, 0.62, 1.0], wool, position=[0, 0.62, 0]),
            part("Tuft A", "sphere", [0.36, 0.26, 0.36], wool, position=[0.12, 0.92, 0.2]),
            part("Tuft B", "sphere", [0.36, 0.26, 0.36], wool, position=[-0.14, 0.9, -0.18]),
            part("Tail", "sphere", [0.16, 0.16, 0.14], wool, position=[0, 0.7, -0.5]),
            obj("Head", id="head", position=[0, 0.78, 0.5], children=[
                part("Skull", "sphere", [0.3, 0.32, 0.38], face, position=[0, 0, 0.08]),
                part("Cap", "sphere", [0.3, 0.16, 0.24], wool, position=[0, 0.14, 0.04]),
                part("Ear L", "capsule", [0.07, 0.2, 0.1], face, position=[-0.18, 0.06, 0.02], rotation=[0, 0, 60]),
                part("Ear R", "capsule", [0.07, 0.2, 0.1], face, position=[0.18, 0.06, 0.02], rotation=[0, 0, -60]),
                part("Eye L", "sphere", [0.06, 0.06, 0.04], "#ffffff", position=[-0.08, 0.05, 0.25]),
                part("Eye R", "sphere", [0.06, 0.06, 0.04], "#ffffff", position=[0.08, 0.05, 0.25]),
            ]),
        ]),
    ] + legs4(face, 0.4, 0.1, 0.2, 0.3, 0.4))
    write("templates/Sheep.json", {"objects": [animal_root("Sheep", "sheep", 0.4, 1.0, 4.2, 1.0, 3, 6, model)]})

    legs = ["LegFL", "LegFR", "LegBL", "LegBR"]
    names = {"LegFL": "Leg FL", "LegFR": "Leg FR", "LegBL": "Leg BL", "LegBR": "Leg BR"}
    idle = clip("sheep_idle", 4.0, [
        track("Body/Head", "rotation.x", [[0, 0], [1.2, 0], [1.6, 38], [2.8, 38], [3.3, 0], [4.0, 0]]),
        track("Body", "position.y", bob(4.0, 0, 0.02, twice=False)),
    ])
    walk = clip("sheep_walk", 0.7, [track(names[l], "rotation.x", swing(0.7, 22, 0.5 if l in ("LegFR", "LegBL") else 0))
                                    for l in legs] + [
        track("Body", "position.y", bob(0.7, 0, 0.03)),
        track("Body/Head", "rotation.x", swing(0.7, 4, offset=4)),
    ])
    run = clip("sheep_run", 0.4, [track(names[l], "rotation.x", swing(0.4, 38, 0.5 if l in ("LegBL", "LegBR") else 0))
                                  for l in legs] + [
        track("Body", "position.y", bob(0.4, 0.02, 0.12, twice=False)),
        track("Body", "rotation.x", swing(0.4, 6)),
    ])
    controller("sheep", idle, walk, run)


def chicken_template():
    white, red, yellow = "#fbfaf4", "#e8413c", "#f5c23a"
    model = obj("Model", id="model", components=[{"type": "Animator", "controller": "@" + ANIM + "chicken.json"}], children=[
        obj("Body", id="body", children=[
            part("Breast", "sphere", [0.34, 0.3, 0.42], white, position=[0, 0.32, 0]),
            part("Tail", "cone", [0.18, 0.24, 0.1], white, position=[0, 0.42, -0.2], rotation=[-35, 0, 0]),
            part("Wing L", "sphere", [0.06, 0.18, 0.28], "#ecebe2", position=[-0.17, 0.34, -0.02]),
            part("Wing R", "sphere", [0.06, 0.18, 0.28], "#ecebe2", position=[0.17, 0.34, -0.02]),
            obj("Head", id="head", position=[0, 0.54, 0.15], children=[
                part("Skull", "sphere", [0.18, 0.2, 0.18], white),
                obj("Comb", position=[0, 0.11, 0], components=[mesh("box", [0.04, 0.08, 0.12], red)]),
                part("Beak", "cone", [0.06, 0.09, 0.05], yellow, position=[0, 0, 0.11], rotation=[90, 0, 0]),
                part("Wattle", "sphere", [0.04, 0.06, 0.03], red, position=[0, -0.06, 0.08]),
                obj("Eye L", position=[-0.07, 0.03, 0.05], components=[mesh("sphere", [0.03, 0.03, 0.03], "#1b1b1b")]),
                obj("Eye R", position=[0.07, 0.03, 0.05], components=[mesh("sphere", [0.03, 0.03, 0.03], "#1b1b1b")]),
            ]),
        ]),
        obj("Leg L", id="legL", position=[-0.07, 0.18, 0], children=[
            obj("Mesh", position=[0, -0.09, 0], components=[mesh("cylinder", [0.03, 0.18, 0.03], yellow)]),
            obj("Toe", position=[0, -0.17, 0.04], components=[mesh("box", [0.07, 0.02, 0.1], yellow)])]),
        obj("Leg R", id="legR", position=[0.07, 0.18, 0], children=[
            obj("Mesh", position=[0, -0.09, 0], components=[mesh("cylinder", [0.03, 0.18, 0.03], yellow)]),
            obj("Toe", position=[0, -0.17, 0.04], components=[mesh("box", [0.07, 0.02, 0.1], yellow)])]),
    ])
    write("templates/Chicken.json", {"objects": [animal_root("Chicken", "chicken", 0.22, 0.6, 4.6, 1.2, 2.5, 5, model)]})

    idle = clip("chicken_idle", 2.0, [
        track("Body/Head", "rotation.x", [[0, 0], [0.8, 0], [1.0, 55], [1.2, 0], [1.4, 55], [1.6, 0], [2.0, 0]]),
        track("Body/Head", "position.z", [[0, 0.15], [0.8, 0.15], [1.0, 0.2], [1.2, 0.15], [1.4, 0.2], [1.6, 0.15], [2.0, 0.15]]),
    ])
    walk = clip("chicken_walk", 0.4, [
        track("Leg L", "rotation.x", swing(0.4, 30)),
        track("Leg R", "rotation.x", swing(0.4, 30, 0.5)),
        track("Body/Head", "position.z", bob(0.4, 0.13, 0.2)),
        track("Body", "rotation.z", swing(0.4, 5)),
    ])
    run = clip("chicken_run", 0.24, [
        track("Leg L", "rotation.x", swing(0.24, 45)),
        track("Leg R", "rotation.x", swing(0.24, 45, 0.5)),
        track("Body", "rotation.x", [[0, 18], [0.24, 18]]),
        track("Body/Wing L", "rotation.z", swing(0.24, 30, offset=-30)),
        track("Body/Wing R", "rotation.z", swing(0.24, 30, 0.5, offset=30)),
        track("Body", "position.y", bob(0.24, 0, 0.05, twice=False)),
    ])
    controller("chicken", idle, walk, run)


def write_templates():
    penguin_template()
    crab_template()
    sheep_template()
    chicken_template()


# ---------------------------------------------------------------------------------------------
# The corners of the levels.

def at(origin, x, y, z):
    return [round(origin[0] + x, 3), round(origin[1] + y, 3), round(origin[2] + z, 3)]


def zones(prefix, centre, patrol_range, flee_range=None):
    """A random patrol zone and, with `flee_range`, a flee zone around the same centre. Points are
    looked for within a metre of the ground only, so nobody wanders onto a hill or a roof."""
    out = [obj("%s Patrol Zone" % prefix, id="%sPatrol" % prefix, position=centre, components=[
        {"type": "RandomPatrolZone", "zoneRange": patrol_range, "raycastCeilingOffset": 1}])]
    if flee_range:
        out.append(obj("%s Flee Zone" % prefix, id="%sFlee" % prefix, position=centre, components=[
            {"type": "FleeNavZone", "zoneRange": flee_range, "raycastCeilingOffset": 1}]))
    return out


def animals(template, prefix, spots, patrol, flee=None, turn=0):
    out = []
    for i, p in enumerate(spots):
        nav = {"type": "AI_Navigation", "randomPatrol": {"patrolZone": "#%s:RandomPatrolZone" % patrol}}
        if flee:
            nav["fleeBehaviour"] = {"fleeZone": "#%s:FleeNavZone" % flee}
        out.append({"id": "%s%d" % (prefix, i), "name": "%s %d" % (template, i), "template": template, "position": p,
                    "rotation": [0, (turn + 137 * i) % 360, 0], "components": [nav]})
    return out


def grass_meadow():
    """Two sheep grazing in the meadow's south-east and three chickens pecking about in its north,
    each flock in its own zone, away from the hill."""
    out = zones("Sheep", [3.5, 0, -2.0], 3.5, 4.5) + zones("Chicken", [0.5, 0, 6.8], 2.8, 3.4)
    out += animals("Sheep", "sheep", [[2.2, 0, -3.0], [5.0, 0, -0.5]], "SheepPatrol", "SheepFlee", turn=40)
    out += animals("Chicken", "chicken", [[-0.5, 0, 6.0], [1.2, 0, 7.6], [2.0, 0, 5.6]], "ChickenPatrol", "ChickenFlee", turn=200)
    return out


def annex_ground(origin, colour, side):
    """The annex's own ground: 18 x 22 m east of the strip, its top at y = 0, touching the strip."""
    return [
        obj("Annex Ground", layer="Ground", position=at(origin, 9, -0.5, 11), components=[
            mesh("box", [18, 1, 22], colour), {"type": "BoxCollider", "size": [18, 1, 22]}]),
        obj("Annex Skirt", position=at(origin, 9, -3, 11), components=[mesh("box", [17.6, 4, 21.6], side)]),
    ]


def walkable_surface():
    """The walkable surface of a themed level, baked from what the player stands on, with the
    clearances the autoplay bot uses there."""
    return obj("Navigation", id="nav", components=[
        {"type": "NavMeshSurface", "layerMask": ["Default", "Ground", "Props"], "agentRadius": 0.4,
         "agentHeight": 1.6, "agentMaxClimb": 0.45, "agentMaxSlope": 40}])


def snow_pen(origin=(12, 0, -6)):
    """Where the snow annex's pen stands."""
    return at(origin, 14, 0, 16)


def snow_corner(origin=(12, 0, -6), on_home=()):
    """The snow level's annex (origin at its south-west corner, on the strip's east edge): three
    penguins roam the snow; the one the player comes near follows them, and walking it into the pen
    makes it waddle to its own spot there and turn to face the way in. `on_home` are the bindings
    each penguin's arrival at its spot calls."""
    ice, fence = "#cfe6f5", "#8a6a4a"
    out = annex_ground(origin, "#f2f7fb", "#d5e3ec")
    out += zones("Penguin", at(origin, 6.5, 0, 8), 4.5)
    spots = [at(origin, 12.6, 0, 16.6), at(origin, 14.0, 0, 17.2), at(origin, 15.4, 0, 16.6)]
    for i, p in enumerate([at(origin, 5, 0, 7), at(origin, 8, 0, 9.5), at(origin, 6.5, 0, 5)]):
        out.append({"id": "penguin%d" % i, "name": "Penguin %d" % i, "template": "Penguin", "position": p,
                    "rotation": [0, (60 + 97 * i) % 360, 0], "components": [
                        {"type": "AI_Navigation", "randomPatrol": {"patrolZone": "#PenguinPatrol:RandomPatrolZone"}},
                        {"type": "WaitAtPointBehaviour", "waitingPoint": "#penSpot%d" % i,
                         "onPointReached": list(on_home)}]})
    # The pen: a fence open to the south-west, the waiting point's volume inside it and a spot for
    # each penguin, all facing the opening.
    pen = snow_pen(origin)
    out.append(obj("Penguin Pen", id="pen", position=pen, children=[
        part("Ice", "cylinder", [5.2, 0.02, 3.6], ice, position=[0, 0.01, 0.6]),
        obj("Fence Back", layer="Props", position=[0, 0.35, 2.6], components=[
            mesh("box", [5.6, 0.7, 0.15], fence), {"type": "BoxCollider", "size": [5.6, 0.7, 0.15]}]),
        obj("Fence East", layer="Props", position=[2.75, 0.35, 0.6], components=[
            mesh("box", [0.15, 0.7, 4.0], fence), {"type": "BoxCollider", "size": [0.15, 0.7, 4.0]}]),
        obj("Fence West", layer="Props", position=[-2.75, 0.35, 1.6], components=[
            mesh("box", [0.15, 0.7, 2.0], fence), {"type": "BoxCollider", "size": [0.15, 0.7, 2.0]}]),
        obj("Igloo", layer="Props", position=[0, 0, 3.8], components=[
            mesh("sphere", [2.4, 2.4, 2.4], "#ffffff"), {"type": "SphereCollider", "radius": 1.0}]),
        obj("Waiting Point", id="penVolume", layer="Triggers", position=[0, 1, 0.8], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [5.2, 2, 3.2]},
            {"type": "CustomTrigger", "layers": ["Creatures"]},
            {"type": "AIWaitingPoint", "trigger": "#penVolume:CustomTrigger"}]),
    ]))
    out += [obj("Pen Spot %d" % i, id="penSpot%d" % i, position=p, rotation=[0, 205 - 25 * i, 0])
            for i, p in enumerate(spots)]
    out += [obj("Snowman", layer="Props", position=at(origin, 3, 0, 14), components=[{"type": "SphereCollider", "radius": 0.5, "center": [0, 0.5, 0]}],
                children=[obj("Base", position=[0, 0.5, 0], components=[mesh("sphere", [1.0, 1.0, 1.0], "#ffffff")]),
                          obj("Top", position=[0, 1.25, 0], components=[mesh("sphere", [0.62, 0.62, 0.62], "#ffffff")]),
                          obj("Nose", position=[0, 1.27, 0.32], rotation=[90, 0, 0], components=[mesh("cone", [0.08, 0.22, 0.08], ORANGE)])])]
    out.append(walkable_surface())
    return out


def cemetery_corner(origin=(12, 0, -6)):
    """The cemetery's annex (origin at its south-west corner): the crab side-steps between three
    graves with bones on its shell; vacuuming all three off makes it blow bubbles, and it sparkles
    when they have all grown back."""
    stone = "#8c8f93"
    out = annex_ground(origin, "#676b57", "#565a48")
    points = [at(origin, 5, 0, 6), at(origin, 10, 0, 9), at(origin, 6, 0, 12)]
    out.append(obj("Crab Walk", id="crabWalk", components=[{"type": "FixedPatrolZone"}],
                   children=[obj("Stop %d" % i, position=p) for i, p in enumerate(points)]))
    out.append({"id": "crab", "name": "Crab", "template": "Crab", "position": points[0], "rotation": [0, 90, 0],
                "components": [{"type": "AI_Navigation", "fixedPatrol": {"patrolZone": "#crabWalk:FixedPatrolZone"}}]})
    for i, (x, z, turn) in enumerate([(3, 9, 8), (8.5, 4, -6), (12.5, 12, 4), (8, 15, 10)]):
        out.append(obj("Grave %d" % i, layer="Props", position=at(origin, x, 0, z), rotation=[0, turn, 0], components=[
            mesh("box", [0.8, 1.1, 0.22], stone), {"type": "BoxCollider", "size": [0.8, 1.1, 0.22], "center": [0, 0.55, 0]}],
            children=[obj("Top", position=[0, 1.1, 0], rotation=[90, 0, 0], components=[mesh("cylinder", [0.8, 0.22, 0.8], stone)]),
                      part("Mound", "sphere", [0.9, 0.2, 1.5], "#5a4b3c", position=[0, 0.06, -0.8])]))
    out.append(part("Puddle", "cylinder", [3.0, 0.02, 2.2], "#5d6b78", position=at(origin, 7.5, 0.01, 9)))
    out.append(walkable_surface())
    return out
