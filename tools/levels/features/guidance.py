"""What guides the player: the hint arrow and each level's hints, the panels that fade a level in
and show the movement hint, the boats of the tutorial's end and of the first level's arrival,
the tutorial's dock with its ferryman, and the character's creature controller that walks it
onto the boat by itself.

  hints(holders)            the arrow, the hints manager and one HintPropertyHolder per hint
  grass_hints()             the first level's hints, island by island
  grass_boat_intro()        the first level's boat ride in, under the boat's own camera
  tutorial_player()         the tutorial's player, with the creature controller that walks it
  tutorial_dock(z, ...)     the ferryman, the gate, the pier, the boat, the boarding volume and the
                            tutorial's hints
  panels(prefix)            the black cover and the movement hint of a level

Standard library only."""
import struct
import zlib

from gen_common import write, obj, mesh, rect, ROOT

from levels.builders import FULL, kind

ARROW_SPRITES = {d: "sprites/hints/arrow_%s.png" % d for d in ("up", "left", "down", "right")}


# ---------------------------------------------------------------------------------------------
# The arrow's sprites: a round badge with a pointed tip, one image per quarter turn.

def _png(path, size, pixel):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            row += bytes(pixel(x + 0.5, y + 0.5))
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    import os
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(png)


def _arrow_pixel(direction):
    """Image rows run top to bottom; "up" points to the top of the screen."""
    n = 128.0
    c = n / 2

    def turn(x, y):
        dx, dy = x - c, y - c
        if direction == "up":
            return dx, dy
        if direction == "down":
            return dx, -dy
        if direction == "left":
            return dy, dx
        return dy, -dx

    def inside_tip(u, v):
        # A triangle above the badge: its point 6 px from the top edge.
        top, base = -c + 6, -c + 44
        if v < top or v > base:
            return False
        half = (v - top) / (base - top) * 26
        return abs(u) <= half

    def pixel(x, y):
        u, v = turn(x, y)
        r = (u * u + (v - 10) ** 2) ** 0.5  # the badge sits a little behind the middle, the tip ahead
        if r <= 40:
            return (255, 255, 255, 255)
        if r <= 48:
            return (255, 150, 40, 255)
        if inside_tip(u, v):
            return (255, 150, 40, 255)
        return (0, 0, 0, 0)
    return pixel


def write_templates():
    for d, path in ARROW_SPRITES.items():
        _png(path, 128, _arrow_pixel(d))


# ---------------------------------------------------------------------------------------------
# Hints: the arrow on its own canvas, the manager and the hints it lists.

def _subject(condition, subject, amount=None):
    """The field a condition reads, by its kind: an area, a quest, a vacuum shop or a resource."""
    if condition == "UnlockArea":
        return {"area": "#%s:Area" % subject}
    if condition == "Quest":
        return {"quest": "#%s:RequirementsQuest" % subject}
    if condition == "VacuumUpgrade":
        return {"vacuumShop": "#%s:VacuumUpgradeShop" % subject}
    return {"resourceElement": {"resource": kind(subject), "amount": amount}}


def hint(id_, target, trigger, complete=None, icon=None, on_trigger=(), on_complete=()):
    """A hint pointing at `target` once `trigger` holds, until `complete` holds (never: until the
    level ends). A condition is (kind, subject) or ("ResourceCollection", resource, amount)."""
    c = {"type": "HintPropertyHolder", "targetTransform": "#" + target, "triggerCondition": trigger[0],
         "triggerSFX": "@data/sfx/ui_click.json", "completeSFX": "@data/sfx/coin.json"}
    for k, v in _subject(*trigger).items():
        c["t_" + k] = v
    if complete:
        c["completeCondition"] = complete[0]
        for k, v in _subject(*complete).items():
            c["c_" + k] = v
    if icon:
        c["hintIcon"] = icon
    if on_trigger:
        c["OnHintTrigger"] = list(on_trigger)
    if on_complete:
        c["OnHintComplete"] = list(on_complete)
    return obj("Hint %s" % id_, id="hint_" + id_, components=[c])


