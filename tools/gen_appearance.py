#!/usr/bin/env python3
"""Writes the appearance content from its parameter tables:

- content/templates/PlayerLook.json: a character model wearing the player's look. Its root carries the
  animator and the CharacterPreview; below it the 26 costume models (each a HumanoidRig with its own avatar
  and its anchors: hat, right hand, left hand, chest), the parking places of costumes and hats, and the 91
  hats (hat 0 is a bare head). The hair (10) and eye (16) colours are materials in the preview's lists.
- HUD pieces for the level scenes: PauseButton (pauses and opens PausePanel; Escape, P and the
  gamepad's Start do the same and close it again), PausePanel (resume, restart the day, settings, quit to
  the menu), ObjectiveCounters (the day's objective, the targets and the evidence left, on a dark
  backing), MiniMap (the minimap's image), MiniMapCamera (draws it from above the player), MiniMapIcon
  (a marker for a character, on the "MiniMap" layer that only the minimap camera draws) and SpeedLines
  (the overlay the player's attack shows). Every HUD text stands on a backing dark enough to read over
  the lightest floor.
- content/templates/ShopButton.json: the menu's button that opens the shop (panel id "ShopPanel").
- RatePanel (the rating prompt: rate opens the store page, marks the game rated and saves; later closes
  it) and StoreLinks (the menu's "rate us" and video buttons). The store address is empty here: the
  desktop has no store, and an empty address opens nothing.
- content/templates/ShopPanel.json: the appearance shop: a preview of the look (a camera on a PlayerLook,
  far from the menu's own things, drawn into the "ShopPreview" texture), the four pages of items with
  their preview and equip buttons, page tabs, reset and close.

Run it again after changing a table; the templates are what the game loads. An argument names another
content folder to write into.
"""
import json
import os
import sys

# The content folder written to: the first argument, else the repository's own.
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
ROOT = os.path.join(CONTENT, "templates")

# --- parameter tables ---

# Uniforms: (top, bottom, shoes). Each is worn by a female (skirt) and a male costume.
UNIFORMS = [
    ([0.16, 0.20, 0.38, 1], [0.30, 0.30, 0.33, 1], [0.12, 0.08, 0.06, 1]),  # navy blazer
    ([0.92, 0.92, 0.94, 1], [0.14, 0.18, 0.36, 1], [0.10, 0.10, 0.12, 1]),  # sailor white
    ([0.10, 0.10, 0.12, 1], [0.10, 0.10, 0.12, 1], [0.05, 0.05, 0.05, 1]),  # black gakuran
    ([0.55, 0.12, 0.14, 1], [0.22, 0.22, 0.25, 1], [0.15, 0.10, 0.08, 1]),  # crimson
    ([0.20, 0.42, 0.26, 1], [0.85, 0.82, 0.72, 1], [0.30, 0.20, 0.12, 1]),  # forest
    ([0.85, 0.72, 0.30, 1], [0.35, 0.25, 0.15, 1], [0.25, 0.15, 0.10, 1]),  # mustard
    ([0.45, 0.30, 0.60, 1], [0.20, 0.18, 0.28, 1], [0.10, 0.08, 0.10, 1]),  # violet
    ([0.95, 0.60, 0.70, 1], [0.95, 0.95, 0.95, 1], [0.90, 0.90, 0.92, 1]),  # sakura
    ([0.25, 0.55, 0.80, 1], [0.15, 0.20, 0.30, 1], [0.95, 0.95, 0.95, 1]),  # gym blue
    ([0.90, 0.45, 0.15, 1], [0.12, 0.12, 0.14, 1], [0.95, 0.95, 0.95, 1]),  # track orange
    ([0.60, 0.60, 0.62, 1], [0.12, 0.12, 0.15, 1], [0.08, 0.08, 0.08, 1]),  # grey vest
    ([0.98, 0.98, 0.98, 1], [0.98, 0.98, 0.98, 1], [0.98, 0.98, 0.98, 1]),  # nurse white
    ([0.08, 0.30, 0.32, 1], [0.40, 0.12, 0.16, 1], [0.20, 0.12, 0.08, 1]),  # teal and wine
]
HAIR_STYLES = ["Long", "Ponytail", "Bun", "Short"]
# The look each costume wears until a colour is assembled; the rig names its materials "hair" and
# "face_eyes", which the colour swaps find.
DEFAULT_HAIR = [0.08, 0.07, 0.08, 1]
DEFAULT_EYES = [0.35, 0.05, 0.08, 1]

