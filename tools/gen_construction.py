#!/usr/bin/env python3
"""Generates the construction templates: an area of a level's chain, a flight of stairs, the
vacuum upgrade shop and the resource factory (assets/templates/Area.json, Stairs.json,
UpgradeShop.json, Factory.json).

Each template carries its delivery volumes, world-space panels and rows; a level places it and
sets what is particular to it (requirements, next areas, the factory's input and output).
Run from the repository root: python3 tools/gen_construction.py (standard library only).
"""

from gen_common import write, obj, mesh, rect
ROWS = 3  # requirement rows per panel; consumers use the first as many as they require






def text(value, size, color="#ffffffff", align="MiddleCenter"):
    return {"type": "UIText", "text": value, "fontSize": size, "alignment": align, "color": color}


def image(sprite="", color="#ffffffff", **kw):
    i = {"type": "UIImage", "color": color, "raycastTarget": False}
    if sprite:
        i["sprite"] = sprite
    i.update(kw)
    return i


POP = {"fade": True, "scale": True, "duration": 0.25, "hiddenScale": [0.6, 0.6]}


def ui_element():
    return {"type": "UIElement", "showAnimation": dict(POP, ease="EaseOutBounce"), "hideAnimation": POP}


def zone(name, zid, size, center):
    """A trigger volume that reacts to the player only."""
    return obj(name, id=zid, layer="Triggers", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": size, "center": center},
        {"type": "CustomTrigger", "layers": ["Player"]},
    ])


def pad(size, consumer, color="#ffd24a"):
    """The marker on the ground that shows where to stand: a raised rim that reads from afar, a
    soft glow over it while the consumer is open and an arrow while the player carries what it
    needs (DeliveryPad). Without a consumer (a factory's pay spot) it is the rim alone."""
    marker = [{"type": "DeliveryPad", "consumer": consumer, "glow": "#padGlow:MeshRenderer", "arrow": "#padArrow"}] if consumer else []
    extras = [
        obj("Glow", id="padGlow", position=[0, 0.9, 0], components=[
            mesh("cylinder", [size * 0.92, 1.6, size * 0.92], [1.0, 0.85, 0.4, 0.12], castShadows=False)]),
        obj("Arrow", id="padArrow", active=False, position=[0, 1.5, 0], rotation=[180, 0, 0], components=[
            mesh("cone", [0.5, 0.6, 0.5], "#ffd24a")]),
    ] if consumer else []
    return obj("Pad", components=marker, children=[
        obj("Rim", position=[0, 0.05, 0], components=[mesh("cylinder", [size + 0.3, 0.1, size + 0.3], "#8a5a2b")]),
        obj("Top", position=[0, 0.12, 0], components=[mesh("cylinder", [size, 0.04, size], color)]),
    ] + extras)


def row(rid, y, active=False):
    """A requirement row: icon on the left, amount on the right, as in every panel."""
    return obj("Row %s" % rid[-1], id=rid, active=active, components=[
        rect(anchoredPosition=[0, y], sizeDelta=[260, 64]),
        {"type": "ResourceElementUI", "icon": "#%s/Icon:UIImage" % rid,
         "requiredAmountText": "#%s/Amount:UIText" % rid, "animationScale": 0.1},
    ], children=[
        obj("Icon", components=[rect(anchoredPosition=[-70, 0], sizeDelta=[56, 56]), image()]),
        obj("Amount", components=[rect(anchoredPosition=[40, 0], sizeDelta=[150, 64]),
                                  text("0/0", 44, align="MiddleLeft")]),
    ])


def world_canvas(name, cid, position, size, content, face_camera=False, **kw):
    """A world-space canvas; its content is laid out in hundredths of a world unit. A panel of
    requirements faces the camera and draws over the pop-ups of harvested objects."""
    extra = {"faceCamera": True, "sortingOrder": 1} if face_camera else {}
    return obj(name, id=cid, position=position, components=[
        rect(sizeDelta=size), dict({"type": "Canvas", "renderMode": "WorldSpace"}, **extra),
    ], children=[obj("Content", scale=[0.01, 0.01, 1], components=[
        rect(sizeDelta=[size[0] * 100, size[1] * 100])], children=content)], **kw)


