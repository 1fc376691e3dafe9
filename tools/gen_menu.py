#!/usr/bin/env python3
"""Writes the scenes around the levels and the panels they share:

  content/scenes/startup.json        build index 0: save loading, settings, the audio manager, the
                                     school day's theme and the scene loader with its loading screen
                                     (the title over the bar)
  content/scenes/menu.json           build index 1: level select (locked days say how they open, a key
                                     to the marks), tutorial, settings, quit
  content/scenes/ending.json         build index 4
  content/templates/SettingsPanel.json   volumes, quality, interface size, colours, captions, actions,
                                         keys, mute, save
  content/templates/SchoolClock.json     the day-and-time and part-of-day labels and the skip button

Run it again after changing the layout; the files are what the game loads. An argument names another
content folder to write into.
"""
import json
import os
import sys

from accessibility_blocks import MENU_ROOM

# The content folder written to: the first argument, else the repository's own.
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
ROOT = CONTENT

LEVELS = 10
TITLE = "Hallpass"
TAGLINE = "One school day. No witnesses."
INK = [0.96, 0.96, 0.98, 1]
MUTED = [0.75, 0.78, 0.86, 1]
LOADING_INK = [0.16, 0.18, 0.26, 1]   # dark on the white loading picture
LOADING_SOFT = [0.38, 0.40, 0.48, 1]
LOCKED = [0.19, 0.20, 0.26, 1]
PANEL = [0.16, 0.18, 0.26, 1]
BUTTON = [0.30, 0.45, 0.78, 1]
GREY = [0.45, 0.45, 0.52, 1]
GO = [0.18, 0.52, 0.28, 1]  # dark enough for white labels
# The disposal marks on a level button, in the order of GameData's arrays.
MARKS = [("Dumpster", "dumpsterCheck", [0.35, 0.80, 0.35, 1], "dumpster"),
         ("Sewers", "sewersCheck", [0.35, 0.65, 0.95, 1], "sewers"),
         ("Ground", "groundCheck", [0.80, 0.58, 0.32, 1], "ground hole")]


# --- building blocks ---

def rect(size=None, pos=(0, 0), anchor=(0.5, 0.5), pivot=None, stretch=None):
    """A RectTransform: fixed size at an anchor point, or stretched between two anchors."""
    if stretch:
        r = {"type": "RectTransform", "anchorMin": list(stretch[0]), "anchorMax": list(stretch[1]),
             "sizeDelta": [0, 0]}
    else:
        r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
             "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


FULL = ((0, 0), (1, 1))


def label(name, text, size, stretch=FULL, align="MiddleCenter", color=INK, extra=None):
    comps = [rect(stretch=stretch),
             {"type": "Text", "text": text, "fontSize": size, "alignment": align, "color": color,
              "raycastTarget": False}]
    return {"name": name, "components": comps + (extra or [])}


def button(name, text, size, pos, color=BUTTON, anchor=(0.5, 0.5), on_click=None, extra=None,
           font=48, children=None):
    b = {"type": "Button"}
    if on_click:
        b["onClick"] = on_click
    return {"name": name,
            "components": [rect(size, pos, anchor), {"type": "Image", "sprite": "RoundedRect", "color": color}, b]
            + (extra or []),
            "children": [label("Label", text, font)] + (children or [])}


def click_sound():
    return {"type": "PlaySound", "soundID": "ButtonSound"}


def show_panel(panel_id, behaviour="KEEP_PREVIOUS"):
    return {"type": "ShowPanel", "PanelId": panel_id, "Behaviour": behaviour}


def camera():
    return {"name": "Main Camera", "tag": "MainCamera",
            "transform": {"position": [0, 1.6, -10]},
            "components": [{"type": "Camera", "backgroundColor": [0.10, 0.11, 0.16, 1]},
                           {"type": "CameraSettings"}]}


def scene_settings():
    """What every scene around the levels carries: the stored volumes, and the mute's controller."""
    return {"name": "Settings",
            "components": [{"type": "SettingOnStart", "audioMixer": "Main", "controllerAudioMixer": "Controller"},
                           {"type": "SoundController"}]}