HAIR_COLORS = [
    ("black", [0.08, 0.07, 0.08, 1]), ("dark_brown", [0.20, 0.12, 0.07, 1]),
    ("brown", [0.40, 0.24, 0.12, 1]), ("chestnut", [0.55, 0.25, 0.12, 1]),
    ("blonde", [0.92, 0.80, 0.45, 1]), ("platinum", [0.92, 0.92, 0.88, 1]),
    ("red", [0.72, 0.12, 0.10, 1]), ("pink", [0.95, 0.55, 0.70, 1]),
    ("blue", [0.20, 0.35, 0.80, 1]), ("green", [0.20, 0.60, 0.35, 1]),
]
EYE_COLORS = [
    ("crimson", [0.35, 0.05, 0.08, 1]), ("brown", [0.30, 0.18, 0.08, 1]), ("hazel", [0.50, 0.38, 0.15, 1]),
    ("amber", [0.85, 0.55, 0.10, 1]), ("green", [0.15, 0.55, 0.25, 1]), ("emerald", [0.05, 0.70, 0.45, 1]),
    ("blue", [0.15, 0.35, 0.85, 1]), ("sky", [0.45, 0.75, 0.95, 1]), ("grey", [0.55, 0.58, 0.62, 1]),
    ("violet", [0.50, 0.25, 0.80, 1]), ("pink", [0.95, 0.45, 0.65, 1]), ("red", [0.85, 0.10, 0.10, 1]),
    ("gold", [0.95, 0.80, 0.20, 1]), ("silver", [0.85, 0.85, 0.90, 1]), ("black", [0.05, 0.05, 0.06, 1]),
    ("teal", [0.05, 0.55, 0.60, 1]),
]
HAT_COLORS = [
    ("red", [0.80, 0.12, 0.12, 1]), ("navy", [0.12, 0.16, 0.40, 1]), ("black", [0.08, 0.08, 0.09, 1]),
    ("white", [0.95, 0.95, 0.95, 1]), ("yellow", [0.95, 0.82, 0.15, 1]), ("green", [0.18, 0.55, 0.25, 1]),
    ("pink", [0.95, 0.55, 0.70, 1]), ("purple", [0.45, 0.22, 0.65, 1]), ("orange", [0.95, 0.50, 0.12, 1]),
    ("sky", [0.45, 0.72, 0.95, 1]), ("brown", [0.42, 0.26, 0.14, 1]), ("grey", [0.55, 0.56, 0.60, 1]),
    ("teal", [0.05, 0.55, 0.55, 1]), ("gold", [0.90, 0.72, 0.20, 1]), ("maroon", [0.45, 0.08, 0.12, 1]),
]
ACCENT = [0.95, 0.95, 0.95, 1]


