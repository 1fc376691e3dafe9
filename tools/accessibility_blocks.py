"""Blocks of the scenes that play: the captions line and the object that applies the accessibility
settings (the cones' and the meter's palette, held actions). The level and the tutorial share them."""

HUD_BACKING = [0.07, 0.08, 0.12, 0.85]
# The least room, canvas units, a layout needs: the UI scale grows it no further. The HUD is laid out edge to
# edge at the reference size (the objective counters meet the clock), so it grows only on screens wider or
# taller than 16:9; the menus, centred, have room to grow an eighth.
HUD_ROOM = [1920, 1080]
MENU_ROOM = [1700, 956]
INK = [0.96, 0.96, 0.98, 1]


def captions(bottom):
    """The captions of the game's sounds, `bottom` canvas units above the foot of the screen, in the middle:
    clear of the stick at the left and the buttons at the right. Shown only while a caption is up."""
    return {"name": "Captions", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, bottom],
         "sizeDelta": [640, 70], "pivot": [0.5, 0]},
        {"type": "Captions", "holder": {"ref": "HUD/Captions/Line"}, "line": {"ref": "HUD/Captions/Line/Text"}}],
        "children": [{"name": "Line", "active": False, "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "sprite": "RoundedRect", "color": HUD_BACKING, "raycastTarget": False}],
            "children": [{"name": "Text", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": "", "fontSize": 40, "alignment": "MiddleCenter", "color": INK,
                 "raycastTarget": False}]}]}]}


def scene_accessibility():
    """Applies the palette to the scene's cones and meter and the action mode to its action button."""
    return {"name": "Accessibility", "components": [{"type": "SceneAccessibility"}]}