def hints(holders):
    """The arrow, hidden until a hint shows it, and the manager listing `holders` (from hint())."""
    arrow = obj("Hint Arrow", id="hintArrow", active=False, components=[
        rect(anchorMin=[0, 0], anchorMax=[0, 0], sizeDelta=[150, 150]),
        {"type": "HintPointer", "pointerIMG": "#hintArrowImage:UIImage", "iconIMG": "#hintIcon:UIImage",
         "iconPivot": "#hintIconPivot:RectTransform", "borderSize": 100,
         "upSprite": ARROW_SPRITES["up"], "leftSprite": ARROW_SPRITES["left"],
         "downSprite": ARROW_SPRITES["down"], "rightSprite": ARROW_SPRITES["right"]},
    ], children=[
        obj("Arrow Image", id="hintArrowImage", components=[
            rect(**FULL), {"type": "UIImage", "sprite": ARROW_SPRITES["up"], "raycastTarget": False}]),
        obj("Icon Pivot", id="hintIconPivot", components=[rect(sizeDelta=[70, 70])]),
        obj("Icon", id="hintIcon", components=[
            rect(sizeDelta=[70, 70]), {"type": "UIImage", "sprite": "sprites/resources/grass.png", "raycastTarget": False}]),
    ])
    return [
        obj("Hint Canvas", components=[
            rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 20},
        ], children=[arrow]),
    ] + list(holders) + [
        obj("Hints", id="hints", components=[
            {"type": "HintsManager", "hintPointer": "#hintArrow:HintPointer",
             "hints": ["#%s:HintPropertyHolder" % s["id"] for s in holders]}]),
    ]


def grass_hints():
    """Island by island: enough grass points at the orchard, the orchard at its vacuum shop, the
    vacuum bought there at the quarry and the quarry at the summit. The shop's icon is the third
    vacuum, which it sells to a player who comes from the tutorial."""
    return hints([
        hint("orchard", "orchard", ("ResourceCollection", "grass", 35), ("UnlockArea", "orchard"),
             icon="sprites/resources/grass.png"),
        hint("shop", "shop", ("UnlockArea", "orchard"), ("VacuumUpgrade", "shop"), icon="sprites/upgrades/vacuum_3.png"),
        hint("quarry", "quarry", ("VacuumUpgrade", "shop"), ("UnlockArea", "quarry"), icon="sprites/resources/stone.png"),
        hint("summit", "summit", ("UnlockArea", "quarry"), ("UnlockArea", "summit"), icon="sprites/resources/sand.png"),
    ])


# ---------------------------------------------------------------------------------------------
# The black cover a level fades in from, and the movement hint.

def panels(prefix):
    return obj("Guidance Canvas", components=[
        rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 40},
    ], children=[
        obj("Movement Hint", id=prefix + "MoveHint", active=False, components=[
            rect(anchorMin=[0.5, 0], anchorMax=[0.5, 0], pivot=[0.5, 0], anchoredPosition=[0, 150], sizeDelta=[760, 150]),
            {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#1d4431d8", "raycastTarget": False},
            {"type": "UIElement", "showAnimation": {"fade": True, "scale": True, "duration": 0.35, "ease": "EaseOutElastic"},
             "hideAnimation": {"fade": True, "duration": 0.3}},
        ], children=[
            obj("Ring", position=[0, 0, 0], components=[
                rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[90, 0], sizeDelta=[96, 96]),
                {"type": "UIImage", "sprite": "sprites/ring.png", "color": "#ffffffff", "raycastTarget": False}]),
            obj("Knob", components=[
                rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[108, 10], sizeDelta=[44, 44]),
                {"type": "UIImage", "sprite": "sprites/circle.png", "color": "#ffd24aff", "raycastTarget": False}]),
            obj("Text", components=[
                rect(anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[70, 0], sizeDelta=[-180, 0]),
                {"type": "UIText", "text": "Touch and drag to walk\n<size=26>or use the arrow keys</size>",
                 "fontSize": 40, "alignment": "MiddleCenter", "color": "#fff6d8"}]),
        ]),
        obj("Black Fade", id=prefix + "Black", active=False, components=[
            rect(**FULL), {"type": "UIImage", "color": "#000000ff", "raycastTarget": False},
            {"type": "UIElement", "showAnimation": {"fade": True, "duration": 0.2},
             "hideAnimation": {"fade": True, "duration": 0.9}},
        ]),
    ])