def canvas(name, children, order=0):
    return {"name": name,
            "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                            "sortingOrder": order, "minimumLayout": MENU_ROOM}],
            "children": children}


def panels(templates):
    """The scene's panel stack; last among the canvas's children, so that panels cover the rest."""
    return {"name": "Panels",
            "components": [rect(stretch=FULL), {"type": "ObjectPool", "templates": templates},
                           {"type": "PanelManager"}]}


def write(path, doc):
    with open(os.path.join(ROOT, path), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# --- start-up ---

def startup():
    loading = {
        "name": "SceneLoader",
        "components": [
            {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": 100},
            {"type": "SceneLoader", "progressBar": {"ref": "SceneLoader/ProgressBar"},
             "progressText": {"ref": "SceneLoader/ProgressBar/Percent"},
             "backgroundFade": {"ref": "SceneLoader/LoadingPicture"}}],
        "children": [
            # Up from the first frame: the loader's own first frame starts the menu's load under it.
            {"name": "LoadingPicture",
             "components": [rect(stretch=FULL), {"type": "Image", "color": [1, 1, 1, 1]}],
             "children": [
                 label("Title", TITLE, 150, stretch=((0, 0.52), (1, 0.76)), color=LOADING_INK),
                 label("Tagline", TAGLINE, 48, stretch=((0, 0.44), (1, 0.53)), color=LOADING_SOFT),
             ]},
            {"name": "ProgressBar",
             "components": [rect((1200, 48), (0, 140), (0.5, 0)),
                            {"type": "Image", "sprite": "RoundedRect", "color": [0.72, 0.74, 0.80, 1],
                             "raycastTarget": False},
                            {"type": "Slider", "interactable": False, "minValue": 0, "maxValue": 1, "value": 0,
                             "fillRect": {"ref": "SceneLoader/ProgressBar/Fill"}}],
             "children": [
                 {"name": "Fill",
                  "components": [rect(stretch=((0, 0), (0, 1))),
                                 {"type": "Image", "sprite": "RoundedRect", "color": [0.30, 0.45, 0.78, 1],
                                  "raycastTarget": False}]},
                 label("Percent", "0%", 44, stretch=((0, 1), (1, 1)), color=LOADING_INK, extra=[]),
                 label("Loading", "Loading...", 44, stretch=((0, 2.2), (1, 3.2)), color=LOADING_INK),
             ]},
        ]}
    # The percentage sits just above the bar.
    pct = loading["children"][1]["children"][1]["components"][0]
    pct.update({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 0], "sizeDelta": [0, 60],
                "anchoredPosition": [0, 8]})
    load_text = loading["children"][1]["children"][2]["components"][0]
    load_text.update({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 0], "sizeDelta": [0, 60],
                      "anchoredPosition": [0, 80]})
    write("scenes/startup.json", {"objects": [
        # The save comes first: the settings apply what it holds.
        {"name": "StartUp",
         "components": [{"type": "DataLoader"},
                        {"type": "SettingOnStart", "audioMixer": "Main", "controllerAudioMixer": "Controller"}]},
        {"template": "AudioManager"},
        # The school day's theme plays on under every scene from 2 s after start-up, at the music volume.
        {"name": "BackgroundMusic", "components": [
            {"type": "AudioSource", "clip": "SchoolDayTheme", "volume": 0.35, "loop": True, "playOnAwake": False,
             "outputAudioMixerGroup": "Master/Music"},
            {"type": "BackgroundMusicHandler"}]},
        {"template": "AppRating"},
        loading,
    ]})


# --- the menu ---

