#!/usr/bin/env python3
"""Writes content/scenes/sandbox.json: a small school wing to look at the engine with.

Two classrooms and a corridor with door gaps, a yard, desks and lockers, five students walking
between points, the player, the follow camera, the minimap camera and a few widgets. Run it again
after changing the layout; the scene file is what the game loads. An argument names another content
folder to write into.
"""
import json
import os
import sys

from scene_blocks import Blocks, rect

objects = []


MATS = {
    "floor": ("Sandbox_Floor", [0.78, 0.74, 0.66, 1]),
    "corridor": ("Sandbox_Corridor", [0.66, 0.68, 0.72, 1]),
    "yard": ("Sandbox_Yard", [0.45, 0.62, 0.36, 1]),
    "wall": ("Sandbox_Wall", [0.93, 0.88, 0.76, 1]),
    "desk": ("Sandbox_Desk", [0.58, 0.40, 0.22, 1]),
    "locker": ("Sandbox_Locker", [0.30, 0.45, 0.70, 1]),
}
B = Blocks(MATS)
mat, box, wall = B.mat, B.box, B.wall


def floor(name, centre, size, mat_key):
    return B.plane(name, centre, size, mat_key, walkable=True)


def wall_x(name, x0, x1, z, gaps=()):
    return wall(name, x0, x1, z, True, gaps)


def wall_z(name, z0, z1, x, gaps=()):
    return wall(name, z0, z1, x, False, gaps)


# --- the wing: classrooms A (x -10..0) and B (x 0..10) at z 0..8, corridor z -4..0, yard z < -4 ---
school = {"name": "School", "children": []}
parts = school["children"]
parts.append(floor("Floor_ClassA", [-5, 0, 4], [10, 8], "floor"))
parts.append(floor("Floor_ClassB", [5, 0, 4], [10, 8], "floor"))
parts.append(floor("Floor_Corridor", [0, 0, -2], [20, 4], "corridor"))
parts.append(floor("Floor_Yard", [0, 0, -14], [30, 20], "yard"))
# Class areas for the area checks of later levels.
for name, cx in (("ClassArea_A", -5), ("ClassArea_B", 5)):
    parts.append({"name": name, "transform": {"position": [cx, 0, 4]},
                  "components": [{"type": "NavArea", "area": "ClassArea", "size": [9.6, 2, 7.6]}]})

parts += wall_x("Wall_North", -10, 10, 8)
parts += wall_z("Wall_West", -4, 8, -10)
parts += wall_z("Wall_East", -4, 8, 10)
parts += wall_z("Wall_Between", 0, 8, 0)
parts += wall_x("Wall_ClassFront", -10, 10, 0, gaps=[(-3, 1.6), (3, 1.6)])
parts += wall_x("Wall_Corridor", -10, 10, -4, gaps=[(0, 2.4)])

for room, cx in (("A", -5), ("B", 5)):
    for row in range(2):
        for col in range(3):
            x = cx - 3 + col * 3
            z = 3 + row * 2.5
            parts.append(box(f"Desk_{room}{row}{col}", [x, 0.38, z], [1.2, 0.76, 0.6], "desk", "Obstacle"))
for i in range(6):
    parts.append(box(f"Locker_{i}", [-8.5 + i * 0.8, 0.95, -3.6], [0.7, 1.9, 0.5], "locker", "Obstacle"))
objects.append(school)

objects.append({"name": "Sun", "transform": {"rotation": [50, 30, 0]},
                "components": [{"type": "Light", "intensity": 1.1}]})

