"""Travel and mounts: the dinosaur (simple shapes, idle, run and attack animations, its saddle, horn
and hop-off button), travel stations with their floating buttons, air balloons, and a mine cart on
a looped track. Each level places its corner with one call:

  desert:   desert_corner()    the dinosaur's valley west of the strip: boulders only its horn
                               breaks, fossils only it can dig out, a dig that wants their bones,
                               and stations linking the strip's start with the valley
  snow:     snow_corner()      a balloon up to an ice shelf no one can climb, a beacon up there,
                               and a second balloon back down
  cemetery: cemetery_corner()  a fenced graveyard east of the strip reached only by station, with
                               a crypt that wants bones and a mine cart looping round the graves

Each corner function returns (objects, consumers): the objects to add, and the consumer
references the level's ResourceConsumersManager must list. Standard library only."""
import math
import random

from gen_common import mesh, obj, rect, write

from levels.builders import kind, tuft

# ---------------------------------------------------------------------------------------------
# Small pieces.


def shaped(name, shape, size, colour, **kw):
    """A mesh of the given extents on an object of its own. The mesh library makes spheres round
    and cylinders and cones circular, so uneven ones are unit meshes stretched by the object's
    scale (an object with no children, so that nothing else stretches)."""
    x, y, z = size
    even = x == y == z if shape == "sphere" else x == z
    if even:
        return obj(name, components=[mesh(shape, size, colour)], **kw)
    return obj(name, scale=[x, y, z], components=[mesh(shape, [1, 1, 1], colour)], **kw)


def yaw_towards(dx, dz):
    """The yaw (degrees) that turns +Z to face (dx, dz): 90 faces +X."""
    return round(math.degrees(math.atan2(dx, dz)), 2)


def slab(name, x0, x1, z0, z1, colour, side, top=0.0, depth=1.0):
    """Walkable ground from x0..x1, z0..z1 with its top at `top`, and an earthen skirt below."""
    cx, cz, sx, sz = (x0 + x1) / 2, (z0 + z1) / 2, abs(x1 - x0), abs(z1 - z0)
    return [
        obj(name, layer="Ground", position=[cx, top - depth / 2, cz], components=[
            mesh("box", [sx, depth, sz], colour), {"type": "BoxCollider", "size": [sx, depth, sz]}]),
        obj(name + " Skirt", position=[cx, top - depth - 1.5, cz], components=[
            mesh("box", [sx - 0.3, 3.0, sz - 0.3], side)]),
    ]


def wall(name, x0, x1, z0, z1, height, colour, layer="Props"):
    """A block nobody walks through or climbs."""
    cx, cz, sx, sz = (x0 + x1) / 2, (z0 + z1) / 2, abs(x1 - x0), abs(z1 - z0)
    return obj(name, layer=layer, position=[cx, height / 2, cz], components=[
        mesh("box", [sx, height, sz], colour), {"type": "BoxCollider", "size": [sx, height, sz]}])