def level_button(i):
    pos = level_pos(i)
    path = "Menu/LevelSelect/Level_%d" % (i + 1)
    marks = []
    for k, (name, _, color, _) in enumerate(MARKS):
        marks.append({"name": name, "active": False,
                      "components": [rect((44, 44), ((k - 1) * 60, 34), (0.5, 0)),
                                     {"type": "Image", "sprite": "Check", "color": color, "raycastTarget": False}]})
    settings = {"type": "LevelSettings", "level": i}
    for name, field, _, _ in MARKS:
        settings[field] = {"ref": path + "/Marks/" + name}
    b = button("Level_%d" % (i + 1), "Day %d" % (i + 1), (290, 190), pos, font=52,
               extra=[settings, click_sound(), show_panel("LoadSceneWindow")],
               children=[{"name": "Marks", "components": [rect(stretch=FULL)], "children": marks}])
    # The day's name sits in the upper part, the marks below it.
    b["children"][0]["components"][0].update({"anchorMin": [0, 0.45], "anchorMax": [1, 1]})
    return b


def level_pos(i):
    col, row = i % 5, i // 5
    return [(col - 2) * 330, 150 - row * 230]


def locked_day(i):
    """Where day i's button is while the day is locked (the button is not shown then): drawn under the
    button, which covers it once the day is open."""
    return {"name": "Locked_%d" % (i + 1),
            "components": [rect((290, 190), level_pos(i)),
                           {"type": "Image", "sprite": "RoundedRect", "color": LOCKED, "raycastTarget": False}],
            "children": [
                label("Day", "Day %d" % (i + 1), 44, stretch=((0, 0.5), (1, 0.95)), color=MUTED),
                label("Hint", "Win day %d to open" % i, 27, stretch=((0.03, 0.1), (0.97, 0.48)), color=MUTED),
            ]}


def legend():
    """What the marks on a day's button mean: a key under the days, not three ticks of its own."""
    items = [label("Heading", "The marks on a day show how you won it; all three on every day open the ending",
                   30, stretch=((0.02, 0.55), (0.98, 0.95)), color=MUTED)]
    for k, (name, _, color, text) in enumerate(MARKS):
        x = (k - 1) * 440
        items.append({"name": name, "components": [
            rect((40, 40), (x - 150, -22)),
            {"type": "Image", "sprite": "Check", "color": color, "raycastTarget": False}]})
        items.append(label(name + "Text", text, 34, align="MiddleLeft"))
        items[-1]["components"][0] = rect((300, 50), (x + 30, -22))
    return {"name": "Legend",
            "components": [rect((1500, 120), (0, -262)),
                           {"type": "Image", "sprite": "RoundedRect", "color": [0.14, 0.15, 0.21, 1],
                            "raycastTarget": False}],
            "children": items}


def menu():
    # Day 1 is always open; every later day shows how it opens until it does.
    level_select = {"name": "LevelSelect", "components": [rect(stretch=FULL)],
                    "children": [locked_day(i) for i in range(1, LEVELS)] + [level_button(i) for i in range(LEVELS)]}
    bottom = [
        button("Tutorial", "Tutorial", (340, 120), (-540, 110), anchor=(0.5, 0), color=GO,
               extra=[{"type": "LoadTutorial"}, click_sound(), show_panel("LoadSceneWindow")]),
        button("SettingsButton", "Settings", (340, 120), (-180, 110), anchor=(0.5, 0),
               extra=[click_sound(), show_panel("SettingsPanel")]),
        {"name": "ShopSlot", "components": [rect((340, 120), (180, 110), (0.5, 0))],
         "children": [{"template": "ShopButton"}]},
        button("Quit", "Quit", (340, 120), (540, 110), anchor=(0.5, 0), color=GREY,
               on_click=[{"target": {"ref": "Menu/Quit"}, "method": "Quit"}],
               extra=[{"type": "QuitGame"}]),
    ]
    for b in bottom:
        if b["components"][0]["type"] == "RectTransform":
            b["components"][0]["pivot"] = [0.5, 0.5]
    children = [
        {"name": "Background", "components": [rect(stretch=FULL), {"type": "Image", "color": [0.10, 0.11, 0.16, 1]}]},
        label("Title", "Hallpass", 110, stretch=((0, 0.82), (1, 0.97))),
        label("Subtitle", "Pick a day", 48, stretch=((0, 0.74), (1, 0.82)), color=MUTED),
        level_select,
        legend(),
        # The completion percentage and the ending's button, right of the title and clear of it.
        {"name": "CompletionSlot", "components": [rect((760, 90), (-30, -150), (1, 1), pivot=(1, 1))],
         "children": [{"template": "GameCompletion"}]},
        # The store links, top left; a link without an address is not offered.
        {"template": "StoreLinks", "components": [rect((300, 270), (40, -40), (0, 1), pivot=(0, 1))]},
    ] + bottom + [panels(["LoadSceneWindow", "SettingsPanel", "ShopPanel"])]
    write("scenes/menu.json", {"objects": [
        camera(),
        scene_settings(),
        {"template": "AudioManager"},
        canvas("Menu", children),
    ]})


