"""The screen's menus and popups, kept by the global manager for the whole run: the settings
button with its panel (music, sound and picture switches), the pause menu, the rating popup
with its star buttons and the thanks-for-playing popup, and the star sprites they use.
Menus and popups stop the game while they are up, so their animations run on the wall clock.
Standard library only."""
import math
import os

from gen_common import ROOT, obj, rect, write
from gen_sprites import coverage, write_png

FULL = dict(anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0])
CENTRE = dict(anchorMin=[0.5, 0.5], anchorMax=[0.5, 0.5])
CREAM, DARK, GOLD, GREEN = "#fff6d8", "#1d4431", "#ffd24aff", "#2f6f4ff5"


def canvas(order):
    return {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": order}


def text(value, size, color=CREAM, align="MiddleCenter"):
    return {"type": "UIText", "text": value, "fontSize": size, "alignment": align, "color": color}


def image(sprite="", color="#ffffffff", raycast=True):
    i = {"type": "UIImage", "color": color}
    if sprite:
        i["sprite"] = sprite
    if not raycast:
        i["raycastTarget"] = False
    return i


def panel(color, scale=1.5):
    """The rounded panel sprite, sliced so its corners stay round at any size."""
    return {"type": "UIImage", "sprite": "sprites/panel.png", "color": color, "imageType": "Sliced",
            "sliceBorder": [22, 22, 22, 22], "sliceScale": scale}


def element(show, hide):
    return {"type": "UIElement", "unscaledTime": True, "showAnimation": show, "hideAnimation": hide}


POPUP_SHOW = {"fade": True, "scale": True, "hiddenScale": [0.8, 0.8], "duration": 0.3, "ease": "EaseOut"}
POPUP_HIDE = {"fade": True, "duration": 0.2, "ease": "EaseIn"}
# Buttons brighten under a hovering mouse.
HOVER = [1.12, 1.12, 1.12, 1]


def button(name, bid, label, size, calls, position=(0, 0), color=GOLD, label_size=40, **anchors):
    r = dict(CENTRE, anchoredPosition=list(position), sizeDelta=list(size))
    r.update(anchors)
    ids = {"id": bid} if bid else {}
    return obj(name, **ids, components=[
        rect(**r), panel(color),
        {"type": "UIButton", "hoveredTint": HOVER, "OnClick": calls},
    ], children=[obj("Label", components=[rect(**FULL), text(label, label_size, DARK)])])


def call(target, method, arg=None):
    c = {"target": target, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


# ---------------------------------------------------------------------------------------------
# Settings: the round button at the top right and the panel it opens from the pause menu.

def settings_ui():
    manager = "#settingsUI:GameSettingsManager"
    top = dict(anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1])

    def switch(name, bid, label_id, label, method, target, y):
        return obj(name, id=bid, components=[
            rect(anchoredPosition=[0, y], sizeDelta=[360, 84], **top), panel(GOLD),
            {"type": "UIButton", "hoveredTint": HOVER, "OnClick": [call(target, method)]},
        ], children=[obj("Label", id=label_id, components=[rect(**FULL), text(label, 38, DARK)])])

    settings_button = obj("Settings Button", id="settingsBtn", components=[
        rect(anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], anchoredPosition=[-36, -36], sizeDelta=[120, 120]),
        image("sprites/circle.png", "#2f6f4fe6"),
        {"type": "UIButton", "hoveredTint": HOVER, "OnClick": [call(manager, "PressSettingsButton")]},
        element({"fade": True, "scale": True, "duration": 0.25, "ease": "EaseOut"},
                {"fade": True, "scale": True, "duration": 0.2, "ease": "EaseIn"}),
    ], children=[
        obj("Rim", components=[rect(**FULL), image("sprites/ring.png", "#fff6d8ff", raycast=False)]),
        obj("Icon", components=[rect(anchoredPosition=[0, 4], **FULL), text("<b>\u2022\u2022\u2022</b>", 44)]),
    ])
    # Taps that miss the panel land here and close it.
    backdrop = obj("Settings Backdrop", id="settingsBackdrop", active=False, components=[
        rect(**FULL), image(color="#00000000"),
        {"type": "UIButton", "pressedTint": [1, 1, 1, 1], "OnClick": [call(manager, "CloseSettingsPanel")]},
        element({"fade": False}, {"fade": False}),
    ])
    settings_panel = obj("Settings Panel", id="settingsPanel", active=False, components=[
        rect(anchorMin=[1, 1], anchorMax=[1, 1], pivot=[1, 1], anchoredPosition=[-36, -176], sizeDelta=[440, 434]),
        panel("#1d4431f0"),
        element({"fade": True, "slide": True, "slideOffset": [0, 40], "duration": 0.25}, {"fade": True, "duration": 0.2}),
    ], children=[
        obj("Title", components=[rect(anchoredPosition=[0, -20], sizeDelta=[0, 70], anchorMin=[0, 1], anchorMax=[1, 1],
                                      pivot=[0.5, 1]), text("<b>Settings</b>", 46)]),
        switch("Music Button", "musicBtn", "musicLabel", "Music", "ToggleMusic", manager, -110),
        switch("Sound Button", "soundBtn", "sfxLabel", "Sound", "ToggleSFX", manager, -214),
        switch("Quality Button", "qualityBtn", "qualityLabel", "Picture: Medium", "CycleQuality",
               "#settingsUI:GraphicsQuality", -318),
    ])
    # Over every canvas of the levels (hints, popups, the map) bar the loading screen, as the pause
    # menu below it, which it opens over.
    return {"objects": [obj("Settings UI", id="settingsUI", components=[
        rect(), canvas(75),
        {"type": "GameSettingsManager", "settingsBtnUIE": "#settingsBtn:UIElement",
         "settingsPanelUIE": "#settingsPanel:UIElement", "settingsBackdropUIE": "#settingsBackdrop:UIElement",
         "musicLabel": "#musicLabel:UIText", "sfxLabel": "#sfxLabel:UIText"},
        {"type": "GraphicsQuality", "qualityLabel": "#qualityLabel:UIText"},
        {"type": "SafeAreaManager", "canvas": "#settingsUI:Canvas", "safeAreaTransforms": ["#safeArea:RectTransform"]},
    ], children=[obj("Safe Area", id="safeArea", components=[rect(**FULL)],
                     children=[settings_button, backdrop, settings_panel])])]}


