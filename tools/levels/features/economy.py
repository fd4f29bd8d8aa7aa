"""Gold, chests, trading, daily bonus areas and hats.

Templates and data it writes: the hats (one template of simple shapes, one data asset and one icon
each), the gold currency, the coin and chest icons and the flying coin of the gold bar. It adds the
gold bar, the hats button and the hats menu (a shop of hat cards) to the global manager, the hat
holder to the player's head and the chest's reward popup to the level systems.

Pieces a level places, each built around an origin so the levels can be laid out anew:
  grass_annex()            the grass level's annex west of the meadow: a chest revealed by ringing
                           the old bell (an event quest), a trader and the daily bonus portal
  strip_corner(theme)      a chest and a trader beside the end of an open strip, and the level's
                           daily bonus portal by one of its checkpoints
Standard library only."""
import math
import os
import random

from gen_common import ROOT, mesh, obj, rect, write
from gen_icons import OUTLINE, SIZE, box, circle, ellipse, grow, paint, rotated, solid, union, vertical, write_png
from levels.builders import FULL, PATCH_COLOURS, boulder, flower_patch, hay_stack, kind, tuft, wood_crate

PANEL = "sprites/panel.png"
CIRCLE = "sprites/circle.png"
RING = "sprites/ring.png"
COIN = "sprites/economy/coin.png"
CREAM, GREEN, DARK, YELLOW = "#fff6d8", "#2f6f4f", "#1d4431", "#ffd24a"

# ---------------------------------------------------------------------------------------------
# Hats: menu order is stored order, so new hats go at the end. Prices add up to what the chests of
# the first three themed levels pay (see CHEST_COINS), so each one can be had by then.

HATS = [
    # file, name, price
    ("cap", "Cap", 0),
    ("beanie", "Beanie", 40),
    ("cone", "Party Cone", 60),
    ("top_hat", "Top Hat", 90),
    ("helmet", "Helmet", 120),
    ("crown", "Crown", 200),
]

CHEST_COINS = {"grass": 60, "snow": 70, "desert": 80, "cemetery": 90}


def hat_models():
    """The hats as the character wears them, on a holder at the top of the head (the head is a
    sphere of radius 0.25 with its top 0.05 above the holder)."""
    return {
        "cap": [
            obj("Crown", position=[0, 0.02, -0.01], components=[mesh("sphere", [0.52, 0.3, 0.52], "#e0483c")]),
            obj("Brim", position=[0, -0.02, 0.24], rotation=[-8, 0, 0], components=[mesh("box", [0.34, 0.03, 0.24], "#b8322a")]),
            obj("Button", position=[0, 0.16, -0.01], components=[mesh("sphere", [0.07, 0.05, 0.07], "#ffffff")]),
        ],
        "beanie": [
            obj("Dome", position=[0, 0.04, -0.01], components=[mesh("sphere", [0.56, 0.38, 0.56], "#7b4fd6")]),
            obj("Band", position=[0, -0.05, -0.01], components=[mesh("cylinder", [0.56, 0.09, 0.56], "#5b36a8")]),
            obj("Pompom", position=[0, 0.24, -0.01], components=[mesh("sphere", [0.15, 0.15, 0.15], "#ffd24a")]),
        ],
        "cone": [
            obj("Cone", position=[0, 0.22, 0], components=[mesh("cone", [0.3, 0.5, 0.3], "#3d8bfd")]),
            obj("Stripe", position=[0, 0.12, 0], components=[mesh("cylinder", [0.25, 0.05, 0.25], "#ffd24a")]),
            obj("Pompom", position=[0, 0.48, 0], components=[mesh("sphere", [0.1, 0.1, 0.1], "#ff6b8a")]),
        ],
        "top_hat": [
            obj("Brim", position=[0, 0.0, 0], components=[mesh("cylinder", [0.56, 0.03, 0.56], "#222222")]),
            obj("Tube", position=[0, 0.2, 0], components=[mesh("cylinder", [0.36, 0.38, 0.36], "#2b2b2b")]),
            obj("Band", position=[0, 0.06, 0], components=[mesh("cylinder", [0.37, 0.07, 0.37], "#c0392b")]),
        ],
        "helmet": [
            obj("Shell", position=[0, 0.0, -0.01], components=[mesh("sphere", [0.6, 0.44, 0.6], "#c9d1d9")]),
            obj("Rim", position=[0, -0.1, -0.01], components=[mesh("cylinder", [0.62, 0.05, 0.62], "#8a949e")]),
            obj("Crest", position=[0, 0.2, -0.01], components=[mesh("box", [0.06, 0.14, 0.46], "#e0483c")]),
        ],
        "crown": [
            obj("Ring", position=[0, 0.02, 0], components=[mesh("cylinder", [0.4, 0.14, 0.4], "#f2c230")]),
        ] + [obj("Spike %d" % i, position=[round(0.17 * math.sin(i * 1.2566), 3), 0.16, round(0.17 * math.cos(i * 1.2566), 3)],
                 components=[mesh("cone", [0.1, 0.16, 0.1], "#f2c230")]) for i in range(5)] + [
            obj("Gem", position=[0, 0.03, 0.2], components=[mesh("sphere", [0.07, 0.07, 0.04], "#e0483c")]),
        ],
    }