def list_consumers(level, refs):
    """Adds `refs` to the level's own consumers registry (the strip levels bring an empty one)."""
    for o in level["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "ResourceConsumersManager":
                c.setdefault("ResourceConsumers", []).extend(refs)
                return
    level["objects"].append(obj("Consumers", components=[{"type": "ResourceConsumersManager", "ResourceConsumers": list(refs)}]))


def consume_zone(id_, name, pos, needs):
    return {"id": id_, "name": name, "template": "ConsumeZone", "position": pos, "components": [
        {"type": "ResourceConsumer", "requiredResources": [{"resource": kind(k), "amount": a} for k, a in needs]}]}


def filler(id_, consumer, pieces, pos, children=()):
    """Pieces that appear one after another as `consumer` is fed (they start hidden)."""
    return obj("%s Display" % id_, id=id_, position=pos, components=[
        {"type": "ConsumerContainerFiller", "consumer": consumer, "containerObjects": ["#%s_%d" % (id_, i) for i in range(len(pieces))]}],
        children=[dict(p, id="%s_%d" % (id_, i), active=False) for i, p in enumerate(pieces)] + list(children))


# ---------------------------------------------------------------------------------------------
# The dinosaur. Its root carries the body, hovering 1 m (plus the probe's radius) above the ground;
# "Body" is what turns toward where it goes, with the animator, the horn and the rider's seat.

DINO_SKIN, DINO_BELLY, DINO_FRILL, DINO_HORN, DINO_SPOTS = "#5f9e4f", "#d8d2a0", "#e07b39", "#f4ead0", "#47803c"
DINO_HOVER = 1.3  # the root's height over the ground it rests on


def dino_leg(name, x, z):
    return obj(name, position=[x, -0.35, z], children=[
        obj("Thigh", position=[0, -0.25, 0], components=[mesh("capsule", [0.42, 0.7, 0.42], DINO_SKIN)]),
        shaped("Foot", "sphere", [0.42, 0.22, 0.55], DINO_SPOTS, position=[0, -0.62, 0.08]),
    ])


def dino_template():
    head = obj("Head", position=[0, 0.25, 1.25], children=[
        shaped("Skull", "sphere", [0.9, 0.75, 1.0], DINO_SKIN),
        shaped("Snout", "sphere", [0.6, 0.45, 0.6], DINO_SKIN, position=[0, -0.12, 0.45]),
        shaped("Beak", "cone", [0.32, 0.3, 0.28], DINO_HORN, position=[0, -0.22, 0.72], rotation=[90, 0, 0]),
        obj("Nose Horn", position=[0, 0.12, 0.72], rotation=[70, 0, 0], components=[mesh("cone", [0.22, 0.5, 0.22], DINO_HORN)]),
        obj("Brow Horn L", position=[-0.24, 0.38, 0.25], rotation=[60, 0, -12], components=[mesh("cone", [0.16, 0.75, 0.16], DINO_HORN)]),
        obj("Brow Horn R", position=[0.24, 0.38, 0.25], rotation=[60, 0, 12], components=[mesh("cone", [0.16, 0.75, 0.16], DINO_HORN)]),
        shaped("Frill", "cylinder", [1.5, 0.12, 1.3], DINO_FRILL, position=[0, 0.28, -0.3], rotation=[-65, 0, 0]),
        shaped("Eye L", "sphere", [0.13, 0.15, 0.13], "#1b1b1b", position=[-0.36, 0.1, 0.22]),
        shaped("Eye R", "sphere", [0.13, 0.15, 0.13], "#1b1b1b", position=[0.36, 0.1, 0.22]),
    ])
    body = obj("Body", id="dinoBody", components=[
        {"type": "Animator", "controller": "@data/anim/dino.json"},
        {"type": "DinoHornBreaker", "hornTrigger": "#dinoHorn:CustomTrigger", "resourceSensor": "#dinoSensor:CustomTrigger",
         "dinoController": "#dino:DinoController", "shakeCameraOnHit": True,
         "onAttack": [{"target": "#dino:DinoController", "method": "PlayRunSFX"}],
         "onResourceAttacked": [{"target": "#dinoHit:ParticleSystem", "method": "Play"}]},
    ], children=[
        obj("Future Ground Probe", id="dinoAhead", position=[0, 0, 1.8]),
        obj("Torso", rotation=[90, 0, 0], components=[mesh("capsule", [1.25, 2.3, 1.1], DINO_SKIN)]),
        obj("Belly", position=[0, -0.28, 0.05], rotation=[90, 0, 0], components=[mesh("capsule", [0.95, 1.8, 0.7], DINO_BELLY)]),
        shaped("Back Plate A", "sphere", [0.3, 0.25, 0.45], DINO_SPOTS, position=[0, 0.55, -0.35]),
        shaped("Back Plate B", "sphere", [0.25, 0.2, 0.35], DINO_SPOTS, position=[0, 0.5, -0.85]),
        obj("Blanket", position=[0, 0.55, 0.1], components=[mesh("box", [1.15, 0.08, 0.8], "#c0392b")]),
        obj("Blanket Trim", position=[0, 0.5, 0.1], components=[mesh("box", [1.2, 0.06, 0.84], "#ffd24a")]),
        head,
        obj("Tail", position=[0, -0.05, -1.15], children=[
            shaped("Tail Mesh", "cone", [0.55, 1.4, 0.45], DINO_SKIN, position=[0, 0, -0.6], rotation=[-95, 0, 0])]),
        dino_leg("Leg FL", -0.42, 0.6), dino_leg("Leg FR", 0.42, 0.6), dino_leg("Leg BL", -0.42, -0.6), dino_leg("Leg BR", 0.42, -0.6),
        # The rider sits high enough that the rider's own body never touches the dinosaur's.
        obj("Saddle", id="dinoSaddle", position=[0, 1.22, -0.1]),
        obj("Horn Reach", id="dinoHorn", layer="Triggers", position=[0, 0.1, 1.95], components=[
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.55},
            {"type": "CustomTrigger", "layers": ["Resources"]}]),
        obj("Strike Sensor", id="dinoSensor", layer="Triggers", position=[0, 0, 2.0], components=[
            {"type": "SphereCollider", "isTrigger": True, "radius": 1.3},
            {"type": "CustomTrigger", "layers": ["Resources"]}]),
        obj("Hit Dust", id="dinoHit", position=[0, -0.3, 2.1], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.2, "emissionRate": 120,
             "startLifetime": [0.4, 0.7], "startSpeed": [2, 4], "startSize": [0.2, 0.4], "startColor": "#e8d2a0",
             "endColor": [0.9, 0.8, 0.6, 0], "coneAngle": 70, "gravityModifier": 0.6}]),
    ])
    ride_button = obj("Hop Off Button", id="dinoHopOff", components=[
        rect(anchorMin=[1, 0], anchorMax=[1, 0], pivot=[1, 0], anchoredPosition=[-60, 60], sizeDelta=[300, 110]),
        {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#c0392bee"},
        {"type": "UIButton", "targetGraphic": "#dinoHopOff:UIImage",
         "OnClick": [{"target": "#dino:DinoMount", "method": "Dismount"}]},
    ], children=[obj("Label", components=[rect(sizeDelta=[280, 100]),
                                          {"type": "UIText", "text": "<b>Hop off</b>", "fontSize": 46, "color": "#fff6d8"}])])
    mount_pad = obj("Mount Pad", id="dinoMountPad", layer="Triggers", position=[2.4, -DINO_HOVER, 0], components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [1.6, 2.2, 1.6], "center": [0, 1.1, 0]},
        {"type": "CustomTrigger", "layers": ["Player"], "OnEnter": [{"target": "#dino:DinoMount", "method": "Mount"}]},
    ], children=[
        obj("Pad", position=[0, 0.04, 0], components=[mesh("cylinder", [1.5, 0.06, 1.5], "#ffd24a")]),
        obj("Pad Inner", position=[0, 0.06, 0], components=[mesh("cylinder", [1.1, 0.06, 1.1], "#fff3b0")]),
        obj("Step", position=[0, 0.25, 0], components=[mesh("box", [0.6, 0.3, 0.5], "#8a5a34")]),
        obj("Glow", position=[0, 0.2, 0], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "emissionRate": 8, "startLifetime": [0.8, 1.2], "startSpeed": [0.4, 0.8],
             "startSize": [0.08, 0.14], "startColor": "#fff3a0", "endColor": [1, 0.9, 0.4, 0], "coneAngle": 20,
             "shapeRadius": 0.6, "additive": True}]),
    ])
    root = obj("Dino", id="dino", layer="Creatures", components=[
        {"type": "SphereCollider", "radius": 0.75},
        {"type": "RigidBody", "mass": 10, "useGravity": False, "constraints": "FreezeRotation"},
        {"type": "DinoController", "maxMovementSpeed": 6, "playerHeight": DINO_HOVER - 0.3,
         "groundLayers": ["Default", "Ground", "Props"], "groundRaycasterTransform": "#dinoProbe",
         "futureGroundRaycasterTransform": "#dinoAhead", "playerTransform": "#dinoBody", "animator": "#dinoBody:Animator",
         "runSFX": "@data/sfx/dino_snort.json",
         "OnRunBegin": [{"target": "#dino:DinoController", "method": "PlayRunSFX"}]},
        {"type": "DinoMount", "dino": "#dino:DinoController", "saddle": "#dinoSaddle", "dismountPosition": "#dinoDismount",
         "mountTriggerGO": "#dinoMountPad", "dismountTriggerGO": "#dinoHopOff", "mountAvailableOnStart": True,
         "mountVFX": ["#dinoDust:ParticleSystem"], "dismountVFX": ["#dinoDust:ParticleSystem"],
         "OnDismount": [{"target": "#dino:DinoMount", "method": "EnableMount"}]},
        {"type": "AudioSource", "clip": "audio/sfx/dino_step.wav", "loop": True, "volume": 0.55, "output": "Effects"},
        {"type": "MountSFX", "dinoController": "#dino:DinoController", "footStepsSource": "#dino:AudioSource"},
    ], children=[
        obj("Ground Probe", id="dinoProbe"),
        body,
        mount_pad,
        # Beside the dinosaur, on the far side from the pad, so a rider put down is not mounted again.
        obj("Dismount Point", id="dinoDismount", position=[-2.4, 1.08 - DINO_HOVER, 0]),
        obj("Dust", id="dinoDust", position=[0, -1.1, 0], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.25, "emissionRate": 90,
             "startLifetime": [0.5, 0.9], "startSpeed": [1, 2.5], "startSize": [0.25, 0.45], "startColor": "#f0e0b8",
             "endColor": [0.95, 0.88, 0.7, 0], "coneAngle": 80, "shapeRadius": 1.0}]),
        obj("Ride Canvas", components=[
            rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 20}],
            children=[ride_button]),
    ])
    write("templates/Dino.json", {"objects": [root]})


