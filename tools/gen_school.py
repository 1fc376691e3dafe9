#!/usr/bin/env python3
"""Writes content/scenes/level.json: the school with all ten levels.

One floor of a school and its yard: two classrooms, the library, the computer and art clubs, the faculty
room and the principal's office on the north side of a corridor; toilets, the cafeteria with its kitchen,
the gym and the maid's storeroom on the south side; lockers along the corridor; the yard with the garden,
benches, the bins, the drain and the gate. Every place a character goes to is a marker object under
"Markers", handed to the registries under "Managers". The ten levels are inactive objects under "Levels",
each with its own students (targets among them), teachers and the maid; the level manager switches on
the one being played. The player's seat in each classroom offers to skip the lesson; the game-over view
frames the crime and its witness.

Run it again after changing the layout; the scene file is what the game loads.
"""
import json
import os
from collections import namedtuple

from scene_blocks import (
    Blocks, FULL, action_button_holder, action_buttons, area, cutting_tool, joystick, marker,
    panel_stack, rect, suspicion_meter,
)

DOOR = 1.8

# --- the ten days ------------------------------------------------------------------------------------
# Each day brings one thing the days before did not have, and later days combine them. Every day keeps all
# three disposals possible: the tools and the dumpster, the acid and the sewer, the spade and the ground
# hole are on every day's map; the day's own column says which of them it puts at hand. content/README.md
# shows this table (the generator writes it there).

Day = namedtuple("Day", "new targets students staff weapons at_hand locks watch speed")
PROGRESSION = [
    Day("one target; the knife, the tools and the dumpster", 1, 8, "1 teacher",
        "knife", "tools by the gym, the dumpster", "-", "-", 20),
    Day("the acid and the sewer", 1, 9, "2 teachers",
        "knife", "acid by the benches, the sewer", "-", "-", 20),
    Day("the spade and the ground hole; two targets", 2, 10, "2 teachers",
        "knife", "spade in the garden, the hole beside it", "-", "-", 20),
    Day("the maid (corridor rounds); meetings and the clubs that gather where they stand", 2, 11,
        "2 teachers, the maid", "knife", "tools, acid", "-", "-", 20),
    Day("surveillance cameras over the yard, and their switch (15 s off)", 2, 12, "2 teachers, the maid",
        "knife", "acid, spade", "-", "2 cameras", 20),
    Day("Senpai, and the rival whose hearts show beside him", 2, 12, "3 teachers, the maid",
        "knife", "tools, spade", "-", "-", 20),
    Day("traps and decoys", 3, 13, "3 teachers, the maid",
        "knife", "tools, acid", "-", "traps, a decoy", 20),
    Day("the baseball bat and the hammer (no knife)", 3, 14, "3 teachers, the maid",
        "bat, hammer", "acid, spade", "-", "2 cameras", 20),
    Day("locked rooms whose keys lie elsewhere; the principal's office and round", 3, 15,
        "3 teachers, the principal, the maid", "knife, hammer", "spade, acid behind locks",
        "storeroom, computer club", "-", 18),
    Day("early leavers and random groups; up to four targets; everything together", 4, 18,
        "3 teachers, the principal, the maid", "knife, bat, hammer", "all three",
        "library, storeroom at random", "3 cameras, traps, a decoy", 18),
]
COLUMNS = [("Day", None), ("New today", "new"), ("Targets", "targets"), ("Students", "students"),
           ("Staff", "staff"), ("Weapons", "weapons"), ("At hand", "at_hand"), ("Locked", "locks"),
           ("Watch and tricks", "watch"), ("Clock speed", "speed")]


def progression_table():
    """The table as Markdown, one row per day."""
    rows = ["| " + " | ".join(title for title, _ in COLUMNS) + " |",
            "|" + "---|" * len(COLUMNS)]
    for i, day in enumerate(PROGRESSION):
        rows.append("| " + " | ".join(str(i + 1) if key is None else str(getattr(day, key))
                                      for _, key in COLUMNS) + " |")
    return "\n".join(rows) + "\n"



# --- building blocks ---------------------------------------------------------------------------------