def requirements_panel(pid, rows_prefix, width=300):
    """As tall as the rows it shows: one requirement makes a small panel."""
    return obj("Requirements Panel", id=pid, active=False, components=[
        rect(sizeDelta=[width, 92]),
        image("sprites/panel.png", "#1d4431d9", imageType="Sliced", sliceBorder=[22, 22, 22, 22], sliceScale=1),
        {"type": "UIStack", "padding": 14, "spacing": 6}, ui_element(),
    ], children=[row("%s%d" % (rows_prefix, i), 0) for i in range(ROWS)])


def consumer_fields(root, panel, rows_prefix):
    return {
        "consumptionTrigger": "#consume:CustomTrigger",
        "panelTrigger": "#panelZone:CustomTrigger",
        "resourceChunksTarget": "#target",
        "requiredResourcesUI": ["#%s%d:ResourceElementUI" % (rows_prefix, i) for i in range(ROWS)],
        "requiredResourcesPanelUIE": "#%s:UIElement" % panel,
        "minConsumptionRate": 0.1, "maxConsumeRate": 0.01, "maxConsumptionCount": 2,
        "durationToReachMaxConsumptionRate": 1,
    }


def area_template():
    area = dict(consumer_fields("area", "panel", "row"), **{
        "type": "Area",
        "groundHolder": "#ground",
        "requirementsCanvas": "#canvas",
        "unlockDuration": 1.2,
        "unlockMotionType": "EaseOutBounce",
    })
    return {"objects": [obj("Area", id="area", components=[area], children=[
        obj("Ground", id="ground", layer="Ground", position=[0, -0.25, 0], components=[
            mesh("box", [10, 0.5, 10], "#6fbf4a"), {"type": "BoxCollider", "size": [10, 0.5, 10]},
        ], children=[
            # The island's earthen side, down to the valley floor; it rises with the ground.
            obj("Cliff", position=[0, -0.9, 0], components=[mesh("box", [9.8, 1.3, 9.8], "#8a6a45")]),
            obj("Bush", position=[3.2, 0.55, 3.0], components=[mesh("sphere", [1.2, 1.2, 1.2], "#3f8f3a")]),
            obj("Rock", position=[-3.4, 0.4, -2.6], components=[mesh("sphere", [0.9, 0.6, 0.9], "#9a9a92")]),
        ]),
        obj("Consume Zone", id="consume", layer="Triggers", position=[0, 0, -5.5], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2, 2.4], "center": [0, 1, 0]},
            {"type": "CustomTrigger", "layers": ["Player"]},
        ], children=[pad(2.2, "#area:Area")]),
        dict(zone("Panel Zone", "panelZone", [7, 3, 5], [0, 1.5, 0]), position=[0, 0, -5.5]),
        obj("Chunks Target", id="target", position=[0, 0.4, -5.5]),
        world_canvas("Requirements Canvas", "canvas", [0, 2.6, -5.5], [3.2, 2.4],
                     [requirements_panel("panel", "row")], face_camera=True),
    ])]}


STEPS = 6


def stairs_template():
    steps = []
    for i in range(STEPS):
        steps.append(obj("Step %d" % i, id="step%d" % i, layer="Ground",
                         position=[0, 0.15 + 0.3 * i, 0.6 * i], scale=[1, 0.05, 1], components=[
            mesh("box", [2.4, 0.3, 0.6], "#b98a5a"), {"type": "BoxCollider", "size": [2.4, 0.3, 0.6]},
        ]))
    stairs = dict(consumer_fields("stairs", "panel", "row"), **{
        "type": "StairsUnlocker",
        "stairs": ["#step%d" % i for i in range(STEPS)],
        "requirementsCanvas": "#canvas",
        "startScale": [1, 0.05, 1],
        "stepSFX": "@data/sfx/ui_click.json",
        "stepAnimationDuration": 0.25,
        "durationBetweenEachStep": 0.05,
        "unlockMotionType": "EaseOutBounce",
    })
    return {"objects": [obj("Stairs", id="stairs", components=[stairs], children=[
        obj("Steps", children=steps),
        obj("Consume Zone", id="consume", layer="Triggers", position=[0, 0, -1.6], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2, 2], "center": [0, 1, 0]},
            {"type": "CustomTrigger", "layers": ["Player"]},
        ], children=[pad(1.8, "#stairs:StairsUnlocker")]),
        dict(zone("Panel Zone", "panelZone", [6, 3, 5], [0, 1.5, 0]), position=[0, 0, -1.6]),
        obj("Chunks Target", id="target", position=[0, 0.4, 0.6]),
        world_canvas("Requirements Canvas", "canvas", [0, 2.4, -1.6], [3.2, 2.4],
                     [requirements_panel("panel", "row")], face_camera=True),
    ])]}