# ---------------------------------------------------------------------------------------------
# The pause menu, under the settings button and panel, over the stick and the HUD; it also holds
# the queue every popup goes through.

def pause_menu():
    menu = "#pauseUI:PauseMenu"
    window = obj("Window", components=[rect(sizeDelta=[640, 560], **CENTRE), panel(GREEN)], children=[
        obj("Title", components=[rect(anchoredPosition=[0, 190], sizeDelta=[600, 100], **CENTRE), text("<b>Paused</b>", 64)]),
        button("Resume Button", "resumeBtn", "<b>Resume</b>", [440, 100], [call(menu, "Resume")], (0, 60)),
        button("Open Settings Button", "menuSettingsBtn", "<b>Settings</b>", [440, 100], [call(menu, "OpenSettings")], (0, -60)),
        button("Quit Button", "quitBtn", "<b>Quit</b>", [440, 100], [call(menu, "Quit")], (0, -180), color="#e0876aff"),
    ])
    # Over the levels' canvases (the gold bar and its hat shop, hints, the end-of-level map): a
    # menu under them could be covered with the game stopped, and nothing under its dim is
    # reached while it is up.
    return {"objects": [obj("Pause Menu UI", id="pauseUI", components=[
        rect(), canvas(70),
        {"type": "PauseMenu", "menuUIE": "#pauseMenu:UIElement", "quitButton": "#quitBtn:UIButton"},
        {"type": "PopupQueue"},
    ], children=[obj("Pause Menu", id="pauseMenu", active=False, components=[
        rect(**FULL), element({"fade": True, "scale": True, "hiddenScale": [0.9, 0.9], "duration": 0.2, "ease": "EaseOut"},
                              {"fade": True, "duration": 0.15, "ease": "EaseIn"}),
    ], children=[obj("Dim", components=[rect(**FULL), image(color="#0b1a12a0")]), window])])]}


# ---------------------------------------------------------------------------------------------
# The rating popup: five star buttons that light up to the one under the pointer.

def rating_popup():
    handler = "#ratingUI:RatingPopupHandler"
    stars = []
    for k in range(1, 6):
        stars.append(obj("Star Button %d" % k, components=[
            rect(anchoredPosition=[-300 + 150 * (k - 1), -50], sizeDelta=[124, 124], **CENTRE),
            image("sprites/star_outline.png", GOLD),
            {"type": "UIButton", "hoveredTint": HOVER, "OnClick": [call(handler, "Rate", k)],
             "OnHoverEnter": [call(handler, "HighlightStars", k)], "OnHoverExit": [call(handler, "HighlightStars", 0)]},
        ], children=[obj("Star", id="star%d" % k, active=False, components=[
            rect(**FULL), image("sprites/star.png", GOLD, raycast=False)])]))
    close = obj("Close Button", components=[
        rect(anchorMin=[1, 1], anchorMax=[1, 1], anchoredPosition=[-20, -20], sizeDelta=[84, 84]),
        image("sprites/circle.png", "#c0533aff"),
        {"type": "UIButton", "hoveredTint": HOVER, "OnClick": [call(handler, "HideRatingPup")]},
    ], children=[obj("Label", components=[rect(**FULL), text("<b>X</b>", 40)])])
    popup = obj("Rating Popup", id="ratingPopup", active=False, components=[rect(**FULL), element(POPUP_SHOW, POPUP_HIDE)], children=[
        obj("Dim", components=[rect(**FULL), image(color="#0b1a12a0")]),
        obj("Window", components=[rect(sizeDelta=[920, 430], **CENTRE), panel(GREEN)], children=[
            obj("Title", components=[rect(anchoredPosition=[0, 135], sizeDelta=[860, 90], **CENTRE),
                                     text("<b>Enjoying Vacuum Valley?</b>", 58)]),
            obj("Prompt", components=[rect(anchoredPosition=[0, 60], sizeDelta=[860, 60], **CENTRE),
                                      text("Tap a star to rate the game", 36, "#d8f0dc")]),
        ] + stars + [close]),
    ])
    thanks = obj("Thanks For Rating", id="thanksForRating", active=False,
                 components=[rect(**FULL), element(POPUP_SHOW, POPUP_HIDE)], children=[
        obj("Dim", components=[rect(**FULL), image(color="#0b1a12a0")]),
        obj("Window", components=[rect(sizeDelta=[760, 360], **CENTRE), panel(GREEN)], children=[
            obj("Title", components=[rect(anchoredPosition=[0, 70], sizeDelta=[700, 90], **CENTRE),
                                     text("<b>Thank you for rating!</b>", 54)]),
            button("OK Button", None, "<b>OK</b>", [260, 96], [call("#thanksForRating:UIElement", "Hide", False)], (0, -80)),
        ]),
    ])
    return {"objects": [obj("Rating Popup UI", id="ratingUI", components=[
        rect(), canvas(30),
        {"type": "RatingPopupHandler", "ratingUIE": "#ratingPopup:UIElement", "thanksForRatingUIE": "#thanksForRating:UIElement",
         "startsList": ["#star%d" % k for k in range(1, 6)], "storePackageId": "com.vacuumvalley.game",
         "storePageAddress": "https://vacuumvalley.game/store/details?id="},
    ], children=[popup, thanks])]}