def hat_icons():
    """64 x 64 icons in the style of the resource icons: an outline, then the hat's colours."""
    def outlined(shape, fill):
        return [(grow(shape, OUTLINE), solid("#2b2b2b")), (shape, fill)]
    cap = union(ellipse(30, 34, 20, 16), box(46, 42, 14, 4, 3))
    beanie = union(ellipse(32, 36, 20, 18), circle(32, 15, 7))
    cone = lambda x, y: max(abs(x - 32) - (y - 8) * 0.42, 8 - y, y - 54)
    top = union(box(32, 28, 14, 18, 2), box(32, 48, 24, 4, 3))
    helmet = union(ellipse(32, 38, 22, 18), box(32, 18, 3, 10, 2))
    crown = lambda x, y: min(max(abs(x - 32) - 22, abs(y - 44) - 10),
                             max(abs(x - 32) - 22, y - 54, -(y - 34) - 14 * max(0.0, 1 - abs(((x - 10) % 11) - 5.5) / 5.5)))
    return {
        "cap": outlined(cap, vertical("#ff6b5a", "#b8322a", 16, 48)) + [(circle(30, 19, 3), solid("#ffffff"))],
        "beanie": outlined(beanie, vertical("#9b74ea", "#5b36a8", 16, 54)) +
                  [(box(32, 48, 20, 5, 2), solid("#5b36a8")), (circle(32, 15, 7), solid("#ffd24a"))],
        "cone": outlined(cone, vertical("#6aa8ff", "#2a62c4", 8, 54)) +
                [(box(32, 40, 12, 3), solid("#ffd24a")), (circle(32, 9, 5), solid("#ff6b8a"))],
        "top_hat": outlined(top, solid("#2b2b2b")) + [(box(32, 40, 14, 3), solid("#c0392b")), (box(26, 24, 3, 12), solid("#4a4a4a"))],
        "helmet": outlined(helmet, vertical("#eef2f6", "#8a949e", 20, 56)) + [(box(32, 18, 3, 10, 2), solid("#e0483c"))],
        "crown": outlined(crown, vertical("#ffe27a", "#d4a017", 24, 54)) + [(circle(32, 45, 4), solid("#e0483c"))],
    }


def coin_icon():
    return [(grow(circle(32, 32, 26), OUTLINE), solid("#7a5a10")), (circle(32, 32, 26), vertical("#ffe27a", "#d4a017", 6, 58)),
            (circle(32, 32, 19), solid("#e8b923")), (box(32, 32, 4, 11, 2), solid("#fff3b0"))]


def chest_icon():
    body = box(32, 40, 24, 14, 3)
    lid = union(box(32, 22, 24, 8, 6))
    return [(grow(union(body, lid), OUTLINE), solid("#3d2412")), (body, vertical("#b97a3e", "#7a4a22", 26, 54)),
            (lid, vertical("#d08f4e", "#9a5f2e", 14, 30)), (box(32, 30, 25, 2.5), solid("#f2c230")),
            (box(32, 34, 4, 5, 1), solid("#f2c230"))]


def write_icons():
    folder = os.path.join(ROOT, "sprites", "economy")
    os.makedirs(folder, exist_ok=True)
    write_png(os.path.join(folder, "coin.png"), SIZE, SIZE, paint(coin_icon()))
    write_png(os.path.join(folder, "chest.png"), SIZE, SIZE, paint(chest_icon()))
    hats = os.path.join(ROOT, "sprites", "hats")
    os.makedirs(hats, exist_ok=True)
    for file, layers in hat_icons().items():
        write_png(os.path.join(hats, file + ".png"), SIZE, SIZE, paint(layers))


def hat_template_name(file):
    return "Hat" + "".join(part.capitalize() for part in file.split("_"))


def write_templates():
    write_icons()
    models = hat_models()
    for file, name, price in HATS:
        write("templates/%s.json" % hat_template_name(file), {"objects": [obj(name, children=models[file])]})
        write("data/hats/%s.json" % file, {"type": "HatScriptable", "hatTemplate": hat_template_name(file),
                                           "hatPrice": price, "hatName": name, "hatIcon": "sprites/hats/%s.png" % file})
    # Gold is kept by the gold manager; the currency manager lists it so its bar shows the coins
    # of a chest flying in.
    write("data/currencies/gold.json", {"type": "Currency", "id": "GOLD_VCURRENCY", "startAmount": 0})
    write("templates/CoinUnit.json", {"objects": [obj("Coin Unit", components=[
        rect(sizeDelta=[76, 76]), {"type": "UIImage", "sprite": COIN, "raycastTarget": False}])]})


# ---------------------------------------------------------------------------------------------
# Screen UI on the global manager: the gold bar, the hats button and the hats menu.

def text(value, size, colour=CREAM, align="MiddleCenter"):
    return {"type": "UIText", "text": value, "fontSize": size, "alignment": align, "color": colour}


def image(sprite="", colour="#ffffffff", **kw):
    i = {"type": "UIImage", "color": colour, "raycastTarget": False}
    if sprite:
        i["sprite"] = sprite
    i.update(kw)
    return i


def at(x, y, w, h, anchor=(0.5, 0.5), pivot=None):
    r = rect(anchorMin=list(anchor), anchorMax=list(anchor), anchoredPosition=[x, y], sizeDelta=[w, h])
    if pivot:
        r["pivot"] = list(pivot)
    return r


POP = {"fade": True, "scale": True, "hiddenScale": [0.8, 0.8], "duration": 0.25, "ease": "EaseOut"}
FADE = {"fade": True, "duration": 0.2, "ease": "EaseIn"}


def button(bid, label, target, method, x, y, w, h, colour=YELLOW, label_colour=DARK, size=40):
    return obj(label + " Button", id=bid, components=[
        at(x, y, w, h), {"type": "UIImage", "sprite": PANEL, "color": colour},
        {"type": "UIButton", "OnClick": [{"target": target, "method": method}]},
    ], children=[obj("Label", components=[rect(**FULL), text("<b>%s</b>" % label, size, label_colour)])])


def gold_bar():
    return obj("Gold Bar", id="goldBar", active=False, components=[
        at(-316, -42, 290, 108, anchor=(1, 1), pivot=(1, 1)),
        {"type": "UIImage", "sprite": PANEL, "color": "#1d4431e6"},
        {"type": "UIElement", "unscaledTime": True, "showAnimation": dict(FADE, slide=True, slideOffset=[0, 60], duration=0.3, ease="EaseOut"),
         "hideAnimation": FADE},
        {"type": "CurrencyBar", "currencyIcon": "#goldIcon:RectTransform", "currencyText": "#goldText:UIText"},
    ], children=[
        obj("Coin", id="goldIcon", components=[at(56, 0, 80, 80, anchor=(0, 0.5)), image(COIN)]),
        obj("Amount", id="goldText", components=[rect(anchorMin=[0, 0], anchorMax=[1, 1], anchoredPosition=[50, 0],
                                                      sizeDelta=[-120, 0]), text("0", 56, CREAM, "MiddleLeft")]),
    ])