def shop_template():
    shop = dict(consumer_fields("shop", "panel", "row"), **{
        "type": "VacuumUpgradeShop",
        "maxUpgradeLevel": 2,
        "upgradeAvailableIndicator": "#indicator",
        "outsideUIE": "#sign:UIElement",
        "maxUpgradeUIE": "#maxPanel:UIElement",
        "upgradeIMG": "#upgradeIcon:UIImage",
        "outsideUpgradeIMG": "#signIcon:UIImage",
        "shopVisualsHolderTransform": "#visuals",
        "shopClock": "#clock:Rotator",
        "steamSoundSource": "#steam:AudioSource",
        "upgradeSFX": "@data/sfx/upgrade_fanfare.json",
        "upgradeVFX": "#steam:ParticleSystem",
        "upgradeEffectDuration": 1,
        "timesToPlayAnimation": 3,
        "minScale": 0.97,
    })
    # The icon of the upgrade on sale shows with the requirements, so a sold-out shop shows none.
    panel = requirements_panel("panel", "row")
    # Sits on the panel's top edge, whatever its height (the stack leaves edge-anchored children).
    panel["children"].insert(0, obj("Upgrade Icon", id="upgradeIcon", components=[
        rect(anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 0], anchoredPosition=[0, 6], sizeDelta=[110, 110]),
        image()]))
    inside = obj("Shop Panels", children=[
        panel,
        obj("Max Panel", id="maxPanel", active=False, components=[
            rect(sizeDelta=[320, 120]), image("sprites/panel.png", "#5a2d1dd9"), ui_element(),
        ], children=[obj("Text", components=[rect(sizeDelta=[300, 100]), text("MAX LEVEL", 48, "#ffd24aff")])]),
    ])
    sign = obj("Sign", id="sign", components=[
        rect(sizeDelta=[220, 120]), image("sprites/panel.png", "#2f6f4fe6"), ui_element(),
    ], children=[
        obj("Icon", id="signIcon", components=[rect(anchoredPosition=[-50, 0], sizeDelta=[90, 90]), image()]),
        obj("Text", components=[rect(anchoredPosition=[45, 0], sizeDelta=[110, 100]), text("UP!", 46, "#ffd24aff")]),
    ])
    return {"objects": [obj("Upgrade Shop", id="shop", components=[shop], children=[
        obj("Visuals", id="visuals", children=[
            obj("Body", layer="Props", position=[0, 1.25, 0], components=[
                mesh("box", [3.6, 2.5, 3], "#d9824a"), {"type": "BoxCollider", "size": [3.6, 2.5, 3]}]),
            obj("Roof", position=[0, 2.9, 0], components=[mesh("box", [4, 0.5, 3.4], "#8e3b2e")]),
            obj("Door", position=[0, 0.9, -1.51], components=[mesh("box", [1.1, 1.8, 0.05], "#5a3a22")]),
            obj("Chimney", position=[1.2, 3.5, 0.6], components=[mesh("cylinder", [0.5, 1, 0.5], "#6b6b6b")]),
            obj("Clock Face", position=[0, 2.2, -1.52], components=[mesh("cylinder", [0.8, 0.05, 0.8], "#fff6d8")],
                rotation=[90, 0, 0], children=[
                obj("Clock", id="clock", components=[{"type": "Rotator", "EulerAngles": [0, 360, 0], "enabled": False}],
                    children=[obj("Hand", position=[0, 0.04, 0.15], components=[mesh("box", [0.06, 0.02, 0.3], "#222222")])]),
            ]),
        ]),
        obj("Steam", id="steam", position=[1.2, 4.1, 0.6], components=[
            {"type": "AudioSource", "clip": "audio/sfx/vacuum_suck.wav", "loop": True, "volume": 0.4},
            {"type": "ParticleSystem", "looping": True, "playOnAwake": False, "emissionRate": 25,
             "startLifetime": [0.6, 1.0], "startSpeed": [1.0, 1.6], "startSize": [0.25, 0.45],
             "startColor": "#ffffffcc", "endColor": "#ffffff00", "endSizeMultiplier": 2.5,
             "shape": "Cone", "coneAngle": 15},
        ]),
        obj("Indicator", id="indicator", position=[0, 4.6, -0.5], components=[
            mesh("cone", [0.6, 0.8, 0.6], "#ffd24a"), {"type": "Rotator", "EulerAngles": [0, 90, 0]}],
            rotation=[180, 0, 0]),
        obj("Consume Zone", id="consume", layer="Triggers", position=[0, 0, -2.6], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2, 2], "center": [0, 1, 0]},
            {"type": "CustomTrigger", "layers": ["Player"]},
        ], children=[pad(1.8, "#shop:VacuumUpgradeShop")]),
        dict(zone("Panel Zone", "panelZone", [6, 3, 5], [0, 1.5, 0]), position=[0, 0, -3]),
        obj("Chunks Target", id="target", position=[0, 1, -1.5]),
        world_canvas("Shop Canvas", "shopCanvas", [0, 3.2, -2.6], [3.6, 3.2], [inside], face_camera=True),
        world_canvas("Outside Canvas", "outsideCanvas", [0, 3.8, -1.8], [2.4, 1.4], [sign]),
    ])]}