# --- the ending ---

def ending():
    children = [
        {"name": "Background", "components": [rect(stretch=FULL), {"type": "Image", "color": [0.08, 0.08, 0.12, 1]}]},
        label("Title", "The bell rings for the last time", 80, stretch=((0, 0.62), (1, 0.8))),
        label("Text", "Every day is done, and the school never found out.", 48,
              stretch=((0, 0.48), (1, 0.6)), color=[0.75, 0.78, 0.86, 1]),
        button("ToMenu", "Back to the menu", (560, 130), (0, 180), anchor=(0.5, 0), color=BUTTON,
               on_click=[{"target": {"ref": "Ending/ToMenu"}, "method": "LoadScene"}],
               extra=[{"type": "LoadSceneByIndex", "sceneIndex": 1}]),
        panels([]),
    ]
    write("scenes/ending.json", {"objects": [
        camera(),
        scene_settings(),
        {"template": "AudioManager"},
        canvas("Ending", children),
    ]})


# --- the settings panel ---

FIELD = [0.30, 0.32, 0.40, 1]  # the face of a slider, a drop-down or a toggle
# The actions, in the game's order (InputAction), as the keys window names them.
ACTIONS = [("MoveForward", "Walk forward"), ("MoveBack", "Walk back"), ("MoveLeft", "Walk left"),
           ("MoveRight", "Walk right"), ("Use", "Take the action"), ("TurnLeft", "Turn the view left"),
           ("TurnRight", "Turn the view right")]


def setting_row(name, text, y, control):
    """A row of the settings window: its name at the left, its control over the rest."""
    return {"name": name, "components": [rect((940, 80), (0, y))],
            "children": [label("Label", text, 40, stretch=((0, 0), (0.3, 1)), align="MiddleLeft"), control]}


def slider_row(name, text, y, method, low=-80, high=0, whole=False, target=".", value_label=False):
    right = 0.82 if value_label else 1
    control = {"name": "Slider",
               "components": [
                   {"type": "RectTransform", "anchorMin": [0.32, 0.3], "anchorMax": [right, 0.7], "sizeDelta": [0, 0]},
                   {"type": "Image", "sprite": "RoundedRect", "color": FIELD},
                   {"type": "Slider", "minValue": low, "maxValue": high, "value": low, "wholeNumbers": whole,
                    "fillRect": {"ref": "Window/%s/Slider/Fill" % name},
                    "handleRect": {"ref": "Window/%s/Slider/Handle" % name},
                    "onValueChanged": [{"target": {"ref": target}, "method": method}]}],
               "children": [
                   {"name": "Fill", "components": [rect(stretch=((0, 0), (0, 1))),
                                                   {"type": "Image", "sprite": "RoundedRect", "color": BUTTON,
                                                    "raycastTarget": False}]},
                   {"name": "Handle", "components": [
                       {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [56, 56]},
                       {"type": "Image", "sprite": "Circle", "color": INK, "raycastTarget": False}]},
               ]}
    row = setting_row(name, text, y, control)
    if value_label:
        row["children"].append(label("Value", "100 %", 40, stretch=((0.84, 0), (1, 1)), align="MiddleRight"))
    return row