def hat_parts(shape, color):
    """The pieces of one hat: (name, mesh, position, scale, color). Authored against the hat anchor on the
    crown of the head, so each sits a little down over the head."""
    if shape == "cap":
        return [("Crown", {"shape": "Sphere", "radius": 0.12, "segments": 14, "rings": 6}, [0, -0.04, 0], [1, 0.55, 1.05], color),
                ("Brim", {"shape": "Box", "size": [0.16, 0.012, 0.12]}, [0, -0.05, 0.13], [1, 1, 1], color)]
    if shape == "beanie":
        return [("Crown", {"shape": "Sphere", "radius": 0.125, "segments": 14, "rings": 6}, [0, -0.02, 0], [1, 0.75, 1], color),
                ("Pompom", {"shape": "Sphere", "radius": 0.04, "segments": 8, "rings": 4}, [0, 0.08, 0], [1, 1, 1], ACCENT)]
    if shape == "tophat":
        return [("Crown", {"shape": "Cylinder", "radius": 0.085, "height": 0.22, "segments": 14}, [0, 0.08, 0], [1, 1, 1], color),
                ("Brim", {"shape": "Cylinder", "radius": 0.15, "height": 0.012, "segments": 18}, [0, -0.025, 0], [1, 1, 1], color),
                ("Band", {"shape": "Cylinder", "radius": 0.087, "height": 0.03, "segments": 14}, [0, 0.0, 0], [1, 1, 1], ACCENT)]
    if shape == "party":
        return [("Cone", {"shape": "Cone", "radius": 0.08, "height": 0.24, "segments": 14}, [0, -0.03, 0], [1, 1, 1], color),
                ("Pompom", {"shape": "Sphere", "radius": 0.03, "segments": 8, "rings": 4}, [0, 0.21, 0], [1, 1, 1], ACCENT)]
    if shape == "beret":
        return [("Crown", {"shape": "Cylinder", "radius": 0.14, "height": 0.04, "segments": 18}, [0.02, -0.01, 0], [1, 1, 1], color),
                ("Stalk", {"shape": "Cylinder", "radius": 0.01, "height": 0.03, "segments": 6}, [0.02, 0.02, 0], [1, 1, 1], color)]
    if shape == "bucket":
        return [("Crown", {"shape": "Cylinder", "radius": 0.11, "height": 0.1, "segments": 16}, [0, 0.0, 0], [1, 1, 1], color),
                ("Brim", {"shape": "Cylinder", "radius": 0.17, "height": 0.015, "segments": 18}, [0, -0.045, 0], [1, 1, 1], color)]
    raise ValueError(shape)


HAT_SHAPES = ["cap", "beanie", "tophat", "party", "beret", "bucket"]

COSTUMES = 26
HATS = 1 + len(HAT_SHAPES) * len(HAT_COLORS)
assert len(UNIFORMS) * 2 == COSTUMES
assert HATS == 91 and len(HAIR_COLORS) == 10 and len(EYE_COLORS) == 16


def material(name, rgba):
    return {"name": name, "color": rgba}


def ref(path):
    return {"ref": path}


# --- the look ---

ANCHORS = [("HatPos", "HatAnchor"), ("HandPos", "Hand_R"), ("OffHandPos", "Hand_L"), ("ChestPos", "Chest")]