# ---------------------------------------------------------------------------------------------
# A boat: a hull the player stands on, a mast and a sail, the carrier that takes whoever stands
# on deck along, and the mover between its two points. The deck's top lies at the given points'
# height, and so does the seat, where a passenger stands.

WOOD, DARK, SAIL = "#b07a45", "#7a5230", "#fff6e0"


def boat(id_, start, end, speed=2.5, heading=0):
    def at(p):
        return [round(v, 3) for v in p]
    hull = obj("Boat", id=id_, layer="Ground", position=at([start[0], start[1] - 0.6, start[2]]),
               rotation=[0, heading, 0], components=[
        mesh("box", [2.6, 1.2, 4.2], WOOD), {"type": "BoxCollider", "size": [2.6, 1.2, 4.2]},
        {"type": "RigidBody", "isKinematic": True},
    ], children=[
        obj("Keel", position=[0, -0.45, 0], components=[mesh("box", [2.2, 0.4, 4.6], DARK)]),
        obj("Rail L", position=[-1.25, 0.75, 0], components=[mesh("box", [0.12, 0.3, 4.2], DARK)]),
        obj("Rail R", position=[1.25, 0.75, 0], components=[mesh("box", [0.12, 0.3, 4.2], DARK)]),
        obj("Bow", position=[0, 0.65, 2.2], components=[mesh("box", [2.6, 0.3, 0.2], DARK)]),
        obj("Mast", position=[0, 2.2, 1.0], components=[mesh("cylinder", [0.16, 3.4, 0.16], DARK)]),
        obj("Sail", position=[0, 2.5, 1.15], components=[mesh("box", [1.9, 2.2, 0.06], SAIL)]),
        obj("Flag", position=[0.3, 4.0, 1.0], rotation=[0, 0, 90], components=[mesh("cone", [0.3, 0.6, 0.06], "#ff6b4a")]),
        obj("Boat Deck", id=id_ + "Deck", layer="Triggers", position=[0, 1.6, 0], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2.0, 4.0]},
            {"type": "CustomTrigger", "layers": ["Player", "Resources", "Chunks"]},
            {"type": "PassengerCarrier", "trigger": "#%sDeck:CustomTrigger" % id_, "platform": "#" + id_}]),
        obj("Seat", id=id_ + "Seat", position=[0, 0.6, -0.9]),
    ])
    return [
        hull,
        obj("Boat Mover", id=id_ + "Mover", components=[
            {"type": "MovablePlatform", "speed": speed, "platform": "#" + id_, "startPos": "#%sStart" % id_,
             "endPos": "#%sEnd" % id_, "useMotionType": True, "motionType": "EaseInOut"}]),
        obj("Boat Start", id=id_ + "Start", position=at([start[0], start[1] - 0.6, start[2]])),
        obj("Boat End", id=id_ + "End", position=at([end[0], end[1] - 0.6, end[2]])),
    ]


def water(centre, size):
    return obj("Water", position=centre, components=[mesh("box", size, "#4aa3df")])


# ---------------------------------------------------------------------------------------------
# The first level's arrival: the boat comes up the water south of the meadow to its shore.

def grass_boat_intro():
    objects = boat("grassBoat", [0, 0, -30], [0, 0, -7.2], speed=2.6)
    for o in objects:
        if o.get("id") == "grassBoatMover":
            # The ride done, later visits start on the shore; GrassIntro hears the arrival itself.
            o["components"][0]["onMovementEnd"] = [{"target": "#grassIntro:GrassIntro", "method": "MovementTutorialComplete"}]
    return objects + [
        water([0, -1.1, -27], [70, 0.2, 45]),
        obj("Boat Camera", id="boatCam", components=[
            {"type": "VirtualCamera", "priority": 0, "follow": "#grassBoat", "lookAt": "#grassBoat",
             "body": "Follow", "followBody": {"offset": [4.5, 4.5, -8], "space": "World", "damping": [0.4, 0.4, 0.4]},
             "aim": "LookAt", "lens": {"fieldOfView": 50}}]),
        panels("grass"),
        obj("Grass Intro", id="grassIntro", components=[
            {"type": "GrassIntro", "boat": "#grassBoatMover:MovablePlatform", "boatSeat": "#grassBoatSeat",
             "boatVCam": "#boatCam:VirtualCamera", "movementTutorialUIE": "#grassMoveHint:UIElement",
             "blackFadingUIE": "#grassBlack:UIElement"}]),
    ]