MATS = {
    "ground": ("School_Ground", [0.45, 0.60, 0.36, 1]),
    "floor": ("School_Floor", [0.80, 0.75, 0.66, 1]),
    "corridor": ("School_Corridor", [0.66, 0.68, 0.72, 1]),
    "tiles": ("School_Tiles", [0.82, 0.86, 0.88, 1]),
    "gym": ("School_GymFloor", [0.76, 0.58, 0.36, 1]),
    "staff": ("School_StaffFloor", [0.60, 0.48, 0.50, 1]),
    "wall": ("School_Wall", [0.93, 0.88, 0.76, 1]),
    "desk": ("School_Desk", [0.58, 0.40, 0.22, 1]),
    "locker": ("School_Locker", [0.30, 0.45, 0.70, 1]),
    "shelf": ("School_Shelf", [0.42, 0.30, 0.20, 1]),
    "path": ("School_Path", [0.70, 0.66, 0.58, 1]),
    "plant": ("School_Plant", [0.25, 0.50, 0.22, 1]),
}
B = Blocks(MATS)
mat, box, plane, wall = B.mat, B.box, B.plane, B.wall


# --- the building: x 0..60, z 0..24; corridor z 10..14 -------------------------------------------------

school = {"name": "School", "children": []}
parts = school["children"]
parts.append(plane("Ground", [30, 0, 5], [100, 70], "ground", walkable=True))
parts.append(plane("Floor_Corridor", [30, 0.01, 12], [60, 4], "corridor"))
parts.append(plane("Path_Gate", [30, 0.01, -10], [4, 20], "path"))

NORTH = [  # name, x0, x1, floor material, door centre
    ("Classroom_1", 0, 14, "floor", 10),
    ("Classroom_2", 14, 28, "floor", 24),
    ("Library", 28, 40, "floor", 34),
    ("ComputerClub", 40, 48, "floor", 44),
    ("ArtClub", 48, 54, "floor", 51),
    ("FacultyRoom", 54, 60, "staff", 57),
]
SOUTH = [
    ("Toilet_Female", 0, 6, "tiles", 3),
    ("Toilet_Male", 6, 12, "tiles", 9),
    ("Cafeteria", 12, 30, "floor", 21),
    ("Gym", 30, 46, "gym", 38),
    ("PrincipalOffice", 46, 52, "staff", 49),
    ("Storeroom", 52, 60, "tiles", 56),
]
for name, x0, x1, m, _ in NORTH:
    parts.append(plane(f"Floor_{name}", [(x0 + x1) / 2, 0.01, 19], [x1 - x0, 10], m))
for name, x0, x1, m, _ in SOUTH:
    parts.append(plane(f"Floor_{name}", [(x0 + x1) / 2, 0.01, 5], [x1 - x0, 10], m))

# Outer walls: the corridor opens at both ends; the cafeteria and the gym have doors to the yard.
parts += wall("Wall_North", 0, 60, 24, True)
parts += wall("Wall_South", 0, 60, 0, True, gaps=[(21, DOOR), (38, 2.4)])
parts += wall("Wall_West", 0, 10, 0, False)
parts += wall("Wall_WestNorth", 14, 24, 0, False)
parts += wall("Wall_East", 0, 10, 60, False)
parts += wall("Wall_EastNorth", 14, 24, 60, False)
# Corridor walls with a door to every room.
parts += wall("Wall_CorridorNorth", 0, 60, 14, True, gaps=[(d, DOOR) for *_, d in NORTH])
parts += wall("Wall_CorridorSouth", 0, 60, 10, True, gaps=[(d, DOOR) for *_, d in SOUTH])
for name, x0, _, _, _ in NORTH[1:]:
    parts += wall(f"Wall_{name}_West", 14, 24, x0, False)
for name, x0, _, _, _ in SOUTH[1:]:
    parts += wall(f"Wall_{name}_West", 0, 10, x0, False)

# Areas: lessons happen in the two classrooms; the staff rooms are out of bounds.
parts.append(area("ClassArea_1", "ClassArea", [7, 0, 19], [13.6, 2, 9.6]))
parts.append(area("ClassArea_2", "ClassArea", [21, 0, 19], [13.6, 2, 9.6]))
parts.append(area("Restricted_Faculty", "RestrictedArea", [57, 0, 19], [5.6, 2, 9.6]))
parts.append(area("Restricted_Principal", "RestrictedArea", [49, 0, 5], [5.6, 2, 9.6]))