def costume(k, prefix):
    """Costume k: female costumes on even indices, male on odd ones, one uniform each pair."""
    top, bottom, shoes = UNIFORMS[k // 2]
    female = k % 2 == 0
    name = "Costume_%02d" % k
    rig = {
        "type": "HumanoidRig", "height": 1.62 if female else 1.72, "build": "Female" if female else "Male",
        "hairStyle": HAIR_STYLES[(k // 2) % len(HAIR_STYLES)] if female else "Short", "skirt": female,
        "avatar": name, "hairColor": DEFAULT_HAIR, "eyesColor": DEFAULT_EYES,
        "topColor": top, "bottomColor": bottom, "shoesColor": shoes,
        "attachments": [{"bone": bone, "object": ref("%s%s/%s_%02d" % (prefix, name, a, k))} for a, bone in ANCHORS],
    }
    return {
        "name": name, "active": k == 0,
        "components": [{"type": "Animator", "avatar": name}, rig],
        "children": [{"name": "%s_%02d" % (a, k)} for a, _ in ANCHORS],
    }


def hat(k):
    name = "Hat_%02d" % k
    if k == 0:
        return {"name": name, "active": False}  # the bare head
    shape = HAT_SHAPES[(k - 1) // len(HAT_COLORS)]
    cname, rgba = HAT_COLORS[(k - 1) % len(HAT_COLORS)]
    parts = []
    for part, mesh, pos, scale, color in hat_parts(shape, rgba):
        mat = material("hat_%s" % cname, color) if color is rgba else material("hat_accent", ACCENT)
        parts.append({"name": part, "transform": {"position": pos, "scale": scale},
                      "components": [{"type": "MeshFilter", "mesh": mesh},
                                     {"type": "MeshRenderer", "materials": [mat], "castShadows": False}]})
    return {"name": name, "active": False, "children": parts}


def look():
    # Costume 0 is worn as the scene sets it up; the others are parked until the look is assembled.
    worn = costume(0, "")
    parked = [costume(k, "Costumes/") for k in range(1, COSTUMES)]
    paths = ["Costume_00"] + ["Costumes/Costume_%02d" % k for k in range(1, COSTUMES)]
    return {
        "name": "PlayerLook",
        "components": [
            {"type": "Animator", "controller": "Player", "avatar": "Costume_00"},
            {"type": "CharacterPreview",
             "costumesHolder": ref("Costumes"),
             "playersCostumes": [ref(p) for p in paths],
             "hairMat": [material("hair_%s" % n, c) for n, c in HAIR_COLORS],
             "eyesMat": [material("face_eyes_%s" % n, c) for n, c in EYE_COLORS],
             "hatsHolder": ref("Hats"),
             "hats": [ref("Hats/Hat_%02d" % k) for k in range(HATS)],
             "hatsHolderPos": [ref("%s/HatPos_%02d" % (p, k)) for k, p in enumerate(paths)]},
        ],
        "children": [worn, {"name": "Costumes", "children": parked},
                     {"name": "Hats", "children": [hat(k) for k in range(HATS)]}],
    }


# --- the shop ---

def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax),
            "anchoredPosition": list(pos), "sizeDelta": list(size), "pivot": list(pivot)}


def label(name, text, size, color=(1, 1, 1, 1)):
    return {"name": name, "components": [rect((0, 0), (1, 1)),
                                         {"type": "Text", "text": text, "fontSize": size, "alignment": "MiddleCenter",
                                          "color": list(color), "raycastTarget": False}]}


def button(name, r, text, size, on_click, color=(0.25, 0.3, 0.45, 1), extra=()):
    return {"name": name,
            "components": [r, {"type": "Image", "sprite": "RoundedRect", "color": list(color)},
                           {"type": "Button", "onClick": on_click}] + list(extra),
            "children": [label("Label", text, size)]}


PAGES = [
    # page, count, columns, preview type, click handler, equip type, tab text
    ("Costumes", COSTUMES, 9, "PreviewCostume", "OnPreviewCostume", "UnlockCostume", "Costumes"),
    ("Eyes", len(EYE_COLORS), 8, "PreviewEyesColor", "OnPreviewEyesColor", "UnlockEyesColor", "Eyes"),
    ("Hair", len(HAIR_COLORS), 5, "PreviewHairColor", "OnPreviewHairColor", "UnlockHairColor", "Hair"),
    ("Hats", HATS, 13, "PreviewHat", "OnPreviewHats", "UnlockHat", "Hats"),
]
PAGE_AREA = ((0.33, 0.04), (0.98, 0.84))  # of the panel
REF_W, REF_H = 1920.0, 1080.0


def page(name, count, cols, preview_type, handler, equip_type, first):
    rows = (count + cols - 1) // cols
    (x0, y0), (x1, y1) = PAGE_AREA
    cell_w = (x1 - x0) * REF_W / cols
    cell_h = (y1 - y0) * REF_H / rows
    cell_h = min(cell_h, 240)
    font = 30 if cols <= 5 else (24 if cols <= 9 else 17)
    items = []
    for i in range(count):
        col, row = i % cols, i // cols
        # Each cell: the preview button in its upper part, the equip button beneath it.
        px = (col + 0.5) / cols
        py = 1.0 - (row * cell_h + cell_h * 0.28) / ((y1 - y0) * REF_H)
        pw, ph = cell_w * 0.9, cell_h * 0.46
        item_path = "%s/%d" % (name, i)
        items.append({
            "name": str(i),
            "components": [rect((px, py), (px, py), size=(pw, ph)),
                           {"type": "Image", "sprite": "RoundedRect", "color": [0.22, 0.26, 0.4, 1]},
                           {"type": "Button", "onClick": [{"target": ref(item_path), "component": preview_type,
                                                           "method": handler}]},
                           {"type": preview_type}],
            "children": [
                {"name": "Caption", "components": [rect((0, 0), (1, 1)),
                                                   {"type": "Text", "text": "", "fontSize": font,
                                                    "alignment": "MiddleCenter", "raycastTarget": False}]},
                {"name": "Equip",
                 "components": [rect((0.5, 0), (0.5, 0), pos=(0, -cell_h * 0.04), size=(pw, cell_h * 0.36), pivot=(0.5, 1)),
                                {"type": "Image", "sprite": "Plain", "color": [0.85, 0.55, 0.2, 1]},
                                {"type": "Button", "onClick": [{"target": ref(item_path + "/Equip"),
                                                                "component": equip_type, "method": "OnUnlockItem"}]},
                                {"type": equip_type, "equipedImage": "RoundedRect", "notEquipedImage": "Plain"}],
                 "children": [{"name": "Label", "components": [rect((0, 0), (1, 1)),
                                                               {"type": "Text", "text": "Equipe", "fontSize": font,
                                                                "alignment": "MiddleCenter", "raycastTarget": False}]}]},
            ],
        })
    return {"name": name, "active": first, "components": [rect(PAGE_AREA[0], PAGE_AREA[1])], "children": items}


STAGE_AT = [500, 0, 500]  # far from anything the menu shows


def shop():
    pages = [page(n, c, cols, p, h, u, i == 0) for i, (n, c, cols, p, h, u, _) in enumerate(PAGES)]
    tabs = []
    for i, (n, _, _, _, _, _, text) in enumerate(PAGES):
        x = 0.33 + 0.65 * (i + 0.5) / len(PAGES)
        clicks = [{"target": ref(other), "component": "GameObject", "method": "SetActive", "arg": other == n}
                  for other, *_ in PAGES]
        tabs.append(button(n + "Tab", rect((x, 0.88), (x, 0.88), size=(300, 80)), text, 36, clicks))
    look_instance = {"template": "PlayerLook", "name": "Model"}
    camera = {"name": "PreviewCamera", "transform": {"position": [0, 1.0, 3.4], "rotation": [4, 180, 0]},
              "components": [{"type": "Camera", "fieldOfView": 40, "farClipPlane": 20,
                              "backgroundColor": [0.86, 0.84, 0.92, 1],
                              "targetTexture": {"name": "ShopPreview", "width": 512, "height": 768}}]}
    # The menu has no sun of its own, and the default one shines on the model's back: the preview lights
    # the model from the camera's side, so that colours look as they do in the school's daylight.
    light = {"name": "PreviewLight", "transform": {"rotation": [30, 160, 0]}, "components": [{"type": "Light"}]}
    return {
        "name": "ShopPanel",
        "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": [0.1, 0.11, 0.16, 0.96]},
                       {"type": "ShopSaver"}],
        "children": [
            {"name": "Title", "components": [rect((0, 0.9), (0.3, 1)),
                                             {"type": "Text", "text": "Shop", "fontSize": 64,
                                              "alignment": "MiddleCenter", "raycastTarget": False}]},
            {"name": "Preview", "components": [rect((0.02, 0.16), (0.3, 0.88)),
                                               {"type": "Image", "sprite": "ShopPreview", "raycastTarget": False}]},
            {"name": "Stage", "transform": {"position": STAGE_AT}, "children": [look_instance, camera, light]},
        ] + tabs + pages + [
            button("Reset", rect((0.16, 0.08), (0.16, 0.08), size=(360, 90)), "Reset", 40,
                   [{"target": ref("Reset"), "component": "ResetToEquipped", "method": "Reset"}],
                   extra=[{"type": "ResetToEquipped"}]),
            button("Close", rect((1, 1), (1, 1), pos=(-30, -30), size=(120, 90), pivot=(1, 1)), "X", 48, [],
                   color=(0.6, 0.2, 0.2, 1), extra=[{"type": "HidePanel"}]),
        ],
    }