# ---------------------------------------------------------------------------------------------
# The tutorial's character: the player with a creature controller that stands still until the
# tutorial walks it to the boat.

def tutorial_player(position):
    return {"id": "player", "name": "Player", "template": "Player", "position": position, "components": [
        {"type": "NavMeshAgent", "enabled": False, "radius": 0.35, "height": 1.6, "speed": 3.2, "acceleration": 12,
         "angularSpeed": 540, "stoppingDistance": 0.1, "baseOffset": 1.08},
        {"type": "AI_Navigation", "idleMovement": "None", "alertMovement": "None"},
        {"type": "AI_Controller", "animator": "#player/Model:Animator", "proximitySensor": "#playerSensor:ProximitySensor"},
        {"type": "WaitAtPointBehaviour", "waitingPoint": "#pierHead", "aiTransform": "#player",
         "navAgent": "#player:NavMeshAgent", "animator": "#player/Model:Animator",
         "rotationToWaitingPointDirectionDuration": 0.4, "goingToPointMovementBlend": 0.6,
         "onPointReached": [{"target": "#tutorial:TutorialLevelManager", "method": "MoveBoat"}]},
    ], "children": [
        # Its controller wants a sensor; this one listens for nothing.
        obj("Sensor", id="playerSensor", layer="Sensors", components=[
            {"type": "SphereCollider", "isTrigger": True, "radius": 0.2},
            {"type": "ProximitySensor", "layers": ["Creatures"]}]),
    ]}