def dropdown_row(name, text, y, options, method, target="."):
    control = {"name": "Dropdown",
               "components": [
                   {"type": "RectTransform", "anchorMin": [0.32, 0.05], "anchorMax": [1, 0.95], "sizeDelta": [0, 0]},
                   {"type": "Image", "sprite": "RoundedRect", "color": FIELD},
                   {"type": "Dropdown", "options": options, "value": 0,
                    "captionText": {"ref": "Window/%s/Dropdown/Caption" % name},
                    "onValueChanged": [{"target": {"ref": target}, "method": method}]}],
               "children": [label("Caption", options[0], 40)]}
    return setting_row(name, text, y, control)


def toggle_row(name, text, y, method, target="."):
    control = {"name": "Toggle",
               "components": [
                   {"type": "RectTransform", "anchorMin": [0.32, 0.5], "anchorMax": [0.32, 0.5],
                    "anchoredPosition": [35, 0], "sizeDelta": [70, 70]},
                   {"type": "Image", "sprite": "RoundedRect", "color": FIELD},
                   {"type": "Toggle", "isOn": False,
                    "onValueChanged": [{"target": {"ref": target}, "method": method}]}]}
    return setting_row(name, text, y, control)


def keys_window():
    """The keys: a row per action with its keys on a button; choosing one waits for the next key."""
    rows = []
    for i, (action, text) in enumerate(ACTIONS):
        y = 300 - i * 90
        rows.append({"name": action, "components": [rect((860, 80), (0, y))], "children": [
            label("Label", text, 38, stretch=((0, 0), (0.48, 1)), align="MiddleLeft"),
            {"name": "Button", "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 0.05], "anchorMax": [1, 0.95], "sizeDelta": [0, 0]},
                {"type": "Image", "sprite": "RoundedRect", "color": FIELD},
                {"type": "Button", "onClick": [{"target": {"ref": "Keys"}, "method": "Listen", "arg": i}]},
                click_sound()],
             "children": [label("Keys", "", 38)]}]})
    reset = button("Defaults", "Default keys", (380, 100), (-220, -370), color=GREY, font=40,
                   on_click=[{"target": {"ref": "Keys"}, "method": "ResetKeys"}], extra=[click_sound()])
    done = button("Done", "Done", (380, 100), (220, -370), color=GO, font=40,
                  on_click=[{"target": {"ref": "Keys"}, "component": "GameObject", "method": "SetActive",
                             "arg": False}], extra=[click_sound()])
    return {"name": "Keys", "active": False,
            "components": [rect(stretch=FULL), {"type": "Image", "color": [0.05, 0.05, 0.1, 0.85]},
                           {"type": "KeyBindings",
                            "keyLabels": [{"ref": "Keys/Window/%s/Button/Keys" % a} for a, _ in ACTIONS]}],
            "children": [{"name": "Window",
                          "components": [rect((1000, 960), (0, 0)),
                                         {"type": "Image", "sprite": "RoundedRect", "color": PANEL},
                                         {"type": "FitInScreen"}],
                          "children": [label("Title", "Keys", 64, stretch=((0, 0.88), (1, 0.98)))] + rows
                          + [reset, done]}]}