def dino_animations():
    def track(path, prop, keys, mode="Smooth"):
        return {"path": path, "property": prop, "mode": mode, "keys": keys}

    legs = ("Leg FL", "Leg FR", "Leg BL", "Leg BR")
    write("data/anim/dino_idle.json", {"type": "AnimationClip", "length": 2.4, "loop": True, "tracks": [
        track("Torso", "scale.x", [[0, 1], [1.2, 1.04], [2.4, 1]]),
        track("Head", "rotation.x", [[0, 0], [1.2, 6], [2.4, 0]]),
        track("Head", "rotation.y", [[0, -6], [1.2, 6], [2.4, -6]]),
        track("Tail", "rotation.y", [[0, -10], [1.2, 10], [2.4, -10]]),
    ]})
    swing = 34
    run = [track("Torso", "rotation.z", [[0, -3], [0.225, 3], [0.45, -3]]),
           track("Head", "rotation.x", [[0, -4], [0.225, 4], [0.45, -4]]),
           track("Tail", "rotation.y", [[0, 14], [0.225, -14], [0.45, 14]]),
           track("Saddle", "position.y", [[0, 1.22], [0.1125, 1.28], [0.225, 1.22], [0.3375, 1.28], [0.45, 1.22]])]
    for name, phase in zip(legs, (1, -1, -1, 1)):
        run.append(track(name, "rotation.x", [[0, swing * phase], [0.225, -swing * phase], [0.45, swing * phase]]))
    # Two footfalls a cycle: the step loop's two thumps.
    write("data/anim/dino_run.json", {"type": "AnimationClip", "length": 0.45, "loop": True, "tracks": run})
    # Rear back, then drive the horn forward; the strike is where the horn is furthest out.
    write("data/anim/dino_attack.json", {"type": "AnimationClip", "length": 0.6, "loop": False, "tracks": [
        track("Head", "rotation.x", [[0, 0], [0.15, -22], [0.28, 28], [0.45, 10], [0.6, 0]]),
        track("Head", "position.z", [[0, 1.25], [0.15, 1.1], [0.28, 1.6], [0.45, 1.4], [0.6, 1.25]]),
        track("Torso", "rotation.x", [[0, 90], [0.15, 84], [0.28, 96], [0.6, 90]]),
    ], "events": [{"time": 0.28, "method": "TriggerResourceSensor"}]})
    write("data/anim/dino.json", {
        "type": "AnimatorController",
        "parameters": [{"name": "Move Blend", "type": "Float"}, {"name": "Attack", "type": "Trigger"}],
        "states": [
            {"name": "Move", "blend": {"parameter": "Move Blend", "motions": [
                {"threshold": 0, "clip": "@data/anim/dino_idle.json"},
                {"threshold": 1, "clip": "@data/anim/dino_run.json"}]}},
            {"name": "Attack", "clip": "@data/anim/dino_attack.json"}],
        "transitions": [
            {"from": "Any", "to": "Attack", "conditions": [{"parameter": "Attack", "mode": "Trigger"}], "duration": 0.05},
            {"from": "Attack", "to": "Move", "exitTime": 1, "duration": 0.15}],
        "defaultState": "Move"})
    write("data/sfx/dino_snort.json", {"type": "SFXClip", "clips": ["audio/sfx/dino_roar.wav"],
                                       "volume": [0.35, 0.5], "pitch": [1.1, 1.3], "audioMixer": "Effects"})


# ---------------------------------------------------------------------------------------------
# Travel stations: a pad with a signpost; stepping on it opens the overview with a button over
# every station it reaches. The button template floats over its station on a screen canvas.

def button_template():
    root = obj("Station Button", id="button", components=[
        rect(anchorMin=[0, 0], anchorMax=[0, 0], pivot=[0.5, 0], sizeDelta=[340, 100]),
        {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#2f6f4fee"},
        {"type": "FastTravelButton", "targetGraphic": "#button:UIImage",
         "OnClick": [{"target": "#button:FastTravelButton", "method": "TransportPlayerToStation"}]},
    ], children=[
        obj("Label", components=[rect(sizeDelta=[320, 90]),
                                 {"type": "UIText", "text": "", "fontSize": 42, "color": "#fff6d8"}]),
        obj("Pin", components=[rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], anchoredPosition=[0, -22], sizeDelta=[36, 36]),
                               {"type": "UIImage", "sprite": "sprites/circle.png", "color": "#ffd24aff", "raycastTarget": False}]),
    ])
    write("templates/FastTravelButton.json", {"objects": [root]})


def station_template():
    posts = [obj("Post %d" % i, position=[1.15 * math.cos(a), 0.6, 1.15 * math.sin(a)],
                 components=[mesh("cylinder", [0.12, 1.2, 0.12], "#6b4a2b")])
             for i, a in enumerate([math.pi * (0.25 + 0.5 * k) for k in range(4)])]
    root = obj("Travel Station", id="station", layer="Triggers", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [2.2, 2.5, 2.2], "center": [0, 1.25, 0]},
        {"type": "CustomTrigger", "layers": ["Player"]},
        {"type": "FastTravelStation", "travelPoint": "#point", "buttonTemplate": "FastTravelButton"},
    ], children=[
        obj("Platform", layer="Default", position=[0, 0.04, 0], components=[mesh("cylinder", [2.6, 0.08, 2.6], "#3d6fb8")]),
        obj("Platform Ring", layer="Default", position=[0, 0.07, 0], components=[mesh("cylinder", [2.1, 0.06, 2.1], "#9fd3f5")]),
        obj("Signpost", layer="Default", position=[0, 1.3, -1.5], components=[mesh("cylinder", [0.16, 2.6, 0.16], "#6b4a2b")],
            children=[obj("Board", position=[0, 0.9, 0.1], components=[mesh("box", [1.4, 0.7, 0.08], "#f4ead0")]),
                      shaped("Map Mark", "sphere", [0.18, 0.18, 0.05], "#e0483c", position=[0.2, 0.95, 0.16]),
                      obj("Route", position=[-0.2, 0.85, 0.15], rotation=[0, 0, 30], components=[mesh("box", [0.7, 0.05, 0.03], "#3d6fb8")])]),
        obj("Sparkles", layer="Default", position=[0, 0.2, 0], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "emissionRate": 10, "startLifetime": [1.0, 1.6], "startSpeed": [0.5, 1.0],
             "startSize": [0.08, 0.15], "startColor": "#bfe8ff", "endColor": [0.7, 0.9, 1, 0], "coneAngle": 10,
             "shapeRadius": 1.0, "additive": True}]),
    ] + posts + [
        # Where a traveller to this station arrives: in front of it, outside its volume, so arriving
        # does not open the choice again.
        obj("Travel Point", id="point", layer="Default", position=[0, 1.1, 2.6]),
    ])
    write("templates/TravelStation.json", {"objects": [root]})


