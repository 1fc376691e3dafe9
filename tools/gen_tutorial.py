#!/usr/bin/env python3
"""Writes content/scenes/tutorial.json: the tutorial, three rooms in a row that teach the three ways of
getting rid of a body.

    z 20..30  the yard: the spade, the third victim, the ground hole (burying it wins the tutorial)
              -- locked door (key 1) --
    z 10..20  the boiler room: the acid, the second victim, the sewer opening (its barrel brings key 1)
              -- locked door (key 0) --
    z  0..10  the workshop: the player, the knife, the tools, the first victim, the dumpster (its two
              bags bring key 0)

Each room's victim stands still facing its room's far wall, so the player comes up from behind. The
keys lie inactive in the room whose step reveals them; the tutorial's manager switches them on.

Run it again after changing the layout; the scene file is what the game loads. An argument names another
content folder to write into.
"""
import json
import os
import sys

from accessibility_blocks import HUD_ROOM, captions, scene_accessibility
from scene_blocks import (
    Blocks, FULL, action_button_holder, action_buttons, cutting_tool, joystick, panel_stack, rect,
    suspicion_meter,
)

DOOR = 1.8
W = 10  # every room is W wide (x 0..W) and W deep

# --- building blocks (as the school generator makes them) ------------------------------------------------

MATS = {
    "floor": ("Tutorial_Floor", [0.80, 0.75, 0.66, 1]),
    "tiles": ("Tutorial_Tiles", [0.70, 0.74, 0.78, 1]),
    "ground": ("Tutorial_Ground", [0.45, 0.60, 0.36, 1]),
    "wall": ("Tutorial_Wall", [0.93, 0.88, 0.76, 1]),
    "bench": ("Tutorial_Bench", [0.58, 0.40, 0.22, 1]),
    "pipe": ("Tutorial_Pipe", [0.45, 0.47, 0.50, 1]),
    "plant": ("Tutorial_Plant", [0.25, 0.50, 0.22, 1]),
    "bubble": ("Tutorial_Bubble", [1, 1, 1, 0.92]),
}
B = Blocks(MATS)
box, wall = B.box, B.wall


def plane(name, centre, size, mat_key):
    return B.plane(name, centre, size, mat_key, walkable=True)


# --- the three rooms -------------------------------------------------------------------------------------

area = {"name": "Tutorial", "children": []}
parts = area["children"]
for name, z0, m in (("Workshop", 0, "floor"), ("BoilerRoom", 10, "tiles"), ("Yard", 20, "ground")):
    parts.append(plane(f"Floor_{name}", [W / 2, 0, z0 + W / 2], [W, W], m))
parts += wall("Wall_South", 0, W, 0, True)
parts += wall("Wall_North", 0, W, 3 * W, True)
parts += wall("Wall_West", 0, 3 * W, 0, False)
parts += wall("Wall_East", 0, 3 * W, W, False)
parts += wall("Wall_Workshop", 0, W, W, True, gaps=[(W / 2, DOOR)])
parts += wall("Wall_BoilerRoom", 0, W, 2 * W, True, gaps=[(W / 2, DOOR)])
# Some furniture, kept off the walk from door to door.
parts.append(box("Workbench", [1, 0.45, 5], [1, 0.9, 3], "bench"))
parts.append(box("Boiler", [9, 1, 17], [1.2, 2, 2], "pipe"))
parts.append(box("GardenBed", [1.5, 0.2, 27], [2, 0.4, 3], "plant"))

# --- the victims: students from their template, each standing where the tutorial put it -----------------

LOOKS = [
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.05, 0.05, 0.05, 1]},
    {"build": "Female", "hairStyle": "Ponytail", "skirt": True, "hairColor": [0.75, 0.55, 0.2, 1]},
    {"build": "Female", "hairStyle": "Long", "skirt": True, "hairColor": [0.15, 0.1, 0.08, 1]},
]
VICTIMS = [("Victim_1", [7, 0, 6]), ("Victim_2", [7, 0, 16]), ("Victim_3", [7, 0, 26])]


def victim(i, name, position):
    look = LOOKS[i]
    # From the clock's first minute on, the student stays where it stands and talks to itself.
    bt = {"type": "RegularStudentBT", "_classroom": "NONE",
          "gender": "FEMALE" if look["build"] == "Female" else "MALE",
          "schedule": [{"schedule": "STATICSOCIALIZE", "time": "7:01"}]}
    return {"template": "Student", "name": name,
            "transform": {"position": position, "rotation": [0, 0, 0]},
            "components": [dict({"type": "HumanoidRig"}, **look), bt]}


victims = {"name": "Victims", "children": [victim(i, n, p) for i, (n, p) in enumerate(VICTIMS)]}

# --- pick-ups, disposal sites, doors and keys ------------------------------------------------------------