def settings_panel():
    quality = dropdown_row("Quality", "Quality", 70, ["Low", "Medium", "High"], "SetQuality")
    quality["children"][1]["components"][2]["value"] = 1
    quality["children"][1]["children"] = [label("Caption", "Medium", 40)]
    mute = button("Mute", "", (230, 100), (-375, -390), color=GREY,
                  extra=[{"type": "MuteButton", "soundOn": {"ref": "Window/Mute/SoundOn"},
                          "soundOff": {"ref": "Window/Mute/SoundOff"}}],
                  children=[label("SoundOn", "Sound on", 38), label("SoundOff", "Muted", 38)])
    mute["children"] = mute["children"][1:]  # the icons are the labels
    keys = button("KeysButton", "Keys", (230, 100), (-125, -390), color=BUTTON, font=40,
                  on_click=[{"target": {"ref": "Keys"}, "component": "GameObject", "method": "SetActive",
                             "arg": True}], extra=[click_sound()])
    # The save button says whether the game and the settings were written.
    save = button("Save", "Save", (230, 100), (125, -390), color=GO, font=40,
                  on_click=[{"target": {"ref": "Window/Save"}, "method": "Save"}],
                  extra=[{"type": "SaveConfirmation", "note": {"ref": "Window/Saved"}}, click_sound()])
    close = button("Close", "Close", (230, 100), (375, -390), color=GREY, font=40,
                   extra=[click_sound(), {"type": "HidePanel"}])
    saved = label("Saved", "Saved", 40, stretch=((0, 0.02), (1, 0.07)), color=[0.55, 0.90, 0.60, 1])
    window = {"name": "Window",
              "components": [rect((1100, 1000), (0, 0)), {"type": "Image", "sprite": "RoundedRect", "color": PANEL},
                             {"type": "FitInScreen"}],
              "children": [
                  label("Title", "Settings", 64, stretch=((0, 0.91), (1, 0.99))),
                  slider_row("Master", "Master", 340, "SetMasterVolume"),
                  slider_row("Music", "Music", 250, "SetMusicVolume"),
                  slider_row("Effects", "Effects", 160, "SetSFXVolume"),
                  quality,
                  slider_row("UiScale", "UI size", -20, "SetUiScale", low=100, high=200, whole=True,
                             value_label=True),
                  dropdown_row("Palette", "Colours", -110, ["Standard", "Colour-blind safe"], "SetPalette"),
                  toggle_row("Captions", "Captions", -200, "SetCaptions"),
                  dropdown_row("Actions", "Actions", -290, ["Tap to act", "Hold to act"], "SetActionMode"),
                  mute, keys, save, close, saved,
              ]}
    write("templates/SettingsPanel.json", {
        "name": "SettingsPanel",
        "components": [
            rect(stretch=FULL), {"type": "Image", "color": [0.05, 0.05, 0.1, 0.7]},
            {"type": "SettingsMenu", "audioMixer": "Main", "controllerAudioMixer": "Controller",
             "sliderMaster": {"ref": "Window/Master/Slider"}, "sliderMusic": {"ref": "Window/Music/Slider"},
             "sliderSFX": {"ref": "Window/Effects/Slider"}, "qualityDropdown": {"ref": "Window/Quality/Dropdown"}},
            {"type": "AccessibilitySettings", "uiScaleSlider": {"ref": "Window/UiScale/Slider"},
             "uiScaleValue": {"ref": "Window/UiScale/Value"}, "paletteDropdown": {"ref": "Window/Palette/Dropdown"},
             "captionsToggle": {"ref": "Window/Captions/Toggle"}, "actionsDropdown": {"ref": "Window/Actions/Dropdown"}},
            # The mute button finds the scene's controller; the panel brings one, so every scene that shows
            # the settings can mute.
            {"type": "SoundController"},
        ],
        "children": [window, keys_window()]})


# --- the clock of the heads-up display ---

def school_clock():
    skip_button = button("Button", "Skip lesson", (300, 90), (0, 0), color=BUTTON, font=40,
                         on_click=[{"target": {"ref": "Skip"}, "method": "CallPanel"}])
    skip_button["active"] = False
    # The HUD's backing: dark enough that the labels read over the lightest floor.
    shadow = [0.07, 0.08, 0.12, 0.8]
    write("templates/SchoolClock.json", {
        "name": "SchoolClock",
        "components": [rect((700, 260), (0, -20), (0.5, 1), pivot=(0.5, 1))],
        "children": [
            {"name": "Backdrop", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0.45], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Image", "sprite": "RoundedRect", "color": shadow, "raycastTarget": False}]},
            label("Time", "Day: 1 Time: 7:00", 48, stretch=((0, 0.72), (1, 1)), extra=[{"type": "DisplayTime"}]),
            label("Schedule", "Morning", 40, stretch=((0, 0.45), (1, 0.72)), color=[0.95, 0.85, 0.45, 1],
                  extra=[{"type": "DisplaySchedule"}]),
            {"name": "Skip",
             "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.4], "sizeDelta": [0, 0]},
                            {"type": "CallSkipTimePanel", "logic": {"ref": "Skip/Button"}}],
             "children": [skip_button]},
        ]})


if __name__ == "__main__":
    startup()
    menu()
    ending()
    settings_panel()
    school_clock()