def hats_button():
    return obj("Hats Button", id="hatsButton", active=False, components=[
        at(-176, -36, 120, 120, anchor=(1, 1), pivot=(1, 1)),
        {"type": "UIImage", "sprite": CIRCLE, "color": "#2f6f4fe6"},
        {"type": "UIButton", "OnClick": [{"target": "#global:HatsManager", "method": "ShowHatsTutorial"}]},
        {"type": "UIElement", "unscaledTime": True, "showAnimation": dict(POP, hiddenScale=[0, 0]), "hideAnimation": dict(FADE, scale=True, hiddenScale=[0, 0])},
    ], children=[
        obj("Rim", components=[rect(**FULL), image(RING, "#fff6d8ff")]),
        obj("Icon", components=[rect(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[-34, -34], anchoredPosition=[0, 2]),
                                image("sprites/hats/top_hat.png")]),
    ])


CARD_W, CARD_H = 360, 300


def hat_card(i, file, name, price):
    cid = "hatCard%d" % i
    col, row = i % 3, i // 3
    x = (col - 1) * (CARD_W + 40)
    y = 110 - row * (CARD_H + 36)
    return obj("Hat Card %d" % i, id=cid, components=[
        at(x, y, CARD_W, CARD_H), {"type": "UIImage", "sprite": PANEL, "color": "#fff6d8ff"},
        {"type": "HatData", "hatIMG": "#%s/Icon:UIImage" % cid, "hatPriceText": "#%s/Price:UIText" % cid,
         "hatNameText": "#%s/Name:UIText" % cid, "purchaseGO": "#%s/Buy" % cid, "equipGO": "#%s/Wear" % cid,
         "equipedGO": "#%s/Worn" % cid},
    ], children=[
        obj("Shelf", components=[at(0, 58, CARD_W - 40, 150), image(PANEL, "#e8d9b0ff")]),
        obj("Icon", id=cid + "/Icon", components=[at(0, 62, 140, 140), image("sprites/hats/%s.png" % file)]),
        obj("Name", id=cid + "/Name", components=[at(0, -36, CARD_W - 20, 44), text("<b>%s</b>" % name, 34, DARK)]),
        obj("Price Coin", components=[at(-36, -80, 40, 40), image(COIN)]),
        obj("Price", id=cid + "/Price", components=[at(48, -80, 110, 44), text(str(price), 36, "#7a5a10", "MiddleLeft")]),
        dict(button(cid + "/Buy", "Buy", "#%s:HatData" % cid, "PurchaseHat", 0, -126, 220, 62), active=False),
        dict(button(cid + "/Wear", "Wear", "#%s:HatData" % cid, "EquipHat", 0, -126, 220, 62, "#58b84aff", "#ffffff"),
             active=False),
        obj("Worn", id=cid + "/Worn", active=False, components=[at(0, -126, 220, 62), image(PANEL, "#1d4431ff")],
            children=[obj("Label", components=[rect(**FULL), text("<b>WORN</b>", 36, YELLOW)])]),
    ])


def hats_menu():
    window = obj("Window", components=[
        at(0, -20, 1260, 820), {"type": "UIImage", "sprite": PANEL, "color": "#2f6f4ff8"},
    ], children=[
        obj("Awning", components=[at(0, 370, 1200, 96), image(PANEL, "#e0483cff")], children=[
            obj("Stripe L", components=[at(-300, 0, 200, 96), image(PANEL, "#fff6d8ff")]),
            obj("Stripe R", components=[at(300, 0, 200, 96), image(PANEL, "#fff6d8ff")]),
        ]),
        obj("Sign", components=[at(0, 372, 420, 84), image(PANEL, DARK + "ff")], children=[
            obj("Title", components=[rect(**FULL), text("<b>Hat Shop</b>", 54, YELLOW)])]),
        obj("Hint", components=[at(0, 290, 1100, 50), text("Spend the gold from chests on a new look!", 32, "#d8f0dc")]),
        button("hatsClose", "X", "#hatsMenu:UIElement", "Hide", 580, 380, 92, 92, "#e0483cff", "#ffffff", 48),
    ] + [hat_card(i, f, n, p) for i, (f, n, p) in enumerate(HATS)])
    # The shop and the bar animate on the clock that runs while the game is paused: opened over the
    # pause menu, a menu on the game's clock would never finish showing or hiding.
    return obj("Hats Menu", id="hatsMenu", active=False, components=[
        rect(**FULL), {"type": "UIElement", "unscaledTime": True, "showAnimation": POP, "hideAnimation": FADE},
    ], children=[obj("Dim", components=[rect(**FULL), {"type": "UIImage", "color": "#0b1a12b0"}]), window])


def extend_global_manager(root):
    root["components"] += [
        {"type": "VirtualCurrencyManager", "currentCoinsText": "#goldText:UIText", "goldBarUIE": "#goldBar:UIElement"},
        {"type": "CurrencyManager", "currencies": [{
            "currency": "@data/currencies/gold.json", "currencyBar": "#goldBar:CurrencyBar", "unitTemplate": "CoinUnit",
            "poolHolder": "#coinBurst:RectTransform", "additionColor": "#ffd24aff", "defaultColor": "#fff6d8ff"}],
         "maxUnitsToShow": 12, "randomDelayRange": [0.03, 0.08], "currencyAppearDuration": 0.35, "currencyMovementDuration": 0.6,
         "currencyAppearMotionType": "EaseOutBounce", "currencyMovementMotionType": "EaseIn", "scaleDuration": 0.16,
         "targetIconScale": [1.25, 1.25, 1.25]},
        {"type": "HatsManager", "hatsButtonUIE": "#hatsButton:UIElement", "hatsMenuUIE": "#hatsMenu:UIElement",
         "hats": [{"hatScriptable": "@data/hats/%s.json" % f, "hatUIData": "#hatCard%d:HatData" % i}
                  for i, (f, _, _) in enumerate(HATS)]},
    ]
    root["children"].append(obj("Economy UI", components=[
        rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 25},
    ], children=[
        # The gold bar over the menu's dim: the gold is what the shop is about.
        hats_button(), hats_menu(), gold_bar(),
        # Where a chest's coins pop up before flying into the gold bar: the middle of the screen,
        # where the chest's popup was. Last, so the coins fly over the menu.
        obj("Coin Burst", id="coinBurst", components=[at(0, 40, 10, 10)]),
    ]))