def station(id_, name, pos, facing, targets, canvas, view):
    return {"id": id_, "name": name, "template": "TravelStation", "position": pos, "rotation": [0, facing, 0],
            "components": [{"type": "FastTravelStation", "stationName": name, "fastTravelCanvas": canvas,
                            "targetVCam": view, "targetStations": ["#%s:FastTravelStation" % t for t in targets]}]}


def overview(id_, pos, look_at, fov=55):
    dx, dy, dz = look_at[0] - pos[0], look_at[1] - pos[1], look_at[2] - pos[2]
    pitch = round(math.degrees(math.atan2(-dy, math.hypot(dx, dz))), 2)
    # Below every other camera until a station makes it live.
    return obj("%s Camera" % id_, id=id_, position=pos, rotation=[pitch, yaw_towards(dx, dz), 0], components=[
        {"type": "VirtualCamera", "priority": 0, "body": "Fixed", "aim": "None", "lens": {"fieldOfView": fov}}])


def travel_canvas(id_):
    return obj("Travel Canvas", id=id_, components=[
        rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 30}])


# ---------------------------------------------------------------------------------------------
# Air balloons: a basket on the ground with a door gap at its front (+Z), an envelope above. The
# root is a kinematic body that the balloon moves; the carry volume parents the player to it.

def balloon_template():
    # A band just proud of the envelope round its middle, and one lower down.
    stripes = [shaped("Band", "sphere", [4.62, 1.0, 4.62], "#ffd24a", position=[0, 5.6, 0]),
               shaped("Low Band", "sphere", [3.9, 0.55, 3.9], "#3d8bfd", position=[0, 4.35, 0])]
    wall_h, floor_top = 1.1, 0.2
    walls = [
        obj("Wall Back", position=[0, floor_top + wall_h / 2, -1.25], components=[
            mesh("box", [2.6, wall_h, 0.12], "#a8743f"), {"type": "BoxCollider", "size": [2.6, wall_h, 0.12]}]),
        obj("Wall Left", position=[-1.25, floor_top + wall_h / 2, 0], components=[
            mesh("box", [0.12, wall_h, 2.6], "#a8743f"), {"type": "BoxCollider", "size": [0.12, wall_h, 2.6]}]),
        obj("Wall Right", position=[1.25, floor_top + wall_h / 2, 0], components=[
            mesh("box", [0.12, wall_h, 2.6], "#a8743f"), {"type": "BoxCollider", "size": [0.12, wall_h, 2.6]}]),
        obj("Door Post L", position=[-0.95, floor_top + wall_h / 2, 1.25], components=[
            mesh("box", [0.5, wall_h, 0.12], "#a8743f"), {"type": "BoxCollider", "size": [0.5, wall_h, 0.12]}]),
        obj("Door Post R", position=[0.95, floor_top + wall_h / 2, 1.25], components=[
            mesh("box", [0.5, wall_h, 0.12], "#a8743f"), {"type": "BoxCollider", "size": [0.5, wall_h, 0.12]}]),
        obj("Door", id="door", position=[0, floor_top + wall_h / 2, 1.25], components=[
            mesh("box", [1.4, wall_h, 0.1], "#7a5230"), {"type": "BoxCollider", "size": [1.4, wall_h, 0.1]}]),
    ]
    ropes = [obj("Rope %d" % i, position=[1.1 * sx, 2.5, 1.1 * sz], rotation=[-14 * sz, 0, 14 * sx],
                 components=[mesh("cylinder", [0.05, 3.0, 0.05], "#5a3a22")]) for i, (sx, sz) in enumerate([(1, 1), (-1, 1), (1, -1), (-1, -1)])]
    root = obj("Air Balloon", id="balloon", components=[
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "FastTravelAirBalloon", "trigger": "#basketZone:CustomTrigger", "doorGO": "#door",
         "departDuration": 4, "arrivalDuration": 4, "blinkInDuration": 0.45, "blinkOutDuration": 0.45,
         "remainInBlinkDuration": 0.25,
         "onDepartEvent": [{"target": "#burner:ParticleSystem", "method": "Play"}]},
        # The burner roars while the balloon moves.
        {"type": "AudioSource", "clip": "audio/sfx/balloon_burner.wav", "loop": True, "volume": 0.0, "output": "Effects"},
        {"type": "CubeFX_Controller", "audioSource": "#balloon:AudioSource", "moveThresholdLimit": 0.3,
         "audioLerpInScale": 0.6, "audioLerpOutScale": 0.6, "audioVolume": 0.45},
    ], children=[
        obj("Basket Floor", layer="Ground", position=[0, floor_top / 2, 0], components=[
            mesh("box", [2.6, floor_top, 2.6], "#8a5a34"), {"type": "BoxCollider", "size": [2.6, floor_top, 2.6]}]),
        obj("Basket Rim", position=[0, floor_top + wall_h, 0], components=[mesh("box", [2.7, 0.1, 2.7], "#6b4a2b")]),
        shaped("Envelope", "sphere", [4.5, 4.2, 4.5], "#e0483c", position=[0, 5.6, 0]),
        obj("Envelope Mouth", position=[0, 3.5, 0], components=[mesh("cone", [1.2, 0.9, 1.2], "#e0483c")], rotation=[180, 0, 0]),
        obj("Burner", position=[0, 3.0, 0], components=[mesh("cylinder", [0.4, 0.3, 0.4], "#4a4a4a")], children=[
            obj("Flame", id="burner", position=[0, 0.2, 0], rotation=[-90, 0, 0], components=[
                {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 2.5, "emissionRate": 60,
                 "startLifetime": [0.25, 0.45],
                 "startSpeed": [2, 3.5], "startSize": [0.15, 0.3], "startColor": "#ffcf5a", "endColor": [1, 0.35, 0.1, 0],
                 "coneAngle": 12, "additive": True}])]),
        # Small enough that whoever sets it off stands well inside, clear of the closing door.
        obj("Basket Zone", id="basketZone", layer="Triggers", position=[0, 1.0, 0], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [0.8, 1.6, 0.8]},
            {"type": "CustomTrigger", "layers": ["Player"]}]),
        obj("Carry Zone", id="carryZone", layer="Triggers", position=[0, 1.1, 0], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.3, 1.8, 2.3]},
            {"type": "CustomTrigger", "layers": ["Player"]},
            {"type": "ParentPlayerToTransform", "parentTrigger": "#carryZone:CustomTrigger", "targetParent": "#balloon"}]),
    ] + walls + ropes + stripes)
    write("templates/AirBalloon.json", {"objects": [root]})


