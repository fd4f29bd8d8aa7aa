#!/usr/bin/env python3
"""Generates the delivery templates: ConsumeZone (a delivery point) and QuestGiver (a quest
character of simple shapes). Both carry a consumption volume, a wider panel volume, a chunk
target and a world-space requirements panel with three rows; a level copies a template and sets
the requirements on the copy's ResourceConsumer or RequirementsQuest.

Run from the repository root: python3 tools/gen_delivery_templates.py
Standard library only.
"""

from gen_common import write, obj, mesh, rect
ROWS = 3  # requirement rows per panel: a taker may have up to three requirements






def volume(name, root, size, center):
    return obj(name, id=root + "/" + name, layer="Triggers", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": size, "center": center},
        {"type": "CustomTrigger", "layers": ["Player"]},
    ])


def row(root, i):
    """A requirement row, icon on the left and amount on the right as in every panel; the
    panel's stack places it."""
    rid = "%s/Row %d" % (root, i)
    return obj("Row %d" % i, id=rid, active=False, components=[
        rect(sizeDelta=[240, 64]),
        {"type": "ResourceElementUI", "icon": "#%s/Icon:UIImage" % rid,
         "requiredAmountText": "#%s/Amount:UIText" % rid, "animationScale": 0.15},
    ], children=[
        obj("Icon", id=rid + "/Icon", components=[
            rect(anchoredPosition=[-80, 0], sizeDelta=[56, 56]), {"type": "UIImage", "raycastTarget": False}]),
        obj("Amount", id=rid + "/Amount", components=[
            rect(anchoredPosition=[34, 0], sizeDelta=[160, 64]),
            {"type": "UIText", "text": "0/0", "fontSize": 44, "alignment": "MiddleLeft", "color": "#ffffffff"}]),
    ])


def requirements_canvas(root, height):
    """A world-space canvas above the taker, turned to the camera and drawn over the pop-ups of
    harvested objects; the panel starts hidden and the rows inactive, and fits the rows shown."""
    fade_scale = {"fade": True, "scale": True, "duration": 0.2, "hiddenScale": [0.6, 0.6]}
    return obj("Requirements Canvas", id=root + "/Canvas", position=[0, height, 0], components=[
        rect(sizeDelta=[2.6, 2.4]), {"type": "Canvas", "renderMode": "WorldSpace", "faceCamera": True, "sortingOrder": 1},
    ], children=[
        obj("Content", scale=[0.01, 0.01, 1], components=[rect(sizeDelta=[260, 240])], children=[
            obj("Panel", id=root + "/Panel", active=False, components=[
                rect(sizeDelta=[260, 92]),
                {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#000000a6", "raycastTarget": False,
                 "imageType": "Sliced", "sliceBorder": [22, 22, 22, 22], "sliceScale": 1},
                {"type": "UIStack", "padding": 14, "spacing": 6},
                {"type": "UIElement", "showAnimation": fade_scale, "hideAnimation": fade_scale},
            ], children=[row(root, i) for i in range(ROWS)]),
        ]),
    ])


def marked_pad(root, size, taker, colour="#f2a33a", inner="#ffe08a"):
    """The pad to stand on: a raised rim that reads from afar, a soft glow over it while the
    point is open and an arrow while the player carries what it needs (DeliveryPad)."""
    return obj("Pad", id=root + "/Pad", components=[
        {"type": "DeliveryPad", taker[0]: taker[1], "glow": "#%s/Pad/Glow:MeshRenderer" % root,
         "arrow": "#%s/Pad/Arrow" % root},
    ], children=[
        obj("Rim", position=[0, 0.05, 0], components=[mesh("cylinder", [size + 0.3, 0.1, size + 0.3], "#8a5a2b")]),
        obj("Top", position=[0, 0.11, 0], components=[mesh("cylinder", [size, 0.04, size], colour)]),
        obj("Inner", position=[0, 0.13, 0], components=[mesh("cylinder", [size * 0.8, 0.04, size * 0.8], inner)]),
        obj("Glow", id=root + "/Pad/Glow", position=[0, 0.9, 0], components=[
            mesh("cylinder", [size * 0.92, 1.6, size * 0.92], [1.0, 0.85, 0.4, 0.12], castShadows=False)]),
        obj("Arrow", id=root + "/Pad/Arrow", active=False, position=[0, 1.5, 0], rotation=[180, 0, 0], components=[
            mesh("cone", [0.5, 0.6, 0.5], "#ffd24a")]),
    ])