# ---------------------------------------------------------------------------------------------
# The chest's popup on the level systems.

def extend_level_systems(root):
    window = obj("Chest Window", id="chestWindow", components=[
        at(0, 0, 820, 600), {"type": "UIImage", "sprite": PANEL, "color": "#2f6f4ff8"},
        {"type": "UIElement", "unscaledTime": True, "showAnimation": dict(POP, hiddenScale=[0.5, 0.5], ease="EaseOutBounce", duration=0.45),
         "hideAnimation": dict(FADE, scale=True, hiddenScale=[0.6, 0.6]),
         "OnShow": [{"target": "#chestRewards:GoldCoinsRewardManager", "method": "PlayChestOpenSFX"}]},
    ], children=[
        obj("Title", components=[at(0, 225, 760, 90), text("<b>Treasure!</b>", 68, YELLOW)]),
        obj("Chest", components=[at(-150, 40, 220, 220), image("sprites/economy/chest.png")]),
        obj("Coin", components=[at(70, 40, 110, 110), image(COIN)]),
        obj("Amount", id="chestAmount", components=[at(230, 40, 220, 110), text("0", 84, CREAM, "MiddleLeft")]),
        obj("Hint", components=[at(0, -110, 760, 50), text("Gold buys hats in the Hat Shop", 34, "#d8f0dc")]),
        button("chestClaim", "Claim", "#chestRewards:GoldCoinsRewardManager", "ClaimChestReward", 0, -205, 320, 100,
               size=52),
    ])
    popup = obj("Chest Popup", id="chestCanvas", active=False, components=[
        rect(), {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 40},
        {"type": "UIElementGroup", "elements": ["#chestDim:UIElement", "#chestWindow:UIElement"]},
    ], children=[
        obj("Dim", id="chestDim", components=[rect(**FULL), {"type": "UIImage", "color": "#0b1a12a0"},
                                              {"type": "UIElement", "unscaledTime": True, "showAnimation": FADE, "hideAnimation": FADE}]),
        window,
    ])
    # No ad service: the popup has no double-reward control.
    root.setdefault("children", []).append(obj("Chest Rewards", id="chestRewards", components=[
        {"type": "GoldCoinsRewardManager", "canvasParent": "#chestCanvas", "chestUIEG": "#chestCanvas:UIElementGroup",
         "rewardAmountTxt": "#chestAmount:UIText", "chestOpenSFX": "@data/sfx/chest_open.json",
         "rewardCurrency": "@data/currencies/gold.json"},
    ], children=[popup]))


# ---------------------------------------------------------------------------------------------
# The hat's place on the player's head.