def balloon(id_, name, dock, facing, depart, teleport, arrival):
    """A balloon docked at `dock` (its door facing `facing` degrees) and its three route points,
    which stand apart from it so that moving the balloon does not move them."""
    points = [obj("%s Depart" % name, id=id_ + "_depart", position=depart),
              obj("%s Teleport" % name, id=id_ + "_teleport", position=teleport),
              obj("%s Arrival" % name, id=id_ + "_arrival", position=arrival)]
    return [{"id": id_, "name": name, "template": "AirBalloon", "position": dock, "rotation": [0, facing, 0],
             "components": [{"type": "FastTravelAirBalloon", "departPoint": "#%s_depart" % id_,
                             "teleportationPoint": "#%s_teleport" % id_, "arrivalPoint": "#%s_arrival" % id_}]}] + points


# ---------------------------------------------------------------------------------------------
# Horn-only resources of the dinosaur's valley.

def horn_boulder(id_, name, pos, colour="#b9834f"):
    """A boulder blocking the way: the vacuum cannot take it and nobody walks through it; the horn
    breaks it for good (it never grows back, so the way stays open)."""
    pieces = [obj("Piece %d" % i, id="%s_k%d" % (id_, i), layer="Props", position=p, components=[
        mesh("sphere", [0.55, 0.55, 0.55], colour), {"type": "SphereCollider", "radius": 0.25},
        {"type": "RigidBody", "mass": 1, "isKinematic": True}])
        for i, p in enumerate([[-0.5, 0.5, 0], [0.5, 0.6, 0.2], [0, 1.3, -0.2], [0.3, 0.4, -0.5], [-0.3, 1.0, 0.4]])]
    return obj(name, id=id_, layer="Resources", position=pos, components=[
        {"type": "SphereCollider", "radius": 1.2, "center": [0, 1.0, 0]},
        {"type": "SingleResource", "resourceElement": {"resource": kind("stone"), "amount": 3}, "rechargeTime": 10,
         "requiredHarvesterLevel": 1, "vacuumGather": False, "autoRecharge": False, "resourceGO": "#%s_m" % id_,
         "resoureceUIESpawnPoint": "#%s_p" % id_, "resourceCollider": "#%s:SphereCollider" % id_,
         "chunksSpawnForce": 0.35, "torque": 0.005, "depletSFX": "@data/sfx/splash.json",
         "OnResourceDepleted": [{"target": "#%s:DestructableResource" % id_, "method": "DestroyResource"}]},
        {"type": "DestructableResource", "destructableParent": "#%s_d" % id_,
         "destructableChunks": ["#%s_k%d" % (id_, i) for i in range(5)], "scaleToZero": True, "durationToZeroScale": 2.5},
    ], children=[
        obj("Popup Point", id="%s_p" % id_, position=[0, 2.8, 0]),
        obj("Model", id="%s_m" % id_, children=[
            # Solid to walkers and the dinosaur alike, but not ground to stand on.
            obj("Blocker", layer="Ignore Raycast", position=[0, 1.3, 0], components=[
                {"type": "BoxCollider", "size": [2.5, 2.6, 1.8]}]),
            shaped("Rock", "sphere", [2.5, 2.2, 1.9], colour, position=[0, 1.05, 0]),
            shaped("Rock Top", "sphere", [1.4, 1.1, 1.2], "#a5703f", position=[0.3, 2.0, 0.1]),
            obj("Crack", position=[-0.2, 1.3, 0.9], rotation=[0, 0, 60], components=[mesh("box", [1.2, 0.08, 0.06], "#5a3a22")]),
        ]),
        obj("Pieces", id="%s_d" % id_, children=pieces),
    ])


def fossil(id_, name, pos, rot):
    """A fossil bed: a rock slab with bones showing, which only the horn digs out; it shows again
    after a while."""
    ribs = [obj("Rib %d" % i, position=[-0.45 + 0.3 * i, 0.55, 0], rotation=[0, 0, 90], children=[
        obj("Arch", position=[0, 0, 0], rotation=[0, 0, 0], components=[mesh("cylinder", [0.9, 0.14, 0.9], "#f4ead0")])])
        for i in range(4)]
    return obj(name, id=id_, layer="Resources", position=pos, rotation=[0, rot, 0], components=[
        {"type": "SphereCollider", "radius": 0.95, "center": [0, 0.6, 0]},
        {"type": "SingleResource", "resourceElement": {"resource": kind("bones"), "amount": 4}, "rechargeTime": 25,
         "requiredHarvesterLevel": 1, "vacuumGather": False, "resourceGO": "#%s_m" % id_,
         "resoureceUIESpawnPoint": "#%s_p" % id_, "resourceCollider": "#%s:SphereCollider" % id_,
         "chunksSpawnForce": 0.3, "torque": 0.005, "depletSFX": "@data/sfx/splash.json"},
    ], children=[
        obj("Popup Point", id="%s_p" % id_, position=[0, 2.0, 0]),
        obj("Model", id="%s_m" % id_, children=[
            shaped("Slab", "sphere", [2.3, 0.55, 1.8], "#a5703f", position=[0, 0.2, 0]),
            shaped("Bed", "cylinder", [1.7, 0.12, 1.3], "#c99a55", position=[0, 0.38, 0]),
            obj("Spine", position=[0, 0.5, 0], rotation=[0, 0, 90], components=[mesh("capsule", [0.16, 1.6, 0.16], "#f4ead0")]),
            shaped("Skull", "sphere", [0.55, 0.42, 0.5], "#f4ead0", position=[1.0, 0.62, 0]),
            obj("Skull Horn", position=[1.25, 0.85, 0], rotation=[0, 0, -60], components=[mesh("cone", [0.14, 0.4, 0.14], "#e8dcc0")]),
            shaped("Eye Hole", "sphere", [0.12, 0.12, 0.08], "#5a3a22", position=[1.12, 0.7, 0.2]),
        ] + ribs),
    ])