def shop_button():
    return {"name": "ShopButton",
            "components": [rect((0.5, 0.5), (0.5, 0.5), size=(340, 120)),
                           {"type": "Image", "sprite": "RoundedRect", "color": [0.78, 0.42, 0.62, 1]},
                           {"type": "Button"}, {"type": "PlaySound", "soundID": "ButtonSound"},
                           {"type": "ShowPanel", "PanelId": "ShopPanel", "Behaviour": "KEEP_PREVIOUS"}],
            "children": [label("Label", "Shop", 48, (0.96, 0.96, 0.98, 1))]}


# --- HUD pieces ---

# Behind every HUD text: dark enough that white text reads over the cream floors and the lawn alike.
HUD_BACKING = [0.07, 0.08, 0.12, 0.8]
WINDOW = [0.16, 0.18, 0.28, 0.97]
OBJECTIVE_INK = [0.98, 0.86, 0.45, 1]


def pause_button():
    return {"name": "PauseButton",
            "components": [rect((1, 1), (1, 1), pos=(-40, -40), size=(110, 110), pivot=(1, 1)),
                           {"type": "Image", "sprite": "RoundedRect", "color": HUD_BACKING},
                           {"type": "Button"}, {"type": "PauseGame"},
                           {"type": "ShowPanel", "PanelId": "PausePanel", "Behaviour": "KEEP_PREVIOUS"},
                           {"type": "PauseKeys", "pausePanel": "PausePanel"}],
            "children": [label("Label", "II", 56)]}