def find(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        found = find(child, name)
        if found:
            return found
    return None


def extend_player(root):
    head = find(root, "Head")
    if head is None:
        raise SystemExit("economy: the player template has no Head for the hats")
    head.setdefault("children", []).append(obj("Hat Holder", id="hatHolder", position=[0, 0.2, 0]))
    root["components"].append({"type": "HatsListener", "hatsParent": "#hatHolder"})


def extend_template(name, root):
    if name == "GlobalManager":
        extend_global_manager(root)
    elif name == "LevelSystems":
        extend_level_systems(root)
    elif name == "Player":
        extend_player(root)


# ---------------------------------------------------------------------------------------------
# Level pieces. Each one stands at `origin` (x, y, z) and faces -z, where the camera looks from.

def add(origin, offset):
    return [round(origin[i] + offset[i], 3) for i in range(3)]


def volume(name, vid, size, center, **kw):
    return obj(name, id=vid, layer="Triggers", components=[
        {"type": "BoxCollider", "isTrigger": True, "size": size, "center": center},
        {"type": "CustomTrigger", "layers": ["Player"]}], **kw)


def world_canvas(name, cid, position, size, content, **kw):
    return obj(name, id=cid, position=position, components=[
        rect(sizeDelta=size), {"type": "Canvas", "renderMode": "WorldSpace"},
    ], children=[obj("Content", scale=[0.01, 0.01, 1], components=[
        rect(sizeDelta=[size[0] * 100, size[1] * 100])], children=content)], **kw)


def chest(cid, origin, coins, visible=True):
    """A chest of `coins` gold; hidden ones wait for ShowChest."""
    sparkle = {"type": "ParticleSystem", "emissionRate": 10, "startLifetime": [0.6, 1.2], "startSpeed": [0.4, 1.0],
               "startSize": [0.08, 0.16], "startColor": "#fff3a0", "endColor": [1, 0.85, 0.3, 0], "coneAngle": 35,
               "gravityModifier": -0.1, "additive": True}
    return obj("Gold Chest", id=cid, position=origin, components=[
        {"type": "GoldCoinsChest", "coinsAmount": coins, "visibleAtStart": visible, "chestTransform": "#%s/Visual" % cid,
         "chestTrigger": "#%s/Touch:CustomTrigger" % cid, "showAnimationDuration": 0.7, "showMotionType": "EaseOutBounce",
         "hideAnimationDuration": 0.45, "hideMotionType": "EaseIn"},
    ], children=[
        obj("Visual", id=cid + "/Visual", children=[
            obj("Body", position=[0, 0.33, 0], components=[mesh("box", [1.1, 0.66, 0.72], "#9a5f2e")]),
            obj("Lid", position=[0, 0.72, 0], rotation=[0, 0, 90], components=[mesh("cylinder", [0.72, 1.1, 0.72], "#b97a3e")]),
            obj("Band L", position=[-0.36, 0.5, 0], components=[mesh("box", [0.1, 0.95, 0.76], "#f2c230")]),
            obj("Band R", position=[0.36, 0.5, 0], components=[mesh("box", [0.1, 0.95, 0.76], "#f2c230")]),
            obj("Lock", position=[0, 0.56, -0.38], components=[mesh("box", [0.18, 0.22, 0.06], "#f2c230")]),
            obj("Sparkles", position=[0, 1.1, 0], rotation=[-90, 0, 0], components=[sparkle]),
        ]),
        volume("Touch", cid + "/Touch", [1.8, 2, 1.8], [0, 1, 0]),
    ])


def panel_row(rid, y):
    return obj("Row", id=rid, active=False, components=[
        at(-60, y, 200, 64),
        {"type": "ResourceElementUI", "icon": "#%s/Icon:UIImage" % rid, "requiredAmountText": "#%s/Amount:UIText" % rid,
         "animationScale": 0.1},
    ], children=[
        obj("Icon", id=rid + "/Icon", components=[at(-50, 0, 58, 58), image()]),
        obj("Amount", id=rid + "/Amount", components=[at(40, 0, 110, 64), text("0", 46, "#ffffff", "MiddleLeft")]),
    ])


def trader(tid, origin, price, reward, name, coat, hat):
    """A character at a market stall: `price` and `reward` are [(kind, amount)]; the price is taken
    at the press of Trade, then the reward is thrown into the vacuum."""
    rows = ["%s/Row%d" % (tid, i) for i in range(len(price))]
    need = lambda pairs: [{"resource": kind(k), "amount": a} for k, a in pairs]
    handover = [{"target": "#%s:ExchangeQuestNPC" % tid, "method": "HandOverReward"}]
    height = 110 + 74 * len(price)
    content = [
        obj("Panel", id=tid + "/Panel", active=False, components=[
            at(0, 0, 520, height + 90), image(PANEL, "#1d4431e6"),
            {"type": "UIElement", "showAnimation": dict(POP, ease="EaseOutBounce"), "hideAnimation": dict(FADE, scale=True)},
        ], children=[panel_row(r, height / 2 - 10 - 74 * i) for i, r in enumerate(rows)] + [
            obj("Arrow", components=[at(70, height / 2 - 10 - 37 * (len(price) - 1), 60, 60), text("<b>></b>", 56, YELLOW)]),
        ] + [obj("Reward %d" % i, components=[at(170, height / 2 - 10 - 74 * i, 150, 64)], children=[
            obj("Icon", components=[at(-40, 0, 58, 58), image("sprites/resources/%s.png" % k)]),
            obj("Amount", components=[at(36, 0, 80, 64), text(str(a), 46, YELLOW, "MiddleLeft")])])
            for i, (k, a) in enumerate(reward)] + [
            button(tid + "/Trade", "Trade", "#%s:ExchangeQuestNPC" % tid, "Exchange", 0, -height / 2 + 20, 240, 70),
        ]),
        obj("Reward Marker", id=tid + "/Marker", active=False, components=[
            at(0, -20, 220, 110), image(PANEL, "#2f6f4fe6"),
            {"type": "UIElement", "showAnimation": POP, "hideAnimation": FADE},
        ], children=[
            obj("Icon", components=[at(-50, 0, 80, 80), image("sprites/resources/%s.png" % reward[0][0])]),
            obj("Text", components=[at(40, 0, 110, 90), text("<b>?</b>", 60, YELLOW)]),
        ]),
    ]
    goods = [obj("Good %d" % i, position=[-0.7 + 0.45 * i, 1.02, -0.15], components=[
        mesh("sphere", [0.3, 0.24, 0.3], ["#e0483c", "#ffd24a", "#58b84a", "#e8c27a"][i % 4])]) for i in range(4)]
    return obj(name, id=tid, position=origin, components=[
        {"type": "ExchangeQuestNPC", "requiredResources": need(price), "rewardResources": need(reward),
         "resourceChunksTarget": "#%s/Chunk Target" % tid, "rewardChunksOrigin": "#%s/Reward Origin" % tid,
         "exchangePanelTrigger": "#%s/Panel Zone:CustomTrigger" % tid,
         "requiredResourcesUI": ["#%s:ResourceElementUI" % r for r in rows],
         "exchangePanelUIE": "#%s/Panel:UIElement" % tid, "rewardUIE": "#%s/Marker:UIElement" % tid,
         "enoughResourcesColor": "#ffffffff", "notEnoughResourcesColor": "#ff5a4aff", "spawnSFX": "@data/sfx/coin.json",
         "OnExchangeComplete": handover, "OnSceneStartExchangeComplete": handover},
    ], children=[
        obj("Stall", layer="Props", position=[0, 0.45, 0.2], components=[
            mesh("box", [2.2, 0.9, 0.8], "#a8743f"), {"type": "BoxCollider", "size": [2.2, 0.9, 0.8]}]),
        obj("Awning", position=[0, 2.5, 0.3], components=[mesh("box", [2.6, 0.12, 1.4], "#e0483c")]),
        obj("Pole L", position=[-1.2, 1.25, 0.5], components=[mesh("cylinder", [0.1, 2.5, 0.1], "#6b4a2b")]),
        obj("Pole R", position=[1.2, 1.25, 0.5], components=[mesh("cylinder", [0.1, 2.5, 0.1], "#6b4a2b")]),
        obj("Goods", children=goods),
        obj("Character", position=[0, 0, 0.95], children=[
            obj("Body", position=[0, 0.75, 0], components=[mesh("capsule", [0.7, 1.1, 0.6], coat)]),
            obj("Head", position=[0, 1.6, 0], components=[mesh("sphere", [0.6, 0.6, 0.6], "#ffd2a6")], children=[
                obj("Eye L", position=[-0.12, 0.04, -0.27], components=[mesh("sphere", [0.08, 0.1, 0.05], "#1b1b1b")]),
                obj("Eye R", position=[0.12, 0.04, -0.27], components=[mesh("sphere", [0.08, 0.1, 0.05], "#1b1b1b")]),
                obj("Moustache", position=[0, -0.1, -0.27], components=[mesh("box", [0.3, 0.07, 0.05], "#5a3a22")]),
            ]),
            obj("Hat", position=[0, 1.95, 0], components=[mesh("cylinder", [0.5, 0.3, 0.5], hat)]),
            obj("Hat Brim", position=[0, 1.82, 0], components=[mesh("cylinder", [0.8, 0.04, 0.8], hat)]),
        ]),
        volume("Panel Zone", tid + "/Panel Zone", [4, 3, 3.4], [0, 1.5, 0], position=[0, 0, -1.9]),
        obj("Chunk Target", id=tid + "/Chunk Target", position=[0, 1.1, 0.2]),
        obj("Reward Origin", id=tid + "/Reward Origin", position=[0, 1.2, -0.4]),
        world_canvas("Trade Canvas", tid + "/Canvas", [0, 3.6, -0.2], [5.4, 3.2], content),
    ])


def bell(bid, origin, chest_id):
    """The old bell: walking up to it rings it, which completes its event quest and brings out
    the chest `chest_id`."""
    reveal = [{"target": "#%s:GoldCoinsChest" % chest_id, "method": "ShowChest"}]
    content = [
        obj("Panel", id=bid + "/Panel", active=False, components=[
            at(0, 0, 500, 150), image(PANEL, "#1d4431e6"),
            {"type": "UIElement", "showAnimation": dict(POP, ease="EaseOutBounce"), "hideAnimation": dict(FADE, scale=True)},
        ], children=[
            obj("Text", components=[at(50, 0, 380, 130), text("Ring the old bell to find the treasure!", 34, CREAM)],
                ),
            obj("Chest", components=[at(-190, 0, 90, 90), image("sprites/economy/chest.png")]),
        ]),
        obj("Marker", id=bid + "/Marker", active=False, components=[
            at(0, -10, 130, 130), image(CIRCLE, "#2f6f4fe6"),
            {"type": "UIElement", "showAnimation": POP, "hideAnimation": FADE},
        ], children=[obj("Chest", components=[at(0, 0, 96, 96), image("sprites/economy/chest.png")])]),
    ]
    return obj("Old Bell", id=bid, position=origin, components=[
        {"type": "EventQuest", "requirementsPanelTrigger": "#%s/Panel Zone:CustomTrigger" % bid,
         "requirementsPanelUIE": "#%s/Panel:UIElement" % bid, "rewardUIE": "#%s/Marker:UIElement" % bid,
         "completeSFX": "@data/sfx/upgrade_fanfare.json",
         "OnQuestComplete": reveal + [{"target": "#%s/Ring Burst:ParticleSystem" % bid, "method": "Play"}],
         "OnSceneLoadQuestComplete": reveal},
    ], children=[
        obj("Post L", layer="Props", position=[-0.8, 1.2, 0], components=[
            mesh("box", [0.22, 2.4, 0.22], "#6b4a2b"), {"type": "BoxCollider", "size": [0.22, 2.4, 0.22]}]),
        obj("Post R", layer="Props", position=[0.8, 1.2, 0], components=[
            mesh("box", [0.22, 2.4, 0.22], "#6b4a2b"), {"type": "BoxCollider", "size": [0.22, 2.4, 0.22]}]),
        obj("Beam", position=[0, 2.45, 0], components=[mesh("box", [2.0, 0.2, 0.3], "#5a3a22")]),
        obj("Roof", position=[0, 2.75, 0], components=[mesh("box", [2.3, 0.12, 0.8], "#8e3b2e")]),
        obj("Bell", position=[0, 1.9, 0], components=[mesh("cone", [0.7, 0.7, 0.7], "#d4a017")], children=[
            obj("Clapper", position=[0, -0.4, 0], components=[mesh("sphere", [0.16, 0.16, 0.16], "#7a5a10")])]),
        obj("Ring Burst", id=bid + "/Ring Burst", position=[0, 1.9, 0], rotation=[-90, 0, 0], components=[
            {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "emissionRate": 0, "duration": 0.6,
             "bursts": [{"time": 0, "count": 40}],
             "startLifetime": [0.5, 0.9], "startSpeed": [2, 4], "startSize": [0.1, 0.2], "startColor": "#ffe27a",
             "endColor": [1, 0.9, 0.4, 0], "coneAngle": 80, "additive": True}]),
        obj("Ring Zone", id=bid + "/Ring Zone", layer="Triggers", position=[0, 0, -0.6], components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [1.4, 2.4, 1.4], "center": [0, 1.2, 0]},
            {"type": "CustomTrigger", "layers": ["Player"], "triggerOnce": True,
             "OnEnter": [{"target": "#%s:EventQuest" % bid, "method": "CompleteQuest"}]}]),
        volume("Panel Zone", bid + "/Panel Zone", [6, 3, 6], [0, 1.5, 0], position=[0, 0, -1.5]),
        world_canvas("Bell Canvas", bid + "/Canvas", [0, 3.5, -0.2], [5, 1.8], content),
    ])