# ---------------------------------------------------------------------------------------------
# Desert: the dinosaur's valley west of the strip (x from the strip's edge to 28 m further west).

def desert_corner(origin=(-12.0, 0.0, 0.0)):
    ox, oy, oz = origin

    def at(x, y, z):
        """A point `x` metres west of the strip's edge (positive x goes west), `z` along it."""
        return [round(ox - x, 3), round(oy + y, 3), round(oz + z, 3)]

    sand, side, rock = "#e2b872", "#c99a55", "#b07a48"
    objects = slab("Dino Valley", ox - 28, ox, oz - 4, oz + 46, sand, side, top=oy)
    # The ridge that closes the fossil field, with a gap the boulders block.
    objects += [
        wall("Ridge West", ox - 28, ox - 14.5, oz + 26, oz + 28, 3.2, rock),
        wall("Ridge East", ox - 9.5, ox, oz + 26, oz + 28, 3.2, rock),
        horn_boulder("tr_boulder0", "Gap Boulder West", at(13.25, 0, 27)),
        horn_boulder("tr_boulder1", "Gap Boulder East", at(10.75, 0, 27)),
    ]
    for i, (x, z, s) in enumerate([(3, 27.2, 1.3), (7, 26.8, 1.6), (18, 27.3, 1.5), (23, 26.9, 1.2), (26.5, 27, 1.4)]):
        objects.append(shaped("Ridge Rock %d" % i, "sphere", [2.4 * s, 1.4 * s, 2.2 * s], "#a5703f", position=at(x, 3.0, z)))
    objects += [fossil("tr_fossil%d" % i, "Fossil Bed %d" % (i + 1), at(x, 0, z), r) for i, (x, z, r) in
                enumerate([(12, 33, 20), (18, 38, 110), (6, 39, 200), (15, 43.5, 300)])]
    # The dinosaur, facing the ridge, its mount pad toward the strip.
    objects.append({"id": "tr_dino", "name": "Dinosaur", "template": "Dino", "position": at(5.5, DINO_HOVER, 7)})
    objects += [
        obj("Dino Trough", position=at(5.5, 0.3, 3.2), components=[mesh("box", [2.6, 0.6, 0.9], "#8a5a34")],
            children=[obj("Water", position=[0, 0.28, 0], components=[mesh("box", [2.4, 0.05, 0.7], "#5fb6e8")])]),
        obj("Dino Sign", position=at(1.4, 0, 9.5), children=[
            obj("Pole", position=[0, 1.0, 0], components=[mesh("cylinder", [0.12, 2.0, 0.12], "#6b4a2b")]),
            obj("Board", position=[0, 1.9, 0], rotation=[0, -90, 0], components=[mesh("box", [1.3, 0.6, 0.08], "#f4ead0")]),
            shaped("Horn Mark", "cone", [0.3, 0.45, 0.1], "#e07b39", position=[0.06, 1.9, 0], rotation=[0, 0, -90])]),
    ]
    # The dig wants bones that only the fossils give.
    objects.append(consume_zone("tr_dig", "Fossil Dig", at(17, 0, 13), [("bones", 12)]))
    skeleton = [
        shaped("Skull", "sphere", [0.6, 0.5, 0.75], "#f4ead0", position=[0, 1.35, 1.2]),
        obj("Spine", position=[0, 1.3, 0], rotation=[90, 0, 0], components=[mesh("capsule", [0.22, 2.0, 0.22], "#f4ead0")]),
        shaped("Ribs Front", "cylinder", [0.9, 0.12, 0.5], "#e8dcc0", position=[0, 1.0, 0.4], rotation=[0, 0, 90]),
        shaped("Ribs Back", "cylinder", [0.8, 0.12, 0.45], "#e8dcc0", position=[0, 1.0, -0.4], rotation=[0, 0, 90]),
        obj("Legs", position=[0, 0.5, 0], components=[mesh("box", [0.9, 1.0, 1.4], "#f4ead0")]),
        obj("Tail", position=[0, 1.15, -1.5], rotation=[-100, 0, 0], components=[mesh("cone", [0.25, 1.2, 0.25], "#f4ead0")]),
    ]
    objects.append(filler("tr_skeleton", "#tr_dig:ResourceConsumer", skeleton, at(20.5, 0, 15.5), children=[
        obj("Plinth", position=[0, 0.1, 0], components=[mesh("box", [2.2, 0.2, 3.6], "#c99a55")])]))
    # Stations: the strip's start and the valley's far side, each reaching the other.
    objects += [
        travel_canvas("tr_canvas"),
        overview("tr_view", at(2, 45, -30), at(2, 0, 4)),
        station("tr_trailhead", "Trailhead", [8.0, oy, oz - 1.0], -90, ["tr_dinocamp"], "#tr_canvas:Canvas", "#tr_view:VirtualCamera"),
        station("tr_dinocamp", "Dino Camp", at(24, 0, 4), 90, ["tr_trailhead"], "#tr_canvas:Canvas", "#tr_view:VirtualCamera"),
    ]
    return objects, ["#tr_dig:ResourceConsumer"]


# ---------------------------------------------------------------------------------------------
# Snow: an ice shelf west of the strip that only a balloon reaches, a beacon on it, and a second
# balloon back down. A balloon ends its trips where it last arrived, so each goes one way.