# --- five students walking their rounds ---
rounds = [
    [[-6, 0, 5], [-3, 0, -2], [4, 0, -10]],
    [[6, 0, 2], [3, 0, -2], [-6, 0, -2]],
    [[-2, 0, -12], [8, 0, -16], [0, 0, -6]],
    [[2, 0, 6], [5, 0, -1], [-8, 0, -10]],
    [[-8, 0, 2], [-2, 0, 6], [0, 0, -3]],
]
looks = [
    {"build": "Female", "hairStyle": "Long", "skirt": True, "hairColor": [0.15, 0.1, 0.08, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.05, 0.05, 0.05, 1]},
    {"build": "Female", "hairStyle": "Ponytail", "skirt": True, "hairColor": [0.75, 0.55, 0.2, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.45, 0.25, 0.1, 1], "bulk": 1.2},
    {"build": "Female", "hairStyle": "Bun", "skirt": True, "hairColor": [0.2, 0.12, 0.3, 1]},
]
for i, points in enumerate(rounds):
    # Walkers, not students: the sandbox shows bodies and cones, not the timetable.
    walker = {
        "template": "SandboxWalker", "name": f"Student_{i + 1}",
        "transform": {"position": points[0]},
        "components": [
            dict({"type": "HumanoidRig"}, **looks[i]),
            {"type": "PatrolPoints", "points": points, "waitSeconds": 1.5 + i * 0.3},
        ],
    }
    if i == 0:
        # One watcher with the game's own sight and cone: the fan stops at the walls.
        walker["components"] += [
            {"type": "Student"},
            {"type": "AnimationManager"},
            {"type": "StudentEnemyVision", "eye": {"ref": "Student_1/Eye"}, "vision_template": "StudentVisionCone"},
        ]
        walker["children"] = [{"name": "Eye", "transform": {"position": [0, 1.6, 0.15]}}]
    objects.append(walker)

objects.append({"template": "Player", "name": "Player", "transform": {"position": [0, 0, -2]},
                "components": [{"type": "ThirdPersonController", "cameraTransform": {"ref": "Main Camera"}}]})

objects.append({"name": "Main Camera", "tag": "MainCamera", "components": [
    {"type": "Camera", "fieldOfView": 50, "farClipPlane": 500, "clearFlags": "SolidColor"},
    {"type": "CameraFollow", "target": {"ref": "Player"}, "distance": 15, "pitch": 60},
]})
objects.append({"name": "MiniMap Camera", "transform": {"position": [0, 40, -4], "rotation": [90, 0, 0]},
                "components": [{"type": "Camera", "orthographic": True, "orthographicSize": 16,
                                "targetTexture": {"name": "MiniMap", "width": 256, "height": 256}}]})

# --- sounds and widgets ---
objects.append({"name": "Sounds", "components": [
    {"type": "AudioSource", "clip": "ButtonSound", "playOnAwake": False},
]})


click_sound = [{"target": {"ref": "Sounds"}, "method": "Play"}]
objects.append({"name": "Canvas", "components": [
    {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}], "children": [
    {"name": "Title", "components": [
        rect([0, 1], [40, -40], [900, 80], [0, 1]),
        {"type": "Text", "text": "Hallpass — sandbox wing", "fontSize": 48, "alignment": "UpperLeft",
         "raycastTarget": False}]},
    {"name": "Bell", "components": [
        rect([1, 0], [-60, 60], [320, 120], [1, 0]),
        {"type": "Image", "sprite": "RoundedRect", "color": [0.95, 0.55, 0.2, 1]},
        {"type": "Button", "onClick": click_sound}], "children": [
        {"name": "Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": "Ring the bell", "fontSize": 40, "alignment": "MiddleCenter",
             "raycastTarget": False}]}]},
    {"name": "Volume", "components": [
        rect([1, 0], [-60, 220], [320, 40], [1, 0]),
        {"type": "Image", "color": [0.2, 0.2, 0.25, 0.8]},
        {"type": "Slider", "minValue": -80, "maxValue": 0, "value": -10},
        {"type": "EventTrigger", "onPointerDown": click_sound}]},
    {"name": "MiniMap", "components": [
        rect([1, 1], [-40, -40], [320, 320], [1, 1]),
        {"type": "Image", "sprite": "MiniMap", "raycastTarget": False}]},
    {"name": "Joystick", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.4, 0.6], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [1, 1, 1, 0]},
        {"type": "VirtualJoystick"}]},
]})

# The content folder written to: the first argument, else the repository's own.
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
out = os.path.join(CONTENT, "scenes", "sandbox.json")
with open(out, "w") as f:
    json.dump({"objects": objects}, f, indent=1, ensure_ascii=False)
    f.write("\n")
print("wrote", os.path.normpath(out))