# The pause menu's buttons, top to bottom: name, text, colour, what the click does, components.
PAUSE_BUTTONS = [
    ("Resume", "Resume", (0.22, 0.52, 0.33, 1),
     [{"target": ref("Window/Resume"), "component": "UnpauseGame", "method": "Unpause"}], [{"type": "UnpauseGame"}]),
    # The same day again, from its start: the level scene reloads with the level still picked.
    ("Restart", "Restart the day", (0.25, 0.3, 0.45, 1),
     [{"target": ref("Window/Restart"), "component": "ReloadScene", "method": "Reload"}], [{"type": "ReloadScene"}]),
    # Over the pause menu, which comes back when the settings close.
    ("Settings", "Settings", (0.25, 0.3, 0.45, 1), [],
     [{"type": "PlaySound", "soundID": "ButtonSound"},
      {"type": "ShowPanel", "PanelId": "SettingsPanel", "Behaviour": "HIDE_PREVIOUS"}]),
    ("Quit", "Quit to menu", (0.42, 0.2, 0.22, 1),
     [{"target": ref("Window/Quit"), "component": "LoadSceneByIndex", "method": "LoadScene"}],
     [{"type": "LoadSceneByIndex", "sceneIndex": 1}]),
]


def pause_panel():
    buttons = []
    for k, (name, text, color, clicks, extra) in enumerate(PAUSE_BUTTONS):
        buttons.append(button(name, rect((0.5, 0.5), (0.5, 0.5), pos=(0, 160 - k * 130), size=(520, 110)), text, 46,
                              clicks, color=color, extra=extra))
    return {"name": "PausePanel",
            "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": [0, 0, 0, 0.6]}],
            "children": [{"name": "Window",
                          "components": [rect((0.5, 0.5), (0.5, 0.5), size=(700, 780)),
                                         {"type": "Image", "sprite": "RoundedRect", "color": WINDOW},
                                         {"type": "AnimateUIOnStart"}],
                          "children": [
                              {"name": "Title", "components": [rect((0, 0.82), (1, 0.97)),
                                                               {"type": "Text", "text": "Paused", "fontSize": 80,
                                                                "alignment": "MiddleCenter", "raycastTarget": False}]},
                          ] + buttons + [
                              {"name": "Hint", "components": [rect((0, 0.02), (1, 0.1)),
                                                              {"type": "Text", "text": "Esc or P to resume",
                                                               "fontSize": 30, "alignment": "MiddleCenter",
                                                               "color": [0.75, 0.78, 0.86, 1],
                                                               "raycastTarget": False}]},
                          ]}]}