def snow_corner(origin=(-12.0, 0.0, 30.0)):
    ox, oy, oz = origin

    def at(x, y, z):
        return [round(ox - x, 3), round(oy + y, 3), round(oz + z, 3)]

    snow, side, ice, ice_side = "#eef4f8", "#cfdde8", "#d6ecf7", "#a9cfe4"
    shelf_top = 6.0
    objects = slab("Balloon Field", ox - 22, ox, oz, oz + 28, snow, side, top=oy)
    # The shelf: sheer ice all round, too tall to climb.
    objects += [
        obj("Ice Shelf", layer="Ground", position=at(16, shelf_top / 2, 21.5), components=[
            mesh("box", [10, shelf_top, 11], ice_side), {"type": "BoxCollider", "size": [10, shelf_top, 11]}]),
        obj("Ice Shelf Top", position=at(16, shelf_top + 0.03, 21.5), components=[mesh("box", [10.1, 0.06, 11.1], ice)]),
    ]
    for i, (x, z, h) in enumerate([(11.8, 16.6, 2.2), (20.3, 16.6, 3.1), (11.8, 26.5, 2.6), (20.4, 26.4, 1.8)]):
        objects.append(obj("Icicle %d" % i, position=at(x, shelf_top + h / 2, z), components=[mesh("cone", [0.9, h, 0.9], "#bfe3f5")]))
    # Up: from the field's south end to the shelf. Down: from the shelf to the field's middle.
    objects += balloon("tr_balloonUp", "Sky Balloon", at(6, 0, 5), 90, at(6, 14, 7), at(18, 18, 18.5), at(18, shelf_top, 18.5))
    # Its door faces the strip, so that whoever lands in the field walks out toward the level's end.
    objects += balloon("tr_balloonDown", "Return Balloon", at(18.5, shelf_top, 24.5), 90, at(18.5, 18, 22.5),
                       at(4, 14, 14), at(4, 0, 14))
    objects.append(obj("Balloon Sign", position=at(1.5, 0, 6.5), children=[
        obj("Pole", position=[0, 1.0, 0], components=[mesh("cylinder", [0.12, 2.0, 0.12], "#6d4a30")]),
        obj("Board", position=[0, 1.9, 0], rotation=[0, -90, 0], components=[mesh("box", [1.3, 0.6, 0.08], "#f4ead0")]),
        shaped("Balloon Mark", "sphere", [0.1, 0.4, 0.4], "#e0483c", position=[0.06, 1.95, 0])]))
    # The beacon wants snow; the shelf has its own, so one visit always lights it.
    objects.append(consume_zone("tr_beacon", "Summit Beacon", at(13.5, shelf_top, 21.5), [("snow", 8)]))
    flames = [obj("Crystal %d" % i, position=[0.35 * math.cos(a), 1.25 + 0.18 * i, 0.35 * math.sin(a)],
                  rotation=[0, 40 * i, 0], components=[mesh("cone", [0.35, 0.8, 0.35], ["#9fe3ff", "#ffffff", "#bfe8ff"][i % 3])])
              for i, a in enumerate([k * 2.1 for k in range(5)])]
    objects.append(filler("tr_beaconFire", "#tr_beacon:ResourceConsumer", flames, at(13.5, shelf_top, 25), children=[
        obj("Brazier", position=[0, 0.5, 0], components=[mesh("cylinder", [1.1, 1.0, 1.1], "#6b6f7a")]),
        obj("Bowl", position=[0, 1.05, 0], components=[mesh("cylinder", [1.4, 0.2, 1.4], "#4a4e58")])]))
    colours = ["#ffffff", "#e3eef7", "#d0e2f0"]
    rng = random.Random(4401)
    objects += [tuft("tr_shelfSnow%d" % i, at(x, shelf_top, z), "snow", colours, rng) for i, (x, z) in
                enumerate([(19.5, 21), (18, 21.6), (20.3, 22.3), (16.6, 21.2), (15.8, 17.5)])]
    return objects, ["#tr_beacon:ResourceConsumer"]


# ---------------------------------------------------------------------------------------------
# Cemetery: a fenced graveyard east of the strip. Its gate is a station; a mine cart loops round
# the graves from beside it.

def track_points(points):
    """Track points, each turned so that its right axis follows the track through it (the cart
    faces that way as it reaches the point)."""
    out = []
    n = len(points)
    for i, p in enumerate(points):
        a, b = points[i - 1], points[(i + 1) % n]
        dx, dz = b[0] - a[0], b[2] - a[2]
        # The right axis is the forward axis turned a quarter to the right.
        out.append(obj("Track Point %d" % (i + 1), id="tr_track%d" % i, position=p, rotation=[0, yaw_towards(dx, dz) - 90, 0]))
    return out


def rails(points):
    out = []
    n = len(points)
    for i in range(n):
        a, b = points[i], points[(i + 1) % n]
        dx, dz = b[0] - a[0], b[2] - a[2]
        length = math.hypot(dx, dz)
        mid = [(a[0] + b[0]) / 2, 0.03, (a[2] + b[2]) / 2]
        yaw = yaw_towards(dx, dz)
        sleepers = [obj("Sleeper %d" % k, position=[0, 0, -length / 2 + 0.5 + k * 1.2], components=[
            mesh("box", [1.3, 0.06, 0.22], "#5a4636")]) for k in range(int(length / 1.2))]
        out.append(obj("Rails %d" % i, position=mid, rotation=[0, yaw, 0], children=[
            obj("Rail L", position=[-0.45, 0.05, 0], components=[mesh("box", [0.08, 0.08, length], "#8f9296")]),
            obj("Rail R", position=[0.45, 0.05, 0], components=[mesh("box", [0.08, 0.08, length], "#8f9296")]),
        ] + sleepers))
    return out


def mine_cart(id_, pos, yaw):
    """A cart the player steps into from the back: stepping in starts its ride round the loop, and
    its carry volume takes the player along. It rumbles while it rolls."""
    wall_h, floor_top = 0.9, 0.25
    return obj("Mine Cart", id=id_, position=pos, rotation=[0, yaw, 0], components=[
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "AudioSource", "clip": "audio/sfx/cart_rumble.wav", "loop": True, "volume": 0.0, "output": "Effects"},
        {"type": "CubeFX_Controller", "audioSource": "#%s:AudioSource" % id_, "moveThresholdLimit": 0.2,
         "audioLerpInScale": 0.8, "audioLerpOutScale": 0.8, "audioVolume": 0.5},
    ], children=[
        obj("Cart Floor", layer="Ground", position=[0, floor_top / 2, 0], components=[
            mesh("box", [1.7, floor_top, 2.2], "#6b4a2b"), {"type": "BoxCollider", "size": [1.7, floor_top, 2.2]}]),
        obj("Side L", position=[-0.85, floor_top + wall_h / 2, 0], components=[
            mesh("box", [0.1, wall_h, 2.2], "#8f9296"), {"type": "BoxCollider", "size": [0.1, wall_h, 2.2]}]),
        obj("Side R", position=[0.85, floor_top + wall_h / 2, 0], components=[
            mesh("box", [0.1, wall_h, 2.2], "#8f9296"), {"type": "BoxCollider", "size": [0.1, wall_h, 2.2]}]),
        obj("Front", position=[0, floor_top + wall_h / 2, 1.1], components=[
            mesh("box", [1.7, wall_h, 0.1], "#8f9296"), {"type": "BoxCollider", "size": [1.7, wall_h, 0.1]}]),
        obj("Lamp", position=[0, floor_top + wall_h + 0.25, 1.1], components=[mesh("sphere", [0.25, 0.25, 0.25], "#ffd24a")]),
        obj("Wheels", children=[obj("Wheel %d" % i, position=[0.9 * sx, 0.2, 0.7 * sz], rotation=[0, 0, 90],
                                    components=[mesh("cylinder", [0.4, 0.1, 0.4], "#2b2b2b")])
                                for i, (sx, sz) in enumerate([(1, 1), (-1, 1), (1, -1), (-1, -1)])]),
        obj("Seat Zone", id=id_ + "_seat", layer="Triggers", position=[0, 1.0, 0.2], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [0.9, 1.4, 1.0]},
            {"type": "CustomTrigger", "layers": ["Player"],
             "OnEnter": [{"target": "#tr_cartTrack:CartTrackFollower", "method": "MovePath"}]}]),
        obj("Carry Zone", id=id_ + "_carry", layer="Triggers", position=[0, 1.0, 0], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [1.5, 1.6, 2.0]},
            {"type": "CustomTrigger", "layers": ["Player"]},
            {"type": "ParentPlayerToTransform", "parentTrigger": "#%s_carry:CustomTrigger" % id_, "targetParent": "#" + id_}]),
    ])