def tutorial_dock(z, shop, rock, stone=8):
    """At the strip's far end (its ground ends at `z`): the ferryman asks for grass and `stone`
    stones, and paying him sinks the gate to the pier; walking onto the pier's head sends the
    character onto the boat, which sails away to the first level. The stones need the vacuum the
    shop `shop` sells: its hints point at it once the grass is enough, then at the rock `rock`.
    Returns (objects, the quest's reference)."""
    toll = [{"resource": kind("grass"), "amount": 10}, {"resource": kind("stone"), "amount": stone}]
    pier_z = z + 1.5
    objects = [
        water([0, -1.1, z + 25], [60, 0.2, 50]),
        obj("Pier", layer="Ground", position=[0, -0.25, pier_z], components=[
            mesh("box", [3.2, 0.5, 7], "#c99a62"), {"type": "BoxCollider", "size": [3.2, 0.5, 7]}], children=[
            obj("Post %d" % i, position=[sx * 1.5, -0.5, sz], components=[mesh("cylinder", [0.25, 1.2, 0.25], DARK)])
            for i, (sx, sz) in enumerate([(-1, -3), (1, -3), (-1, 0), (1, 0), (-1, 3), (1, 3)])]),
        {"id": "ferryman", "name": "Ferryman", "template": "QuestGiver", "position": [4.0, 0, z - 5.5],
         "rotation": [0, -90, 0], "components": [{"type": "RequirementsQuest", "requiredResources": toll,
                                                   "OnQuestComplete": [{"target": "#dockGateMover:MovablePlatform",
                                                                        "method": "MoveToEnd"},
                                                                       {"target": "#pierGlow:TutorialMaterialFader",
                                                                        "method": "Show"}]}]},
        obj("Dock Gate", id="dockGate", layer="Ground", position=[0, 0.8, z - 0.4], components=[
            mesh("box", [3.4, 1.6, 0.35], "#8a5a34"), {"type": "BoxCollider", "size": [3.4, 1.6, 0.35]},
            {"type": "RigidBody", "isKinematic": True}], children=[
            obj("Band", position=[0, 0.45, 0], components=[mesh("box", [3.5, 0.14, 0.4], "#ffd24a")])]),
        obj("Dock Gate Mover", id="dockGateMover", components=[
            {"type": "MovablePlatform", "speed": 1.4, "platform": "#dockGate", "startPos": "#dockGateUp",
             "endPos": "#dockGateDown", "useMotionType": True, "motionType": "EaseInOut",
             "onMovementEnd": [{"target": "#nav:NavMeshSurface", "method": "Bake"}]}]),
        obj("Dock Gate Up", id="dockGateUp", position=[0, 0.8, z - 0.4]),
        obj("Dock Gate Down", id="dockGateDown", position=[0, -0.9, z - 0.4]),
        # Faded in round the ferryman while the hint points at him, and along the pier once open.
        obj("Ferryman Glow", id="ferryGlow", position=[4.0, 0.03, z - 5.5], components=[
            mesh("cylinder", [2.6, 0.04, 2.6], "#ffd94d"),
            {"type": "TutorialMaterialFader", "meshRenderers": ["#ferryGlow:MeshRenderer"], "visibleValue": 0.6,
             "materialLerpDuration": 0.6}]),
        obj("Pier Glow", id="pierGlow", position=[0, 0.02, pier_z], components=[
            mesh("box", [1.4, 0.03, 6.6], "#ffd94d"),
            {"type": "TutorialMaterialFader", "meshRenderers": ["#pierGlow:MeshRenderer"], "visibleValue": 0.55,
             "materialLerpDuration": 0.8}]),
        # Where the character walks to before its hop onto the deck, facing the boat.
        obj("Pier Head", id="pierHead", position=[0, 0, z + 4.3]),
        # The pier's head: named as every level's end, which the bot walks into.
        obj("Level End", id="boarding", layer="Triggers", position=[0, 0, z + 3.2], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [3.0, 3.0, 1.6], "center": [0, 1.5, 0]},
            {"type": "CustomTrigger", "layers": ["Player"], "triggerOnce": True,
             "OnEnter": [{"target": "#tutorial:TutorialLevelManager", "method": "AutoMoveCharacterToBoat"}]}]),
    ]
    objects += boat("tutorialBoat", [0, 0, z + 7.2], [0, 0, z + 30], speed=3.0)
    for o in objects:
        if o.get("id") == "tutorialBoatMover":
            o["components"][0]["onMovementEnd"] = [{"target": "#tutorial:TutorialLevelManager", "method": "LoadFirstLevel"}]
    objects += [
        panels("tutorial"),
        obj("Tutorial", id="tutorial", components=[
            {"type": "TutorialLevelManager", "playerAIController": "#player:AI_Controller",
             "boat": "#tutorialBoatMover:MovablePlatform", "player": "#player:RigidPlayerController",
             "movementTutorialUIE": "#tutorialMoveHint:UIElement", "blackFadingUIE": "#tutorialBlack:UIElement",
             "boatSeat": "#tutorialBoatSeat"}]),
    ]
    # The ferryman and the boat keep the first two places (and stored keys) of the list. Once the
    # stones are in hand the ferryman's hint shows and the rock's completes, in that order.
    objects += hints([
        hint("ferry", "ferryman", ("ResourceCollection", "stone", stone), ("Quest", "ferryman"),
             icon="sprites/resources/stone.png",
             on_trigger=[{"target": "#ferryGlow:TutorialMaterialFader", "method": "Show"}],
             on_complete=[{"target": "#ferryGlow:TutorialMaterialFader", "method": "Hide"}]),
        hint("boat", "tutorialBoat", ("Quest", "ferryman")),
        hint("shop", shop, ("ResourceCollection", "grass", 30), ("VacuumUpgrade", shop),
             icon="sprites/upgrades/vacuum_2.png"),
        hint("rocks", rock, ("VacuumUpgrade", shop), ("ResourceCollection", "stone", stone),
             icon="sprites/resources/stone.png"),
    ])
    return objects, "#ferryman:RequirementsQuest"