# --- furniture and the places that go with it ---

M = {}  # marker lists by registry field
markers = {"name": "Markers", "children": []}


def place(group, name, position, yaw=0):
    """A marker under Markers/<group>, remembered for the registries; returns its path."""
    node = next((c for c in markers["children"] if c["name"] == group), None)
    if node is None:
        node = {"name": group, "children": []}
        markers["children"].append(node)
    node["children"].append(marker(name, position, yaw))
    path = f"Markers/{group}/{name}"
    M.setdefault(group, []).append(path)
    return path


# Classrooms: 3 rows of 4 desks facing the board (north); the seat is on the south side of each desk.
for room, (name, x0, x1, _, _) in enumerate(NORTH[:2], start=1):
    for row in range(3):
        for col in range(4):
            x, z = x0 + 2.5 + col * 3, 16.5 + row * 2.2
            parts.append(box(f"Desk_{room}_{row}{col}", [x, 0.38, z + 0.45], [1.1, 0.76, 0.6], "desk"))
            place(f"classroom_{room}", f"Seat_{row}{col}", [x, 0, z - 0.3], 0)
    parts.append(box(f"TeacherDesk_{room}", [x0 + 7, 0.4, 22.6], [2, 0.8, 0.7], "desk"))
    place(f"_classroom_{room}", "Teacher", [x0 + 7, 0, 21.6], 180)
    for i in range(6):
        place(f"cleaningLocation_{room}", f"Spot_{i}", [x0 + 1.5 + i * 2.2, 0, 15.2], 90)

# Library: shelves along the north wall, two tables with three seats each.
for i in range(4):
    parts.append(box(f"Shelf_{i}", [29.5 + i * 3, 1, 23.4], [2.4, 2, 0.6], "shelf"))
for t in range(2):
    parts.append(box(f"LibraryTable_{t}", [31 + t * 6, 0.38, 19], [3, 0.76, 1.2], "desk"))
    for s in range(3):
        place("librarySeats", f"Seat_{t}{s}", [30 + t * 6 + s, 0, 18], 0)