def cemetery_corner(origin=(12.0, 0.0, 18.0)):
    ox, oy, oz = origin

    def at(x, y, z):
        """A point `x` metres east of the strip's edge, `z` along the annex from its south end."""
        return [round(ox + x, 3), round(oy + y, 3), round(oz + z, 3)]

    grass, side = "#5f634f", "#4a4e3f"
    objects = slab("Old Graveyard", ox, ox + 22, oz, oz + 40, grass, side, top=oy)
    # An iron fence all along the strip: the graveyard's only gate is its station.
    fence_len = 40.8
    bars = [obj("Bar %d" % i, position=[0, 1.2, -fence_len / 2 + 0.4 + 0.8 * i], components=[
        mesh("cylinder", [0.07, 2.4, 0.07], "#2b2b30")]) for i in range(int(fence_len / 0.8))]
    objects.append(obj("Iron Fence", layer="Props", position=at(0.4, 0, 20), components=[
        {"type": "BoxCollider", "size": [0.3, 2.6, fence_len], "center": [0, 1.3, 0]}], children=[
        obj("Rail Top", position=[0, 2.3, 0], components=[mesh("box", [0.08, 0.08, fence_len], "#2b2b30")]),
        obj("Rail Low", position=[0, 0.5, 0], components=[mesh("box", [0.08, 0.08, fence_len], "#2b2b30")]),
    ] + bars))
    # Graves in rows between the track's sides.
    for i, (x, z) in enumerate([(7, 8), (10, 8), (13, 8), (7, 14), (10, 14), (13, 14), (7, 20), (13, 20), (7, 26), (10, 26)]):
        objects.append(obj("Grave %d" % i, layer="Props", position=at(x, 0, z), components=[
            {"type": "BoxCollider", "size": [0.9, 1.1, 0.3], "center": [0, 0.55, 0]}], children=[
            obj("Stone", position=[0, 0.55, 0], components=[mesh("box", [0.9, 1.1, 0.25], "#8f9296")]),
            obj("Top", position=[0, 1.1, 0], rotation=[90, 0, 0], components=[mesh("cylinder", [0.9, 0.25, 0.9], "#8f9296")]),
            obj("Mound", position=[0, 0.08, -0.8], components=[mesh("box", [0.8, 0.16, 1.3], "#4e5240")])]))
    # The loop: from beside the gate station south along the graveyard's east side, across, and
    # back north along the fence.
    loop = [at(14, 0, 33), at(18.5, 0, 22), at(18, 0, 4), at(4, 0, 3.5), at(3.5, 0, 29)]
    objects += track_points(loop)
    objects += rails(loop)
    objects.append(obj("Cart Track", id="tr_cartTrack", components=[
        {"type": "CartTrackFollower", "cart": "#tr_cart", "trackPoints": ["#tr_track%d" % i for i in range(len(loop))],
         "speed": 4, "lookForward": True}]))
    first_heading = yaw_towards(loop[1][0] - loop[-1][0], loop[1][2] - loop[-1][2])
    objects.append(mine_cart("tr_cart", at(14, 0, 33), first_heading))
    # Bone heaps along the ride, in the vacuum's reach from the cart.
    colours = ["#f1ead8", "#d9d0bc", "#e6dfcc"]
    rng = random.Random(6601)
    heaps = [(17.2, 16), (19.8, 10), (11, 2.3), (2.2, 12), (2.3, 20)]
    objects += [tuft("tr_bones%d" % i, at(x, 0, z), "bones", colours, rng) for i, (x, z) in enumerate(heaps)]
    # The crypt wants bones; its lanterns light one by one.
    objects.append(consume_zone("tr_crypt", "Crypt Lanterns", at(9, 0, 36), [("bones", 10)]))
    lanterns = [shaped("Lantern Flame %d" % i, "sphere", [0.22, 0.3, 0.22], "#ffcf5a", position=[-2.5 + i, 2.3, 0])
                for i in range(6)]
    objects.append(filler("tr_lanterns", "#tr_crypt:ResourceConsumer", lanterns, at(9, 0, 39.2), children=[
        obj("Crypt", position=[0, 1.2, 0.4], components=[mesh("box", [6.2, 2.4, 0.8], "#6e6a60")]),
        obj("Crypt Roof", position=[0, 2.6, 0.4], rotation=[0, 0, 0], components=[mesh("box", [6.6, 0.3, 1.2], "#4b4038")]),
        obj("Crypt Door", position=[0, 0.9, -0.02], components=[mesh("box", [1.2, 1.8, 0.06], "#2b2b30")])]))
    objects += [
        travel_canvas("tr_canvas"),
        overview("tr_view", [19.0, 60.0, -14.0], [19.0, 0.0, 27.0], fov=44),
        station("tr_chapelRoad", "Chapel Road", [8.0, oy, -1.0], 90, ["tr_graveyardGate"], "#tr_canvas:Canvas", "#tr_view:VirtualCamera"),
        station("tr_graveyardGate", "Graveyard Gate", at(18, 0, 37), 180, ["tr_chapelRoad"], "#tr_canvas:Canvas", "#tr_view:VirtualCamera"),
    ]
    return objects, ["#tr_crypt:ResourceConsumer"]


def write_templates():
    dino_template()
    dino_animations()
    button_template()
    station_template()
    balloon_template()