def portal(pid, origin, colour, name):
    """A ring of stones round a glowing disc, its volume in front."""
    glow = {"type": "ParticleSystem", "emissionRate": 24, "startLifetime": [0.8, 1.4], "startSpeed": [0.3, 0.8],
            "startSize": [0.1, 0.2], "startColor": colour, "endColor": [1, 1, 1, 0], "coneAngle": 60,
            "gravityModifier": -0.15, "additive": True, "shapeRadius": 0.7}
    stones = [obj("Stone %d" % i, position=[round(1.05 * math.sin(i * math.pi / 6), 3), round(1.2 + 1.05 * math.cos(i * math.pi / 6), 3), 0],
                  components=[mesh("sphere", [0.36, 0.36, 0.3], "#8f9399")]) for i in range(12)]
    return obj(name, id=pid, position=origin, children=[
        obj("Disc", position=[0, 1.2, 0], rotation=[90, 0, 0], components=[mesh("cylinder", [1.9, 0.06, 1.9], colour)]),
        obj("Stones", children=stones),
        obj("Glow", position=[0, 1.2, -0.1], rotation=[-90, 0, 0], components=[glow]),
        volume("Door", pid + "/Door", [1.6, 2.2, 0.8], [0, 1.1, 0], position=[0, 0, -0.3]),
    ])