props = {"name": "Props", "children": [
    {"template": "PickUps/WeaponPickUp", "name": "WeaponPickUp", "transform": {"position": [3, 0, 3]}},
    cutting_tool("PickUps/DismembermentToolsPickUp", "ToolsPickUp", [3, 0, 7], "PickUpTools"),
    {"template": "Dumpster", "name": "Dumpster", "transform": {"position": [8.5, 0, 1], "rotation": [0, 0, 0]}},
    cutting_tool("PickUps/AcidPickUp", "AcidPickUp", [3, 0, 13], "PickUpAcid"),
    {"template": "Sewers", "name": "Sewers", "transform": {"position": [2, 0, 18]}},
    {"template": "PickUps/SpadePickUp", "name": "SpadePickUp", "transform": {"position": [3, 0, 23]}},
    {"template": "GroundHole", "name": "GroundHole", "transform": {"position": [4, 0, 28]}},
]}
doors = {"name": "Doors", "children": [
    {"template": "LockableDoor", "name": "Door_Workshop", "transform": {"position": [W / 2, 0, W]}},
    {"template": "LockableDoor_1", "name": "Door_BoilerRoom", "transform": {"position": [W / 2, 0, 2 * W]}},
]}
keys = {"name": "Keys", "children": [
    {"template": "Key", "name": "Key_0", "active": False, "transform": {"position": [5, 0, 8]}},
    {"template": "Key_1", "name": "Key_1", "active": False, "transform": {"position": [5, 0, 18]}},
]}

managers = {"name": "Managers", "children": [
    # A slow clock: the tutorial has no timetable to keep, only the end of the day.
    {"name": "Clock", "components": [{"type": "TimeManager", "timeSpeed": 20}]},
    {"name": "StudentLocations", "components": [
        {"type": "StudentLocationsManager", "_home": {"ref": "Markers/Home"}}]},
    {"name": "Keys", "components": [{"type": "KeysManager"}]},
    {"template": "EvidencePools", "name": "Pools"},
    {"name": "Tutorial", "components": [{
        "type": "TutorialGameManager",
        "keys": {"ref": "Keys/Key_0"}, "dumpster": {"ref": "Props/Dumpster"},
        "playerBubbleText": {"ref": "HUD/Bubble/Text"},
        "keys_1": {"ref": "Keys/Key_1"}, "sewers": {"ref": "Props/Sewers"}}]},
    {"name": "GameOver", "components": [
        {"type": "TutorialGameOverManager", "gameOverCameraPivot": {"ref": "GameOverPivot"}}]},
    {"name": "Settings", "components": [
        {"type": "SettingOnStart", "audioMixer": "Main", "controllerAudioMixer": "Controller"},
        {"type": "SoundController"}]},
    scene_accessibility(),
]}
markers = {"name": "Markers", "children": [{"name": "Home", "transform": {"position": [5, 0, 1]}}]}

# --- the heads-up display ----------------------------------------------------------------------------------



PANELS = ["VictoryPanelTutorial", "GameOverTutorial", "LoadSceneWindow", "FadeDismemberment", "PausePanel",
          "SettingsPanel"]
FIRST_HINT = "Take the knife and the tools, then find the student"
hud = {"name": "HUD", "components": [
    {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
     "minimumLayout": HUD_ROOM}], "children": [
    joystick(),
    # The player's speech bubble: the tutorial's hints.
    {"name": "Bubble", "components": [
        rect([0.5, 1], [0, -40], [1100, 110], [0.5, 1]),
        {"type": "Image", "sprite": "RoundedRect", "color": [1, 1, 1, 0.92], "raycastTarget": False}], "children": [
        {"name": "Text", "components": [FULL, {"type": "Text", "text": FIRST_HINT, "fontSize": 40,
                                               "alignment": "MiddleCenter", "color": [0.1, 0.1, 0.12, 1],
                                               "raycastTarget": False}]}]},
    {"template": "PauseButton"},
    {"template": "SpeedLines"},
    suspicion_meter(170),
    action_buttons(),
    action_button_holder([-60, 300], [300, 130]),  # above the round buttons, as in the level
    captions(40),
    panel_stack(PANELS),
]}

objects = [
    area,
    markers,
    managers,
    props,
    doors,
    keys,
    victims,
    {"name": "Sun", "transform": {"rotation": [50, 30, 0]}, "components": [{"type": "Light", "intensity": 1.1}]},
    {"template": "AudioManager"},
    {"template": "Player", "name": "Player", "transform": {"position": [5, 0, 3], "rotation": [0, 0, 0]},
     "components": [{"type": "ThirdPersonController", "cameraTransform": {"ref": "Main Camera"}},
                    # The stick and the action button go while the player is held (an attack, a pick-up).
                    {"type": "DisablePlayersController",
                     "elementsToDisable": [{"ref": "HUD/Joystick"}, {"ref": "HUD/ActionButtonHolder"}]}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 50, "farClipPlane": 500, "clearFlags": "SolidColor"},
        {"type": "CameraFollow", "target": {"ref": "Player"}, "distance": 15, "pitch": 60},
        {"type": "CameraControls"},
        {"type": "CameraSettings"}]},
    {"name": "GameOverPivot", "transform": {"position": [5, 12, -4], "rotation": [35, 0, 0]}},
    hud,
]

# The content folder written to: the first argument, else the repository's own.
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
out = os.path.join(CONTENT, "scenes", "tutorial.json")
with open(out, "w") as f:
    json.dump({"objects": objects}, f, indent=1, ensure_ascii=False)
    f.write("\n")
print("wrote", os.path.normpath(out))
