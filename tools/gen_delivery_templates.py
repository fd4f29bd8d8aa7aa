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
    rid = "%s/Row %d" % (root, i)
    return obj("Row %d" % i, id=rid, active=False, components=[
        rect(anchoredPosition=[0, 70 - 70 * i], sizeDelta=[240, 64]),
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
    """A world-space canvas above the taker; the panel starts hidden and the rows inactive."""
    fade_scale = {"fade": True, "scale": True, "duration": 0.2, "hiddenScale": [0.6, 0.6]}
    return obj("Requirements Canvas", id=root + "/Canvas", position=[0, height, 0], components=[
        rect(sizeDelta=[2.6, 2.4]), {"type": "Canvas", "renderMode": "WorldSpace"},
    ], children=[
        obj("Content", scale=[0.01, 0.01, 1], components=[rect(sizeDelta=[260, 240])], children=[
            obj("Panel", id=root + "/Panel", active=False, components=[
                rect(sizeDelta=[260, 240]),
                {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#00000099", "raycastTarget": False},
                {"type": "UIElement", "showAnimation": fade_scale, "hideAnimation": fade_scale},
            ], children=[row(root, i) for i in range(ROWS)]),
        ]),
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
        obj("Pad", position=[0, 0.03, 0], components=[mesh("cylinder", [3.2, 0.06, 3.2], "#f2a33a")]),
        obj("Pad Inner", position=[0, 0.05, 0], components=[mesh("cylinder", [2.6, 0.06, 2.6], "#ffe08a")]),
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