def taker_fields(root):
    return {
        "consumptionTrigger": "#%s/Trigger:CustomTrigger" % root,
        "panelTrigger": "#%s/Panel Trigger:CustomTrigger" % root,
        "resourceChunksTarget": "#%s/Chunk Target" % root,
        "requiredResourcesUI": ["#%s/Row %d:ResourceElementUI" % (root, i) for i in range(ROWS)],
        "requiredResourcesPanelUIE": "#%s/Panel:UIElement" % root,
    }


def consume_zone():
    root = "zone"
    consumer = {"type": "ResourceConsumer"}
    consumer.update(taker_fields(root))
    return obj("ConsumeZone", id=root, components=[consumer], children=[
        marked_pad(root, 3.2, ("consumer", "#%s:ResourceConsumer" % root)),
        obj("Post", position=[1.9, 0.9, 0], components=[mesh("cylinder", [0.14, 1.8, 0.14], "#6b4a2b")]),
        volume("Trigger", root, [3, 3, 3], [0, 1.5, 0]),
        volume("Panel Trigger", root, [9, 4, 9], [0, 2, 0]),
        obj("Chunk Target", id=root + "/Chunk Target", position=[0, 0.6, 0]),
        requirements_canvas(root, 2.8),
    ])


def quest_giver():
    root = "giver"
    quest = {"type": "RequirementsQuest"}
    quest.update(taker_fields(root))
    body = obj("Character", children=[
        obj("Body", position=[0, 0.75, 0], components=[mesh("capsule", [0.7, 1.1, 0.6], "#8a5cc7")]),
        obj("Head", position=[0, 1.6, 0], components=[mesh("sphere", [0.6, 0.6, 0.6], "#ffd2a6")], children=[
            obj("Eye L", position=[-0.12, 0.04, 0.27], components=[mesh("sphere", [0.08, 0.1, 0.05], "#1b1b1b")]),
            obj("Eye R", position=[0.12, 0.04, 0.27], components=[mesh("sphere", [0.08, 0.1, 0.05], "#1b1b1b")]),
            obj("Beard", position=[0, -0.2, 0.18], components=[mesh("sphere", [0.42, 0.3, 0.3], "#e8e8e8")]),
        ]),
        obj("Hat", position=[0, 2.05, 0], components=[mesh("cone", [0.7, 0.6, 0.7], "#3d3d8f")]),
        obj("Hat Brim", position=[0, 1.86, 0], components=[mesh("cylinder", [0.9, 0.05, 0.9], "#3d3d8f")]),
        obj("Sack", position=[0.55, 0.35, -0.1], components=[mesh("sphere", [0.5, 0.55, 0.5], "#b58a55")]),
    ])
    return obj("QuestGiver", id=root, components=[quest], children=[
        body,
        dict(marked_pad(root, 2.4, ("quest", "#%s:RequirementsQuest" % root), "#8a5cc7", "#c9b3ec"),
             position=[0, 0, 1.2]),
        volume("Trigger", root, [3, 3, 3], [0, 1.5, 1.2]),
        volume("Panel Trigger", root, [9, 4, 9], [0, 2, 1]),
        obj("Chunk Target", id=root + "/Chunk Target", position=[0.55, 0.5, -0.1]),
        requirements_canvas(root, 3.2),
    ])


def main():
    write("templates/ConsumeZone.json", {"objects": [consume_zone()]})
    write("templates/QuestGiver.json", {"objects": [quest_giver()]})


if __name__ == "__main__":
    main()