def objective_counters():
    """The day's objective over the two counts, top left; the GameManager writes the counts and the
    ObjectiveLine the objective."""
    def line(name, text, amin, amax, size, color=(1, 1, 1, 1)):
        return {"name": name, "components": [{"type": "RectTransform", "anchorMin": list(amin),
                                              "anchorMax": list(amax), "sizeDelta": [-44, 0]},
                                             {"type": "Text", "text": text, "fontSize": size,
                                              "alignment": "MiddleLeft", "color": list(color),
                                              "raycastTarget": False}]}
    return {"name": "ObjectiveCounters",
            "components": [rect((0, 1), (0, 1), pos=(30, -30), size=(570, 210), pivot=(0, 1)),
                           {"type": "Image", "sprite": "RoundedRect", "color": HUD_BACKING, "raycastTarget": False},
                           {"type": "GameManager", "targetsText": ref("TargetsText"), "evidenceText": ref("EvidenceText")},
                           {"type": "ObjectiveLine", "objectiveText": ref("Objective")}],
            "children": [
                line("Objective", "Deal with the day's targets,\nleave no evidence", (0, 0.58), (1, 0.97), 30,
                     OBJECTIVE_INK),
                line("TargetsText", "Targets: 0", (0, 0.3), (1, 0.58), 38),
                line("EvidenceText", "Evidence left: 0", (0, 0.03), (1, 0.3), 38),
            ]}


def minimap():
    return {"name": "MiniMap",
            "components": [rect((0, 1), (0, 1), pos=(40, -40), size=(320, 320), pivot=(0, 1)),
                           {"type": "Image", "sprite": "RoundedRect", "color": HUD_BACKING,
                            "raycastTarget": False}],
            "children": [{"name": "Map", "components": [rect((0, 0), (1, 1), size=(-16, -16)),
                                                        {"type": "Image", "sprite": "MiniMap", "raycastTarget": False}]}]}


def minimap_camera():
    return {"name": "MiniMapCamera", "transform": {"position": [0, 40, 0], "rotation": [90, 0, 0]},
            "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 18, "depth": -1,
                            "cullingMask": (1 << 0) | (1 << 10) | (1 << 11) | (1 << 12),  # the building and the icons
                            "targetTexture": {"name": "MiniMap", "width": 256, "height": 256}},
                           {"type": "MiniMapCameraFollow"}]}


def minimap_icon():
    return {"name": "MiniMapIcon", "layer": 12, "transform": {"position": [0, 20, 0]},
            "components": [{"type": "MeshFilter", "mesh": {"shape": "Cylinder", "radius": 0.6, "height": 0.05, "segments": 12}},
                           {"type": "MeshRenderer", "castShadows": False, "receiveShadows": False,
                            "materials": [{"name": "minimap_icon", "color": [0.95, 0.25, 0.2, 1], "unlit": True}]},
                           {"type": "MiniMapIconHandler"}]}