def button(bid, label, method, y):
    return obj(label + " Button", id=bid, components=[
        rect(anchoredPosition=[0, y], sizeDelta=[180, 60]),
        {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#ffd24aff"},
        {"type": "UIButton", "targetGraphic": "#%s:UIImage" % bid,
         "OnClick": [{"target": "#factory:ResourceFactory", "method": method}]},
    ], children=[obj("Label", components=[rect(sizeDelta=[170, 56]), text(label, 36, "#1d4431ff")])])


def offer_row(rid, x, y):
    r = row(rid, y, active=True)
    r["components"][0]["anchoredPosition"] = [x, y]
    return r


def factory_template():
    factory = {
        "type": "ResourceFactory",
        "resourceChunksTarget": "#target",
        "spawnAmount": 1,
        "spawnDuration": 2,
        "resourceSpawnPosition": "#spawnPoint",
        "panelTrigger": "#panelZone:CustomTrigger",
        "providedResourcePanelTrigger": "#outputZone:CustomTrigger",
        "autoAddToInventory": False,
        "requiredResourceUI": "#costRow:ResourceElementUI",
        "providedResourceUI": "#gainRow:ResourceElementUI",
        "multiResourcePanel": "#multiOffer",
        "multiResourcesCostUI": "#multiCostRow:ResourceElementUI",
        "multiResourcesGainedUI": "#multiGainRow:ResourceElementUI",
        "spawningProgressUIE": "#progress:UIElement",
        "curSpawnAmountText": "#progress/Counter:UIText",
        "progressBarIMG": "#progressFill:UIImage",
        "progressSpawnedItemIMG": "#progress/Item:UIImage",
        "providedResourceIcon": "#outputIcon:UIImage",
        "requiredResourcesPanelUIE": "#pricePanel:UIElement",
        "providedResourceUIE": "#outputPanel:UIElement",
        "enoughResourcesColor": "#ffffffff",
        "notEnoughResourcesColor": "#ff5a4aff",
        "tutorialUIE": "#tutorial:UIElement",
        "spawningVFX": "#smoke:ParticleSystem",
        "spawnSFX": "@data/sfx/coin.json",
    }
    price = obj("Price Panel", id="pricePanel", active=False, components=[
        rect(sizeDelta=[620, 300]), image("sprites/panel.png", "#1d4431d9"), ui_element(),
    ], children=[
        obj("Single Offer", components=[rect(anchoredPosition=[-150, 0], sizeDelta=[300, 280])], children=[
            offer_row("costRow", 0, 80), obj("Arrow", components=[rect(anchoredPosition=[0, 30], sizeDelta=[60, 40]),
                                                                   text("v", 36)]),
            offer_row("gainRow", 0, -20), button("singleButton", "Convert", "ProvideResource", -100),
        ]),
        obj("Multi Offer", id="multiOffer", active=False,
            components=[rect(anchoredPosition=[150, 0], sizeDelta=[300, 280])], children=[
            offer_row("multiCostRow", 0, 80), obj("Arrow", components=[rect(anchoredPosition=[0, 30], sizeDelta=[60, 40]),
                                                                        text("v", 36)]),
            offer_row("multiGainRow", 0, -20), button("multiButton", "All", "ProvideMultiResources", -100),
        ]),
    ])
    output = obj("Output Panel", id="outputPanel", components=[
        rect(anchoredPosition=[0, 40], sizeDelta=[200, 140]), image("sprites/panel.png", "#2f6f4fe6"), ui_element(),
    ], children=[
        obj("Icon", id="outputIcon", components=[rect(sizeDelta=[100, 100]), image()]),
    ])
    progress = obj("Progress", id="progress", active=False, components=[
        rect(anchoredPosition=[0, 200], sizeDelta=[380, 90]), image("sprites/panel.png", "#00000099"), ui_element(),
    ], children=[
        obj("Item", components=[rect(anchoredPosition=[-150, 0], sizeDelta=[64, 64]), image()]),
        obj("Bar Back", components=[rect(anchoredPosition=[10, 0], sizeDelta=[220, 30]),
                                    image("sprites/panel.png", "#1d4431ff")], children=[
            obj("Fill", id="progressFill", components=[
                rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-8, -8]),
                image("sprites/panel.png", "#ffd24aff", imageType="Filled", fillMethod="Horizontal", fillAmount=0)]),
        ]),
        obj("Counter", components=[rect(anchoredPosition=[150, 0], sizeDelta=[70, 70]), text("0", 44)]),
    ])
    tutorial = obj("Tutorial", id="tutorial", active=False, components=[
        rect(anchoredPosition=[0, -210], sizeDelta=[520, 90]), image("sprites/panel.png", "#ffd24af2"), ui_element(),
    ], children=[obj("Text", components=[rect(sizeDelta=[500, 80]), text("Tap Convert to turn it into something new!", 30, "#1d4431ff")])])
    return {"objects": [obj("Factory", id="factory", components=[factory], children=[
        obj("Visuals", children=[
            obj("Body", layer="Props", position=[0, 1.2, 0], components=[
                mesh("box", [3.2, 2.4, 2.6], "#7f8fa6"), {"type": "BoxCollider", "size": [3.2, 2.4, 2.6]}]),
            obj("Hopper", position=[-0.9, 2.8, 0.3], rotation=[180, 0, 0],
                components=[mesh("cone", [1.3, 0.9, 1.3], "#c9a227")]),
            obj("Chute", position=[0, 0.5, -1.45], components=[mesh("box", [1.2, 0.8, 0.4], "#4b5563")]),
            obj("Chimney", position=[1.0, 3.0, 0.5], components=[mesh("cylinder", [0.5, 1.2, 0.5], "#5b5b5b")]),
        ]),
        obj("Smoke", id="smoke", position=[1.0, 3.7, 0.5], components=[
            {"type": "ParticleSystem", "looping": True, "playOnAwake": False, "emissionRate": 12,
             "startLifetime": [0.8, 1.2], "startSpeed": [0.8, 1.2], "startSize": [0.3, 0.5],
             "startColor": "#d0d0d0cc", "endColor": "#d0d0d000", "endSizeMultiplier": 2, "shape": "Cone",
             "coneAngle": 12}]),
        obj("Chunks Target", id="target", position=[-0.9, 2.6, 0.3]),
        obj("Spawn Point", id="spawnPoint", position=[0, 0.3, -2.6]),
        dict(zone("Panel Zone", "panelZone", [3, 2, 2.4], [0, 1, 0]), position=[-2.6, 0, -1.2],
             children=[pad(1.8, None)]),
        dict(zone("Output Zone", "outputZone", [9, 3, 9], [0, 1.5, 0]), position=[0, 0, -1]),
        world_canvas("Factory Canvas", "factoryCanvas", [0, 3.6, -1.6], [6.4, 4.8],
                     [output, price, progress, tutorial]),
    ])]}


def main():
    write("templates/Area.json", area_template())
    write("templates/Stairs.json", stairs_template())
    write("templates/UpgradeShop.json", shop_template())
    write("templates/Factory.json", factory_template())


if __name__ == "__main__":
    main()