# Each level's bonus island: its ground and cliff, and what grows there beside the level's own kind.
BONUS_ISLANDS = {
    "grass": dict(ground="#9ee37d", cliff="#8a6a45", common=()),
    "snow": dict(ground="#f4f8fb", cliff="#8a6a45", common=()),
    "desert": dict(ground="#f0d08e", cliff="#b7844a", common=("grass", "stone")),
    # A dark, grey-green yard under the cemetery's sky.
    "cemetery": dict(ground="#5f6652", cliff="#45483c", common=("grass", "stone")),
}


def bonus_area(prefix, origin, checkpoint_id, entrance, theme, patch, crates):
    """The daily bonus area of checkpoint `checkpoint_id`: an island of its own around `origin`,
    far from the level, in the colours of `theme` and full of resources of the level's kind
    `patch` (with the common kinds the theme lists inside the ring); its portal grows at
    `entrance` on a bonus day."""
    rng = random.Random(sum(ord(c) for c in prefix) * 131)
    look = BONUS_ISLANDS[theme]
    aid = prefix + "Area"
    ground = obj("Bonus Island", layer="Ground", position=add(origin, [0, -0.25, 0]), components=[
        mesh("box", [24, 0.5, 24], look["ground"]), {"type": "BoxCollider", "size": [24, 0.5, 24]},
    ], children=[obj("Cliff", position=[0, -1.4, 0], components=[mesh("box", [23.6, 2.4, 23.6], look["cliff"])])])
    resources = []
    for i in range(14):
        a = i * 2 * math.pi / 14
        r = 5.5 + 2.5 * (i % 2)
        p = add(origin, [round(r * math.sin(a), 2), 0, round(r * math.cos(a), 2)])
        resources.append(tuft("%sT%d" % (prefix, i), p, patch, PATCH_COLOURS[patch], rng, amount=4))
    if patch == "grass":
        resources += [hay_stack(prefix + "Hay%d" % i, add(origin, p)) for i, p in enumerate([[-3, 0, 3], [3, 0, 3]])]
        resources += [flower_patch(prefix + "Flowers%d" % i, add(origin, p)) for i, p in enumerate([[0, 0, -3], [0, 0, 8]])]
    if "grass" in look["common"]:
        resources += [tuft("%sG%d" % (prefix, i), add(origin, p), "grass", PATCH_COLOURS["grass"], rng, amount=4)
                      for i, p in enumerate([[-2.4, 0, 2.2], [-1.2, 0, 3.4], [1.2, 0, 3.4], [2.4, 0, 2.2]])]
    if "stone" in look["common"]:
        # The second vacuum's rocks: every player who reaches these levels has it.
        resources += [boulder("%sRock%d" % (prefix, i), add(origin, p), "stone", 6, 2)
                      for i, p in enumerate([[-3.2, 0, -0.6], [3.2, 0, -0.6]])]
    resources += [wood_crate(prefix + "Crate%d" % i, add(origin, p)) for i, p in enumerate(crates)]
    # A bonus is had once per visit: the area fills up when its portal opens, not by itself.
    for r in resources:
        for c in r["components"]:
            if "rechargeTime" in c:
                c["autoRecharge"] = False
    fields = {"type": "DailyBonusArea", "index_": 0, "areaCheckpoint": "#%s:Checkpoint" % checkpoint_id,
              "areaSpawnPoint": "#%sSpawn" % prefix, "entranceTrigger": "#%sEntrance/Door:CustomTrigger" % prefix,
              "exitTrigger": "#%sExit/Door:CustomTrigger" % prefix, "entranceGO": "#%sEntrance" % prefix,
              "exitGO": "#%sExit" % prefix, "resources": ["#%s:%s" % (r["id"], resource_type(r)) for r in resources],
              "blinkInDuration": 0.25, "blinkOutDuration": 0.35, "remainInBlinkDuration": 0.15,
              "portalShowingDuration": 1.2, "enterPortalSFX": "@data/sfx/upgrade_fanfare.json",
              "OnPortalOpen": [{"target": "#%s:DailyBonusArea" % aid, "method": "RefillResources"}]}
    return [
        obj("Daily Bonus Area", id=aid, components=[fields]),
        portal(prefix + "Entrance", entrance, "#b07cffcc", "Bonus Portal"),
        ground,
        obj("Bonus Spawn", id=prefix + "Spawn", position=add(origin, [0, 1.1, -8])),
        # Beside the way in, in view of the camera behind the player, and not at its back.
        portal(prefix + "Exit", add(origin, [7, 0, -8]), "#6fd3ffcc", "Bonus Exit Portal"),
        obj("Bonus Sign", position=add(origin, [0, 0, 10.5]), children=[
            obj("Post", position=[0, 1, 0], components=[mesh("cylinder", [0.15, 2, 0.15], "#6b4a2b")]),
            obj("Coin", position=[0, 2.3, 0], rotation=[90, 0, 0], components=[mesh("cylinder", [0.9, 0.12, 0.9], "#f2c230")])]),
        obj("Daily Bonus Areas", components=[{"type": "DailyBonusAreasManager", "bonusAreas": ["#%s:DailyBonusArea" % aid]}]),
    ] + resources


def resource_type(o):
    for c in o["components"]:
        if c["type"] in ("SingleResource", "SingleResourceGroup", "StagedResource"):
            return c["type"]
    raise SystemExit("economy: %s has no resource component" % o["name"])


# ---------------------------------------------------------------------------------------------
# The grass level's annex: a slab west of the meadow, x -20..-8, z -5..10.5, top at y = 0.

ANNEX = dict(x0=-20.0, x1=-8.0, z0=-5.0, z1=10.5)
GRASS_QUESTS = ["#ecoTrader:ExchangeQuestNPC", "#ecoBell:EventQuest"]  # appended to the level's quests list


def clear_of_annex(x, z, margin=1.5):
    """False where a valley tree would grow through the annex."""
    return not (ANNEX["x0"] - margin < x < ANNEX["x1"] + margin and ANNEX["z0"] - margin < z < ANNEX["z1"] + margin)