def speed_lines():
    # Streaks along the screen's edges, thin and long, as drawn behind something fast.
    streaks = []
    for i in range(28):
        side = i % 2
        y = 0.04 + 0.92 * ((i * 7) % 28) / 27.0
        length = 0.12 + 0.1 * ((i * 5) % 7) / 6.0
        x0, x1 = (0.0, length) if side == 0 else (1.0 - length, 1.0)
        h = 3 + (i % 3) * 2
        streaks.append({"name": "Streak_%02d" % i,
                        "components": [rect((x0, y), (x1, y), size=(0, h)),
                                       {"type": "Image", "color": [1, 1, 1, 0.55], "raycastTarget": False}]})
    return {"name": "SpeedLines", "components": [rect((0, 0), (1, 1)),
                                                 {"type": "AnimeSpeedLineController", "effect": ref("Effect")}],
            "children": [{"name": "Effect", "active": False, "components": [rect((0, 0), (1, 1))],
                          "children": streaks}]}


# --- store links ---

STORE_PAGE = ""  # the desktop build has no store
VIDEO_CHANNEL = ""  # set where the game has a channel to show


def rate_panel():
    return {"name": "RatePanel",
            "components": [rect((0, 0), (1, 1)), {"type": "Image", "color": [0, 0, 0, 0.6]}],
            "children": [{"name": "Window",
                          "components": [rect((0.5, 0.5), (0.5, 0.5), size=(900, 480)),
                                         {"type": "Image", "sprite": "RoundedRect", "color": [0.16, 0.18, 0.28, 0.97]},
                                         {"type": "AnimateUIOnStart"},
                                         {"type": "RateManager", "GooglePlayLink": STORE_PAGE}],
                          "children": [
                              {"name": "Message", "components": [rect((0.05, 0.5), (0.95, 0.92)),
                                                                 {"type": "Text", "text": "Enjoying the school day? Rate the game!",
                                                                  "fontSize": 48, "alignment": "MiddleCenter",
                                                                  "raycastTarget": False}]},
                              button("Rate", rect((0.3, 0.22), (0.3, 0.22), size=(340, 120)), "Rate", 48,
                                     [{"target": ref("Window"), "component": "RateManager", "method": "Rate"}],
                                     color=(0.25, 0.55, 0.35, 1), extra=[{"type": "HidePanel"}]),
                              button("Later", rect((0.7, 0.22), (0.7, 0.22), size=(340, 120)), "Later", 48, [],
                                     extra=[{"type": "HidePanel"}]),
                          ]}]}


def store_links():
    return {"name": "StoreLinks",
            "components": [rect((1, 0), (1, 0), pos=(-40, 40), size=(300, 270), pivot=(1, 0)),
                           {"type": "LinkManager", "storePage": STORE_PAGE, "videoChannel": VIDEO_CHANNEL,
                            "rateUsButton": ref("RateUs"), "videosButton": ref("Videos")}],
            "children": [
                button("RateUs", rect((0.5, 1), (0.5, 1), size=(300, 120), pivot=(0.5, 1)), "Rate us", 44,
                       [{"target": ref("."), "component": "LinkManager", "method": "Rate_Us"}]),
                button("Videos", rect((0.5, 0), (0.5, 0), size=(300, 120), pivot=(0.5, 0)), "Videos", 44,
                       [{"target": ref("."), "component": "LinkManager", "method": "Youtube"}]),
            ]}


def write(name, obj):
    path = os.path.join(ROOT, name + ".json")
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    write("PlayerLook", look())
    write("ShopPanel", shop())
    write("ShopButton", shop_button())
    write("PauseButton", pause_button())
    write("PausePanel", pause_panel())
    write("ObjectiveCounters", objective_counters())
    write("MiniMap", minimap())
    write("MiniMapCamera", minimap_camera())
    write("MiniMapIcon", minimap_icon())
    write("SpeedLines", speed_lines())
    write("RatePanel", rate_panel())
    write("StoreLinks", store_links())