def thanks_popup():
    popup = obj("Thanks Popup", id="thanksPopup", active=False, components=[rect(**FULL), element(POPUP_SHOW, POPUP_HIDE)], children=[
        obj("Dim", components=[rect(**FULL), image(color="#0b1a12a0")]),
        obj("Window", components=[rect(sizeDelta=[1000, 520], **CENTRE), panel(GREEN)], children=[
            obj("Title", components=[rect(anchoredPosition=[0, 160], sizeDelta=[940, 100], **CENTRE),
                                     text("<b>Thanks for playing!</b>", 64)]),
            obj("Body", components=[rect(anchoredPosition=[0, 60], sizeDelta=[940, 60], **CENTRE),
                                    text("You have cleaned up every corner of the valley.", 36, "#d8f0dc")]),
            obj("Body 2", components=[rect(anchoredPosition=[0, 10], sizeDelta=[940, 60], **CENTRE),
                                      text("A new round starts here, in the meadow.", 36, "#d8f0dc")]),
            button("Continue Button", None, "<b>Play on</b>", [320, 100],
                   [call("#thanksUI:ThanksForPlayingPopup", "HidePup")], (0, -150)),
        ]),
    ])
    return {"objects": [obj("Thanks Popup UI", id="thanksUI", components=[
        rect(), canvas(31), {"type": "ThanksForPlayingPopup", "thanksDemoPopup": "#thanksPopup:UIElement"},
    ], children=[popup])]}


# ---------------------------------------------------------------------------------------------
# Star sprites: a five-pointed star, filled and outlined, with soft one-pixel edges.

def star_distance(size):
    """Signed distance (pixels, negative inside) to a star filling a size x size square."""
    c = size / 2
    outer, inner = c - 2.5, (c - 2.5) * 0.45
    points = []
    for i in range(10):
        a = math.pi / 2 + i * math.pi / 5
        r = outer if i % 2 == 0 else inner
        points.append((c + r * math.cos(a), c - r * math.sin(a) + size * 0.04))

    def d(x, y):
        best, inside = 1e9, False
        for i in range(10):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % 10]
            dx, dy = x2 - x1, y2 - y1
            t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)))
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * dx / dy:
                inside = not inside
        return -best if inside else best
    return d


def write_stars():
    size = 128
    d = star_distance(size)
    folder = os.path.join(ROOT, "sprites")
    write_png(os.path.join(folder, "star.png"), size, size, lambda x, y: (255, 255, 255, int(255 * coverage(d(x, y)))))
    write_png(os.path.join(folder, "star_outline.png"), size, size,
              lambda x, y: (255, 255, 255, int(255 * coverage(abs(d(x, y) + 4) - 4))))


def write_templates():
    write("templates/SettingsUI.json", settings_ui())
    write("templates/PauseMenu.json", pause_menu())
    write("templates/RatingPopup.json", rating_popup())
    write("templates/ThanksPopup.json", thanks_popup())
    write_stars()


def find(root, name):
    if root.get("name") == name:
        return root
    for child in root.get("children", []):
        found = find(child, name)
        if found:
            return found
    return None


def extend_template(name, root):
    if name != "GlobalManager":
        return
    root.setdefault("children", []).append({"name": "Pause Menu UI", "template": "PauseMenu"})
    # The stick is drawn see-through, so the character under the thumb stays in sight.
    for part, colour in (("Ring", "#ffffff59"), ("Knob", "#ffffff8c")):
        o = find(root, part)
        for c in (o or {}).get("components", []):
            if c.get("type") == "UIImage":
                c["color"] = colour