def grass_annex():
    cx = (ANNEX["x0"] + ANNEX["x1"]) / 2
    cz = (ANNEX["z0"] + ANNEX["z1"]) / 2
    w, l = ANNEX["x1"] - ANNEX["x0"], ANNEX["z1"] - ANNEX["z0"]
    return [
        obj("Market Annex", layer="Ground", position=[cx, -0.25, cz], components=[
            mesh("box", [w, 0.5, l], "#86cc72"), {"type": "BoxCollider", "size": [w, 0.5, l]}], children=[
            obj("Cliff", position=[0, -0.95, 0], components=[mesh("box", [w - 0.2, 1.4, l - 0.2], "#8a6a45")])]),
        obj("Path", position=[-12.5, 0.02, 2.0], components=[mesh("box", [8.5, 0.04, 1.6], "#d9c08a")]),
        trader("ecoTrader", [-16.5, 0, 7.0], [("grass", 15)], [("sand", 6)], "Peddler", "#3d8bfd", "#2f4f8f"),
        bell("ecoBell", [-17.5, 0, -2.2], "ecoChest"),
        chest("ecoChest", [-12.0, 0, -3.2], CHEST_COINS["grass"], visible=False),
    ] + bonus_area("ecoBonus", [75, 0, 15], "cp0", [-10.4, 0, 9.6], "grass", "grass",
                  [[-6, 0, -2], [6, 0, -2], [0, 0, 4]])


# ---------------------------------------------------------------------------------------------
# The open strips' corner: x 3..10, z 40..48, beside the level's end.

STRIP_TRADERS = {
    "snow": ("Ice Fisher", [("snow", 12)], [("wood", 5)], "#2f6f9f", "#e9f2f7"),
    "desert": ("Nomad", [("sand", 12)], [("stone", 5)], "#c0392b", "#f0d08e"),
    "cemetery": ("Gravedigger", [("bones", 12)], [("wood", 5)], "#4a4a5a", "#2b2b2b"),
}


def list_quest(level, ref):
    """Adds a quest to the level's own quests registry (the strip levels bring an empty one)."""
    for o in level["objects"]:
        for c in o.get("components", []):
            if c.get("type") == "QuestsManager":
                c.setdefault("Quests", []).append(ref)
                return
    level["objects"].append(obj("Quests", components=[{"type": "QuestsManager", "Quests": [ref]}]))


# Where each strip's bonus portal grows: the checkpoint it belongs to and a spot in view ahead of
# that checkpoint, clear of the corner's other pieces. Strip decorations in the way are taken out.
STRIP_BONUS = {
    "snow": ("cp2", [9.4, 0, 40.6], "snow", [[-6, 0, -2], [6, 0, -2]]),
    "desert": ("cp1", [3.6, 0, 24.0], "sand", [[-6, 0, -2], [6, 0, -2]]),
    "cemetery": ("cp2", [-6.2, 0, 41.6], "bones", [[-6, 0, -2], [6, 0, -2]]),
}


def strip_corner(theme, level):
    """The corner's objects, with its trader listed in the level's quests registry, and the
    level's daily bonus portal by one of its checkpoints."""
    name, price, reward, coat, hat = STRIP_TRADERS[theme]
    objects = [
        trader("ecoTrader", [8.0, 0, 46.8], price, reward, name, coat, hat),
        chest("ecoChest", [4.6, 0, 41.6], CHEST_COINS[theme]),
    ]
    list_quest(level, "#ecoTrader:ExchangeQuestNPC")
    checkpoint, entrance, patch, crates = STRIP_BONUS[theme]
    clear_decorations(level, entrance)
    objects += bonus_area("ecoBonus", [75, 0, 15], checkpoint, entrance, theme, patch, crates)
    return objects


def clear_decorations(level, spot, radius=2.5):
    """Takes the strip's trees and rocks (named, without ids) out of a circle round `spot`."""
    def in_the_way(o):
        if o.get("id") or not o.get("name", "").startswith(("Tree ", "Rock ")):
            return False
        x, _, z = o.get("position", [0, 0, 0])
        return (x - spot[0]) ** 2 + (z - spot[2]) ** 2 < radius * radius
    # In place: the levels extend this very list with what strip_corner returns.
    level["objects"][:] = [o for o in level["objects"] if not in_the_way(o)]


# ---------------------------------------------------------------------------------------------
# The snow level's penguins counter: a sign over the pen counts the penguins brought home; once
# all three are there, the penguins' thanks is a heap of snow to vacuum.

def penguins_counter(pen, penguins=3):
    """`pen` is where the creatures' pen stands; every penguin's arrival at its spot counts."""
    content = [obj("Penguins Count", id="penguinsCount", components=[
        rect(anchorMin=[0, 0], anchorMax=[1, 1]),
        {"type": "UIText", "text": "0/%d" % penguins, "fontSize": 90, "alignment": "MiddleCenter",
         "color": "#1d3f5e"}])]
    sign = world_canvas("Penguins Sign", "penguinsSign", [pen[0], 3.4, pen[2] + 1.2], [2.4, 1.0], [
        obj("Board", components=[rect(anchorMin=[0, 0], anchorMax=[1, 1]),
                                 {"type": "UIImage", "sprite": "sprites/panel.png", "color": "#f2f7fbe6"}]),
        obj("Penguin Icon", components=[
            rect(anchorMin=[0, 0.5], anchorMax=[0, 0.5], anchoredPosition=[45, 0], sizeDelta=[70, 70]),
            {"type": "UIImage", "color": "#2b2b2b"}]),
    ] + content)
    return [
        obj("Penguins Home", id="penguinsHome", components=[
            {"type": "PenguinsQuest", "penguins": ["#penguin%d:WaitAtPointBehaviour" % i for i in range(penguins)],
             "requirementsCanvas": "#penguinsSign", "penguinsCountText": "#penguinsCount:UIText",
             "requiredPenguinsCount": penguins,
             "OnRequirementsMet": [{"target": "#penguinsThanks:ResourceSpawner", "method": "SpawnResource"}]}]),
        sign,
        obj("Penguins' Thanks", id="penguinsThanks", position=[pen[0] - 3.5, 0, pen[2] - 2.0], components=[
            {"type": "ResourceSpawner", "spawnSFX": "@data/sfx/coin.json",
             "resourceToSpawn": "@data/spawnables/stone_pile.json", "spawnPosition": "#penguinsThanks"}]),
    ]