# Clubs.
for i in range(6):
    x, z = 42 + (i % 3) * 2, 23.2 - (i // 3) * 3.7
    parts.append(box(f"Computer_{i}", [x, 0.38, z], [1.2, 0.76, 0.7], "desk"))
    place("computerClub", f"Seat_{i}", [x, 0, z - 0.9], 0)
for i in range(6):
    place("artClub", f"Easel_{i}", [49.5 + (i % 2) * 3, 0, 16.5 + (i // 2) * 2.5], 0)

# Faculty room and the principal's office.
parts.append(box("StaffTable", [57, 0.38, 19], [2.2, 0.76, 3.5], "desk"))
for i in range(3):
    place("teacherFacultyRooms", f"Seat_{i}", [55.6, 0, 17.8 + i * 1.2], 90)
parts.append(box("PrincipalDesk", [49, 0.4, 3], [2.2, 0.8, 0.9], "desk"))
place("_principalOffice", "Chair", [49, 0, 2], 0)

# Toilets, each side: three cabins along the south wall and two along the west wall, each marker inside
# its cabin between the partitions; five sinks along the east wall.
for side, x0, key in (("Female", 0, "female"), ("Male", 6, "male")):
    for i in (1, 2):  # the south row's partitions; the room's walls close its ends
        parts.append(box(f"Cabin_{side}_S{i}", [x0 + i * 2, 1, 1.3], [0.1, 2, 2.4], "tiles"))
    for i, z in enumerate((4, 6, 8)):
        parts.append(box(f"Cabin_{side}_W{i}", [x0 + 1.3, 1, z], [2.4, 2, 0.1], "tiles"))
    cabins = [[x0 + 1 + i * 2, 0, 1.2, 180] for i in range(3)] + [[x0 + 1.2, 0, 5 + i * 2, 270] for i in range(2)]
    for i, (x, y, z, yaw) in enumerate(cabins):
        place(f"{key}ToiletCabins", f"Cabin_{side}_{i}", [x, y, z], yaw)
    for i in range(5):
        z = 3.4 + i * 1.2
        parts.append(box(f"Sink_{side}_{i}", [x0 + 5.65, 0.45, z], [0.5, 0.9, 0.8], "tiles"))
        place(f"{key}ToiletSinks", f"Sink_{side}_{i}", [x0 + 4.9, 0, z], 90)

# Cafeteria: four long tables, the kitchen counter by the west wall.
for t in range(4):
    parts.append(box(f"CafeTable_{t}", [17 + t * 3.5, 0.38, 5], [1.2, 0.76, 5], "desk"))
    for s in range(3):
        place("cafeteriaSeats", f"Seat_{t}{s}", [17 + t * 3.5 - 0.9, 0, 3.5 + s * 1.5], 90)
parts.append(box("KitchenCounter", [13, 0.45, 5], [1, 0.9, 6], "desk"))
for i in range(6):
    place("coockingClub", f"Stove_{i}", [14.2, 0, 2.5 + i], 270)

# Gym: exercise spots, a running loop and the changing lockers.
for i in range(6):
    place("gymExerciseLocations", f"Mat_{i}", [33 + (i % 3) * 4, 0, 4 + (i // 3) * 3], 0)
for i, p in enumerate([[32, 0, 2], [44, 0, 2], [44, 0, 8.5], [32, 0, 8.5]]):
    place("gymRunRoute", f"Run_{i}", p)
for i in range(6):
    parts.append(box(f"GymLocker_M{i}", [31, 0.95, 9.5 - i * 0.8 - 1.5], [0.5, 1.9, 0.7], "locker"))
    place("gymLockerMale", f"M{i}", [31.7, 0, 8 - i * 0.8], 270)
    parts.append(box(f"GymLocker_F{i}", [45, 0.95, 9.5 - i * 0.8 - 1.5], [0.5, 1.9, 0.7], "locker"))
    place("gymLockerFemale", f"F{i}", [44.3, 0, 8 - i * 0.8], 90)

# Lockers along the corridor's south wall, between the cafeteria's door and the gym's, clear of every
# doorway.
for i in range(14):
    x = 23 + i * 0.9
    parts.append(box(f"Locker_{i}", [x, 0.95, 10.35], [0.7, 1.9, 0.5], "locker"))
    place("lockers", f"Locker_{i}", [x, 0, 11.1], 180)

# The yard: garden beds, benches, a meeting corner, the gate.
for i in range(6):
    parts.append(box(f"GardenBed_{i}", [6 + i * 3, 0.2, -8], [2, 0.4, 1.2], "plant"))
    place("gardeningClub", f"Bed_{i}", [6 + i * 3, 0, -9.2], 0)
for i in range(6):
    parts.append(box(f"Bench_{i}", [37 + i * 3.2, 0.25, -6], [2, 0.5, 0.6], "shelf"))
    place("restLocations", f"Bench_{i}", [37 + i * 3.2, 0, -6.8], 0)
# Two circles of friends in the yard, each in two rows facing each other.
for i in range(12):
    group, j = divmod(i, 6)
    place("socializeLocations", f"Spot_{i}", [24 + group * 8 + (j % 3) * 1.6, 0, -4 - (j // 3) * 1.6],
          180 * (j // 3))
place("_home", "Gate", [30, 0, -19], 180)

# Teacher routes and the maid's rounds.
for i, p in enumerate([[2, 0, 12], [58, 0, 12], [58, 0, 12.5], [2, 0, 12.5]]):
    place("_teacherRoute_1", f"P{i}", p)
for i, p in enumerate([[5, 0, -3], [55, 0, -3], [55, 0, -14], [5, 0, -14]]):
    place("_teacherRoute_2", f"P{i}", p)
for i, p in enumerate([[-4, 0, 12], [-4, 0, -3], [30, 0, -12], [64, 0, -3], [64, 0, 12]]):
    place("_teacherRoute_3", f"P{i}", p)
for job, points in enumerate([
    [[3, 0, 11], [20, 0, 11]],
    [[18, 0, 2], [26, 0, 8], [14, 0, 8]],
    [[54, 0, 2], [58, 0, 8], [53, 0, 8]],
], start=1):
    for i, p in enumerate(points):
        place(f"_job_{job}", f"J{i}", p)
for job, points in enumerate([
    [[10, 0, 11.5], [30, 0, 11.5], [50, 0, 11.5]],
    [[20, 0, -2], [35, 0, -10], [50, 0, -2]],
    [[34, 0, 5], [42, 0, 5], [38, 0, 8]],
], start=1):
    for i, p in enumerate(points):
        place(f"_cleaning_{job}", f"C{i}", p)


def refs(group):
    return [{"ref": p} for p in M[group]]


managers = {"name": "Managers", "children": [
    {"name": "StudentLocations", "components": [dict({"type": "StudentLocationsManager"}, **{
        field: refs(group) for field, group in [
            ("femaleToiletCabins", "femaleToiletCabins"), ("femaleToiletSinks", "femaleToiletSinks"),
            ("maleToiletCabins", "maleToiletCabins"), ("maleToiletSinks", "maleToiletSinks"),
            ("lockers", "lockers"), ("classroom_1", "classroom_1"), ("classroom_2", "classroom_2"),
            ("socializeLocations", "socializeLocations"), ("cleaningLocation_1", "cleaningLocation_1"),
            ("cleaningLocation_2", "cleaningLocation_2"), ("coockingClub", "coockingClub"),
            ("computerClub", "computerClub"), ("gardeningClub", "gardeningClub"), ("artClub", "artClub"),
            ("librarySeats", "librarySeats"), ("cafeteriaSeats", "cafeteriaSeats"),
            ("gymLockerMale", "gymLockerMale"), ("gymLockerFemale", "gymLockerFemale"),
            ("gymExerciseLocations", "gymExerciseLocations"), ("restLocations", "restLocations"),
            ("gymRunRoute", "gymRunRoute")]}, _home={"ref": M["_home"][0]})]},
    {"name": "TeacherLocations", "components": [{
        "type": "TeacherLocationsManager",
        "teacherFacultyRooms": refs("teacherFacultyRooms"),
        "_classroom_1": {"ref": M["_classroom_1"][0]}, "_classroom_2": {"ref": M["_classroom_2"][0]},
        "_teacherRoute_1": refs("_teacherRoute_1"), "_teacherRoute_2": refs("_teacherRoute_2"),
        "_teacherRoute_3": refs("_teacherRoute_3"),
        "_principalOffice": {"ref": M["_principalOffice"][0]}}]},
    {"name": "MaidLocations", "components": [dict({"type": "MaidLocationManager"}, **{
        f: refs(f) for f in ("_job_1", "_job_2", "_job_3", "_cleaning_1", "_cleaning_2", "_cleaning_3")})]},
    # Switches on the level picked in the menu, 2 s after the scene starts.
    {"name": "LevelManager", "components": [
        {"type": "LevelManager", "level": [{"ref": f"Levels/Level_{i + 1}"} for i in range(10)]}]},
]}

# --- who is at school on each level ---------------------------------------------------------------------

LOOKS = [
    {"build": "Female", "hairStyle": "Long", "skirt": True, "hairColor": [0.15, 0.1, 0.08, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.05, 0.05, 0.05, 1]},
    {"build": "Female", "hairStyle": "Ponytail", "skirt": True, "hairColor": [0.75, 0.55, 0.2, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.45, 0.25, 0.1, 1], "bulk": 1.15},
    {"build": "Female", "hairStyle": "Bun", "skirt": True, "hairColor": [0.2, 0.12, 0.3, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.6, 0.6, 0.62, 1]},
]
# Timetables: the clock rings lessons at 8:30-11:00 and 13:00-16:00.
DAYS = [
    [("LOCKER", "7:05"), ("SOCIALIZE", "7:40"), ("CLASSROOM", "8:25"), ("CAFETERIA", "11:00"),
     ("CLASSROOM", "12:55"), ("CLEANING", "16:00"), ("HOME", "17:00")],
    [("LIBRARY", "7:10"), ("CLASSROOM", "8:20"), ("TOILET", "11:00"), ("GARDENINGCLUB", "11:30"),
     ("CLASSROOM", "12:50"), ("COMPUTERCLUB", "16:00"), ("HOME", "18:00")],
    [("GYMLOCKER", "7:05"), ("GYMRUNNING", "7:20"), ("CLASSROOM", "8:25"), ("REST", "11:00"),
     ("CLASSROOM", "12:55"), ("ARTCLUB", "16:05"), ("HOME", "17:30")],
    [("COOCKINGCLUB", "7:05"), ("CLASSROOM", "8:25"), ("CAFETERIA", "11:00"), ("SOCIALIZE", "12:00"),
     ("CLASSROOM", "12:55"), ("GYMEXERCISE", "16:00"), ("HOME", "17:45")],
]
SPAWNS = [[2 + i * 3.3, 0, -16 + (i % 3) * 1.5] for i in range(18)]


def student(name, i, kind, classroom, level):
    day = DAYS[(i + level) % len(DAYS)]
    look = LOOKS[(i * 5 + level) % len(LOOKS)]
    gender = "FEMALE" if look["build"] == "Female" else "MALE"
    bt = {"type": kind, "_classroom": classroom, "gender": gender,
          "schedule": [{"schedule": s, "time": t} for s, t in day]}
    return {"template": "Student" if kind == "RegularStudentBT" else kind.replace("BT", "Student"),
            "name": name, "transform": {"position": SPAWNS[i % len(SPAWNS)]},
            "components": [dict({"type": "HumanoidRig"}, **look), bt]}


def teacher(name, route, lessons, gender, position):
    day = [("FACULTYROOM", "7:01"), ("PATROL", "7:50"), (lessons, "8:30"), ("FACULTYROOM", "11:00"),
           ("PATROL", "12:00"), (lessons, "13:00"), ("MEETING", "16:00"), ("PATROL", "17:00")]
    return {"template": "Teacher", "name": name, "transform": {"position": position},
            "components": [{"type": "TeacherBT", "gender": gender, "_patrolRoute": route,
                            "schedule": [{"schedule": s, "time": t} for s, t in day]}]}


# --- what a day holds ------------------------------------------------------------------------------------
# Everything of a day lives under its level object, so that none of it runs before the level manager
# switches the day on: its clock, its people, its props (weapons, tools, disposal sites), its doors and
# keys, and the managers of its doors. The school, the markers and their registries, the pools, the HUD
# and the player are shared by all days.

# Every room's door; the library's and the storeroom's may be locked (a day picks at random).
LOCKABLE = {"Library": 0, "Storeroom": 1}


def day_props(at):
    """The day's pick-ups and disposal sites; `at` is the path of the day's Props."""
    return {"name": "Props", "children": [
        # Disposal sites: the bins by the cafeteria's yard door, the drain in the yard, the hole by the garden.
        {"template": "Dumpster", "name": "Dumpster",
         "transform": {"position": [16, 0, -3], "rotation": [0, 180, 0]}},
        {"template": "Sewers", "name": "Sewers", "transform": {"position": [52, 0, -12]}},
        {"template": "GroundHole", "name": "GroundHole", "transform": {"position": [4, 0, -14]}},
        # The weapon on the art club's table, the tools in the gym's corner, acid in the kitchen: the day
        # never needs a key. The spade is in the maid's storeroom, whose door may be locked (then key 1
        # opens it).
        {"template": "PickUps/WeaponPickUp", "name": "WeaponPickUp", "transform": {"position": [53, 0, 22.5]}},
        cutting_tool("PickUps/DismembermentToolsPickUp", "ToolsPickUp", [44.5, 0, 1.2], "PickUpTools", at),
        cutting_tool("PickUps/AcidPickUp", "AcidPickUp", [13, 0, 8.6], "PickUpAcid", at),
        {"template": "PickUps/SpadePickUp", "name": "SpadePickUp", "transform": {"position": [57.5, 0, 5]}},
    ]}


def day_doors():
    doors = {"name": "Doors", "children": []}
    for rooms, z in ((NORTH, 14), (SOUTH, 10)):
        for name, _, _, _, centre in rooms:
            if name in LOCKABLE:
                k = LOCKABLE[name]
                doors["children"].append({"template": "Door", "name": f"Door_{name}_Open",
                                          "transform": {"position": [centre, 0, z]}})
                doors["children"].append({"template": "LockableDoor" if k == 0 else "LockableDoor_1",
                                          "name": f"Door_{name}_Locked", "active": False,
                                          "transform": {"position": [centre, 0, z]}})
            else:
                doors["children"].append({"template": "Door", "name": f"Door_{name}",
                                          "transform": {"position": [centre, 0, z]}})
    return doors


def day_keys():
    return {"name": "Keys", "children": [
        {"template": "Key", "name": "Key_0", "active": False, "transform": {"position": [24, 0, -6]}},
        # In the yard by the benches, where a player may take it unseen: not in a restricted room, not
        # behind the storeroom door it opens.
        {"template": "Key_1", "name": "Key_1", "active": False, "transform": {"position": [46, 0, -8.5]}},
    ]}


def day_managers(at):
    """`at`: the day's path."""
    return {"name": "Managers", "children": [
        {"name": "Doors", "components": [{
            "type": "RandomDoors",
            "door_0_Open": {"ref": f"{at}/Doors/Door_Library_Open"},
            "door_0_Close": {"ref": f"{at}/Doors/Door_Library_Locked"},
            "key_0": {"ref": f"{at}/Keys/Key_0"},
            "door_1_Open": {"ref": f"{at}/Doors/Door_Storeroom_Open"},
            "door_1_Close": {"ref": f"{at}/Doors/Door_Storeroom_Locked"},
            "key_1": {"ref": f"{at}/Keys/Key_1"}}, {"type": "KeysManager"}]},
    ]}


def level(index):
    """Level index 0..9: more students and more targets as the days go by."""
    at = f"Levels/Level_{index + 1}"
    people = []
    students = 6 + index
    targets = 1 + index // 3
    for i in range(students):
        kind = "TargetBT" if i < targets else "RegularStudentBT"
        classroom = "CLASSROOM_1_1" if i % 2 == 0 else "CLASSROOM_2_1"
        name = f"Target_{i + 1}" if kind == "TargetBT" else f"Student_{i + 1}"
        people.append(student(name, i, kind, classroom, index))
    people.append(teacher("Teacher_1", "ROUTE_1", "CLASSROOM_1", "FEMALE", [2, 0, 12]))
    if index >= 2:
        people.append(teacher("Teacher_2", "ROUTE_2", "CLASSROOM_2", "MALE", [56, 0, 12]))
    if index >= 4:
        people.append({"template": "Maid", "name": "Maid", "transform": {"position": [56, 0, 4]},
                       "components": [{"type": "MaidBT", "_maidJob": f"Job_{1 + index % 3}"}]})
    clock = {"name": "Clock", "components": [{"type": "TimeManager", "timeSpeed": PROGRESSION[index].speed}]}
    return {"name": f"Level_{index + 1}", "active": False, "children": [
        clock, day_managers(at), day_props(f"{at}/Props"), day_doors(), day_keys()] + people}


levels = {"name": "Levels", "children": [level(i) for i in range(10)]}


def lesson_seat(room):
    """The player's seat in a classroom: the first seat of the room's list, which is handed out last and so is
    free on every day (a class has fewer students than seats). During a lesson block it offers to sit the
    lesson out, which opens the "skip to 11:00?" / "skip to 16:00?" prompt."""
    seat = next(c for c in next(g for g in markers["children"] if g["name"] == f"classroom_{room}")["children"])
    name = f"LessonSeat_{room}"
    return {"name": name, "transform": {"position": seat["transform"]["position"]},
            "components": [{"type": "CallSkipTimePanel", "logic": {"ref": f"Props/{name}/Offer"}}],
            "children": [{"name": "Offer", "active": False, "layer": "Ignore Raycast", "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.4, 2, 1.4]},
                {"type": "ActionTrigger", "actionName": "Skip the lesson", "onActionFinished": [
                    {"target": {"ref": f"Props/{name}"}, "method": "CallPassClassesPanel"}]}]}]}


# The school's own props, the same every day: the player's seats in the two classrooms.
props = {"name": "Props", "children": [lesson_seat(1), lesson_seat(2)]}
managers["children"] += [
    {"template": "EvidencePools"},
    {"name": "Pools", "components": [
        {"type": "BroomPool", "broom": "Broom", "poolSize": 8},
        {"type": "FoodPool", "food": "Food", "poolSize": 12}]},
    {"name": "GameOver", "components": [{"type": "GameOverManager", "gameOverCameraPivot": {"ref": "GameOverPivot"}}]},
    {"name": "Settings", "components": [
        {"type": "SettingOnStart", "audioMixer": "Main", "controllerAudioMixer": "Controller"},
        {"type": "SoundController"}]},
]

# --- the heads-up display ---------------------------------------------------------------------------------



PANELS = ["VictoryPanel", "GameIsCompletedPanel", "GameOver", "LoadSceneWindow", "FadeDismemberment",
          "FadeSkipTime", "PassClasses", "PausePanel", "SettingsPanel"]
hud = {"name": "HUD", "components": [
    {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}], "children": [
    joystick(),
    {"template": "ObjectiveCounters"},
    {"template": "SchoolClock"},
    # Under the pause button: the objective counters hold the top-left corner.
    {"template": "MiniMap", "components": [rect([1, 1], [-40, -170], [300, 300], [1, 1])]},
    {"template": "PauseButton"},
    {"template": "SpeedLines"},
    suspicion_meter(290),
    action_buttons(),
    action_button_holder([-60, 300], [300, 130]),
    panel_stack(PANELS),
]}


def ring(name, radius, color):
    """A flat disc on the floor, seen from above whatever the light."""
    return {"name": name, "active": False, "components": [
        {"type": "MeshFilter", "mesh": {"shape": "Cylinder", "radius": radius, "height": 0.03}},
        {"type": "MeshRenderer", "materials": [{"name": f"GameOver_{name}", "color": color, "blending": "Alpha",
                                                "unlit": True}]}],
        "children": [{"name": "Post", "transform": {"position": [0, 2.4, 0], "rotation": [180, 0, 0]},
                      "components": [
                          {"type": "MeshFilter", "mesh": {"shape": "Cone", "radius": 0.25, "height": 0.5}},
                          {"type": "MeshRenderer", "materials": [f"GameOver_{name}"]}]}]}


def game_over_view():
    """The game-over camera arrangement: the manager switches it on and puts it where the crime was seen;
    its view frames that spot and the witness, each marked with a ring and a pointer above it. It looks
    north like the player's camera, and draws over it."""
    return {"name": "GameOverPivot", "active": False, "transform": {"position": [30, 0, -16]},
            "components": [{"type": "GameOverView", "view": {"ref": "GameOverPivot/View"},
                            "crimeMarker": {"ref": "GameOverPivot/Crime"},
                            "witnessMarker": {"ref": "GameOverPivot/Witness"}}],
            "children": [
                {"name": "View", "transform": {"position": [0, 12, -8], "rotation": [55, 0, 0]},
                 "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 500, "depth": 1,
                                 "clearFlags": "SolidColor"}]},
                ring("Crime", 0.9, [0.95, 0.08, 0.06, 0.85]),
                ring("Witness", 0.7, [1.0, 0.82, 0.1, 0.85])]}


objects = [
    school,
    markers,
    managers,
    props,
    {"name": "Sun", "transform": {"rotation": [50, 30, 0]}, "components": [{"type": "Light", "intensity": 1.1}]},
    {"template": "AudioManager"},
    {"template": "Player", "name": "Player", "transform": {"position": [30, 0, -16], "rotation": [0, 0, 0]},
     "components": [{"type": "ThirdPersonController", "cameraTransform": {"ref": "Main Camera"}},
                    # The stick and the action button go while the player is held (an attack, a pick-up).
                    {"type": "DisablePlayersController",
                     "elementsToDisable": [{"ref": "HUD/Joystick"}, {"ref": "HUD/ActionButtonHolder"}]}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 50, "farClipPlane": 500, "clearFlags": "SolidColor"},
        {"type": "CameraFollow", "target": {"ref": "Player"}, "distance": 15, "pitch": 60},
        {"type": "CameraSettings"}]},
    {"template": "MiniMapCamera"},
    game_over_view(),
    hud,
    levels,
]

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "content", "scenes", "level.json")
with open(out, "w") as f:
    json.dump({"objects": objects}, f, indent=1, ensure_ascii=False)
    f.write("\n")
print("wrote", os.path.normpath(out))

# The progression table in content/README.md, between its two marker lines.
readme = os.path.join(here, "..", "content", "README.md")
with open(readme) as f:
    text = f.read()
begin, end = "<!-- days:begin -->\n", "<!-- days:end -->"
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
with open(readme, "w") as f:
    f.write(head + begin + progression_table() + end + tail)
print("wrote", os.path.normpath(readme))
