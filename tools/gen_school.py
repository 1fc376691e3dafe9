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

Run it again after changing the layout; the scene file is what the game loads. An argument names another
content folder to write into.
"""
import json
import os
import sys
from collections import namedtuple

from accessibility_blocks import HUD_ROOM, captions, scene_accessibility
from scene_blocks import (
    ITEM_MARK, Blocks, FULL, action_button_holder, action_buttons, area, cutting_tool, day_hint, item_rotate,
    joystick, marker, pick_up_toast, tools_at_hand, waypoint, waypoint_markers,
    panel_stack, rect, suspicion_meter,
)
import school_dressing

# A doorway is wider on the floor than its door: two walkers meeting in it have room to pass (in a gap as
# wide as the door they can stop face to face for good). Jambs fill the rest for the player and for sight,
# without narrowing the walkable floor.
DOOR = 1.6       # the door's two leaves
DOORWAY = 2.2    # the gap in the wall

# --- the ten days ------------------------------------------------------------------------------------
# Each day brings one thing the days before did not have, and later days combine them. Every day keeps all
# three disposals possible: the tools and the dumpster, the acid and the sewer, the spade and the ground
# hole are on every day's map; the day's own column says which of them it puts at hand. content/README.md
# shows this table (the generator writes it there).

Day = namedtuple("Day", "new targets students staff weapons at_hand locks watch speed")
PROGRESSION = [
    Day("one target; the knife, the tools and the dumpster", 1, 8, "1 teacher",
        "knife", "tools in the gym by the target's locker, the dumpster", "-", "-", 20),
    Day("the acid and the sewer", 1, 9, "2 teachers",
        "knife", "acid behind the benches, the drain by the target's bench", "-", "-", 20),
    Day("the spade and the ground hole; two targets", 2, 10, "2 teachers",
        "knife", "spade in the garden, the hole by the target's bed", "-", "-", 20),
    Day("the maid (corridor rounds); meetings, and clubs that gather where they stand", 2, 11,
        "2 teachers, the maid", "knife", "tools in the kitchen, acid in the storeroom", "-", "-", 20),
    Day("surveillance cameras over the yard, and their switch (15 s off)", 2, 12, "2 teachers, the maid",
        "knife", "acid behind the benches, spade in the garden", "-", "2 cameras", 20),
    Day("Senpai, and the rival whose hearts show beside him", 2, 12, "3 teachers, the maid",
        "knife", "tools behind the benches, spade in the garden", "-", "-", 20),
    Day("traps and decoys; a window to climb through", 3, 13, "3 teachers, the maid",
        "knife", "tools in the storeroom, spade in the garden", "-",
        "3 traps, a radio, the storeroom's window to the yard", 20),
    Day("the baseball bat and the hammer (no knife)", 3, 14, "3 teachers, the maid",
        "bat, hammer", "acid behind the benches, spade in the garden", "-",
        "2 cameras, the storeroom's and the principal's windows to the yard", 20),
    Day("locked rooms whose keys lie elsewhere; the principal's office and round", 3, 15,
        "3 teachers, the principal, the maid", "knife, hammer", "spade and acid behind the locks",
        "storeroom, computer club", "the principal's window to the yard", 18),
    Day("early leavers and random groups; up to four targets; everything together", 4, 18,
        "3 teachers, the principal, the maid", "knife, bat, hammer", "all three",
        "library, storeroom at random", "3 cameras, 2 traps, a radio, the principal's window to the yard", 18),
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
MATS.update(school_dressing.MATERIALS)  # textures, and the props' materials
B = Blocks(MATS, props=school_dressing.PROPS)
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
parts += wall("Wall_South", 0, 60, 0, True, gaps=[(21, DOORWAY), (38, 2.4)])
parts += wall("Wall_West", 0, 10, 0, False)
parts += wall("Wall_WestNorth", 14, 24, 0, False)
parts += wall("Wall_East", 0, 10, 60, False)
parts += wall("Wall_EastNorth", 14, 24, 60, False)
# Corridor walls with a door to every room.
parts += wall("Wall_CorridorNorth", 0, 60, 14, True, gaps=[(d, DOORWAY) for *_, d in NORTH])
parts += wall("Wall_CorridorSouth", 0, 60, 10, True, gaps=[(d, DOORWAY) for *_, d in SOUTH])


def jambs(name, centre, z):
    jamb = (DOORWAY - DOOR) / 2
    return [box(f"{name}_Jamb{i}", [centre + side * (DOOR + jamb) / 2, 1.5, z], [jamb, 3.0, 0.2], "wall", "Wall",
                obstacle=False) for i, side in enumerate((-1, 1))]


for rooms, z in ((NORTH, 14), (SOUTH, 10)):
    for name, *_, centre in rooms:
        parts += jambs(f"Door_{name}", centre, z)
parts += jambs("Door_CafeteriaYard", 21, 0)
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
# The gardeners take the beds from the west end, by the hole, first.
for i in range(6):
    parts.append(box(f"GardenBed_{i}", [21 - i * 3, 0.2, -8], [2, 0.4, 1.2], "plant"))
    place("gardeningClub", f"Bed_{i}", [21 - i * 3, 0, -9.2], 0)
# The benches keep clear of the circle of friends beside them: two standing rows and a bench closer
# than a walker's width would stop everyone going between.
for i in range(6):
    parts.append(box(f"Bench_{i}", [39.5 + i * 2.8, 0.25, -6], [2, 0.5, 0.6], "shelf"))
    place("restLocations", f"Bench_{i}", [39.5 + i * 2.8, 0, -6.8], 0)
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

parts += school_dressing.dressing(B, markers, NORTH, SOUTH, DOOR, DOORWAY)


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

# --- who is at school, and when -------------------------------------------------------------------------
# The clock rings lessons at 8:30-11:00 and 13:00-16:00; the day ends at 19:00. Timetable times are clock
# texts the clock announces (7:01 to 18:59; 7:00 never is), in order. Each day builds its students'
# timetables from routines (a morning, a lunch and an after-school one), drawn for the day from its own
# menu with a seed of its own, so that no place of a kind is wanted by more students than the school has;
# its targets, its Senpai and its staff have timetables written out below.

LOOKS = [
    {"build": "Female", "hairStyle": "Long", "skirt": True, "hairColor": [0.15, 0.1, 0.08, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.05, 0.05, 0.05, 1]},
    {"build": "Female", "hairStyle": "Ponytail", "skirt": True, "hairColor": [0.75, 0.55, 0.2, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.45, 0.25, 0.1, 1], "bulk": 1.15},
    {"build": "Female", "hairStyle": "Bun", "skirt": True, "hairColor": [0.2, 0.12, 0.3, 1]},
    {"build": "Male", "hairStyle": "Short", "hairColor": [0.6, 0.6, 0.62, 1]},
]
FEMALE_LOOKS, MALE_LOOKS = [0, 2, 4], [1, 3, 5]
# Where the students stand when the day starts: in the yard, inside the gate.
SPAWNS = [[2 + i * 3.3, 0, -16 + (i % 3) * 1.5] for i in range(20)]


def clock(minute):
    return f"{minute // 60}:{minute % 60:02d}"


def minute(text):
    h, m = text.split(":")
    return int(h) * 60 + int(m)


# What an activity takes from the registries (the list, by class or gender where the registry chooses so);
# the toilets' places go back when the visit ends, every other place is kept for the day.
def takes(activity, room, female):
    g = "female" if female else "male"
    return {
        "CLASSROOM": [f"classroom_{room}"], "CLEANING": [f"cleaningLocation_{room}"],
        "SOCIALIZE": ["socializeLocations"], "REST": ["restLocations"], "COOCKINGCLUB": ["coockingClub"],
        "COMPUTERCLUB": ["computerClub"], "ARTCLUB": ["artClub"], "LIBRARY": ["librarySeats"],
        "GARDENINGCLUB": ["gardeningClub"], "LOCKER": ["lockers"], "CAFETERIA": ["cafeteriaSeats"],
        "GYMLOCKER": [f"gymLocker{'Female' if female else 'Male'}"], "GYMEXERCISE": ["gymExerciseLocations"],
        "TOILET": [f"{g}ToiletCabins", f"{g}ToiletSinks"],
    }.get(activity, [])


class Ledger:
    """A day's places: which students keep a place of each list, and the toilet visits by the minute."""

    def __init__(self):
        # The first seat of each classroom is the player's (the lesson seat), handed out last: never taken.
        self.room = {k: len(v) for k, v in M.items()}
        self.room["classroom_1"] -= 1
        self.room["classroom_2"] -= 1
        self.kept = {}
        self.visits = []  # (list, from, until)

    def wanted(self, day, room, female):
        kept, visits = set(), []
        for i, (activity, at) in enumerate(day):
            until = minute(day[i + 1][1]) if i + 1 < len(day) else 24 * 60
            for lst in takes(activity, room, female):
                if "Toilet" in lst:
                    visits.append((lst, minute(at), until))
                else:
                    kept.add(lst)
        return kept, visits

    def fits(self, day, room, female):
        kept, visits = self.wanted(day, room, female)
        if any(self.kept.get(lst, 0) >= self.room[lst] for lst in kept):
            return False
        for lst, a, b in visits:
            if sum(1 for l, c, d in self.visits if l == lst and c < b and a < d) >= self.room[lst]:
                return False
        return True

    def take(self, day, room, female, who):
        kept, visits = self.wanted(day, room, female)
        for lst in kept:
            self.kept[lst] = self.kept.get(lst, 0) + 1
        self.visits += visits
        assert all(self.kept[l] <= self.room[l] for l in kept), f"{who} finds no place"


# Routines: (activity, minutes after the routine's start). The locker, the gym locker and the toilet end by
# themselves and move on to the next entry at once.
MORNINGS = {
    "locker, then friends": [("LOCKER", 0), ("SOCIALIZE", 25)],
    "locker, then a chat there": [("LOCKER", 0), ("STATICSOCIALIZE", 20)],
    "library": [("LIBRARY", 0)],
    "a run in the gym": [("GYMLOCKER", 0), ("GYMRUNNING", 12)],
    "exercise in the gym": [("GYMLOCKER", 0), ("GYMEXERCISE", 12)],
    "cooking club": [("COOCKINGCLUB", 0)],
    "garden": [("GARDENINGCLUB", 0)],
    "computer club": [("COMPUTERCLUB", 0)],
    "art club": [("ARTCLUB", 0)],
    "a bench in the yard": [("REST", 0)],
    "toilet, then friends": [("TOILET", 0), ("SOCIALIZE", 15)],
}
LUNCHES = {  # from 11:00
    "cafeteria": [("CAFETERIA", 0)],
    "toilet, then the cafeteria": [("TOILET", 0), ("CAFETERIA", 12)],
    "cafeteria, then friends": [("CAFETERIA", 0), ("SOCIALIZE", 50)],
    "a bench in the yard": [("REST", 5)],
    "friends in the yard": [("SOCIALIZE", 3)],
    "a chat in class": [("STATICSOCIALIZE", 0)],
    "library": [("LIBRARY", 5)],
    "garden": [("GARDENINGCLUB", 10)],
    "painting in class": [("STATICARTCLUB", 0)],
}
AFTERNOONS = {  # from 16:00, before going home
    "cleaning": [("CLEANING", 0)],
    "computer club": [("COMPUTERCLUB", 2)],
    "art club": [("ARTCLUB", 4)],
    "cooking club": [("COOCKINGCLUB", 3)],
    "cooking where they stand": [("STATICCOOCKINGCLUB", 0)],
    "exercise in the gym": [("GYMEXERCISE", 5)],
    "library": [("LIBRARY", 3)],
    "garden": [("GARDENINGCLUB", 6)],
    "friends in the yard": [("SOCIALIZE", 6)],
}


def routine_day(rng, morning, lunch, after, home, late=0):
    """A student's timetable from three routines and a time to go home, with the two lessons. `late`
    minutes hold back lunch and the afternoon: a student who may be sent home at 11:00 or 16:00 is out of
    the gate before its next entry would call it back."""
    start = 7 * 60 + rng.randint(1, 14)
    day = [(a, clock(start + m)) for a, m in MORNINGS[morning]]
    day.append(("CLASSROOM", clock(8 * 60 + rng.randint(16, 23))))
    day += [(a, clock(11 * 60 + late + rng.randint(0, 4) + m)) for a, m in LUNCHES[lunch]]
    day.append(("CLASSROOM", clock(12 * 60 + rng.randint(46, 53))))
    day += [(a, clock(16 * 60 + late + rng.randint(0, 3) + m)) for a, m in AFTERNOONS[after]]
    day.append(("HOME", clock(max(home, 16 * 60 + late + 45))))
    return day


def entries(day):
    return [{"schedule": s, "time": t} for s, t in day]


# The characters keep a little narrower than the floor's margin along the walls: two of them meeting
# head-on in a doorway then have room to pass (at the walls' full margin they stop face to face for good).
WALKER = {"type": "NavMeshAgent", "radius": 0.22}


def student(name, kind, room, look, spawn, day, extra=(), children=()):
    """A student of class `room` (1 or 2) with look `look`, standing at `spawn` when the day starts."""
    shape = LOOKS[look]
    bt = {"type": kind, "_classroom": f"CLASSROOM_{room}_1",
          "gender": "FEMALE" if shape["build"] == "Female" else "MALE", "schedule": entries(day)}
    template = {"RegularStudentBT": "Student", "TargetBT": "TargetStudent", "SenpaiBT": "SenpaiStudent"}[kind]
    # A spawn may say which way the student faces: a meeting place keeps the facing of the start.
    place_ = {"position": spawn[:3]} if len(spawn) == 3 else {"position": spawn[:3], "rotation": [0, spawn[3], 0]}
    out = {"template": template, "name": name, "transform": place_,
           "components": [dict({"type": "HumanoidRig"}, **shape), bt, WALKER] + list(extra)}
    if children:
        out["children"] = list(children)
    return out


def hearts(at):
    """The rival's hearts, above her head while she is within 3 m of Senpai; `at` is her path."""
    pink = {"name": "Hearts_Pink", "color": [1, 0.35, 0.6, 1], "unlit": True}

    def heart(i, x, y):
        # A square on its corner with a round lobe on each upper side; the group turns to the camera, so
        # the hearts read from above as well as from the side.
        lobes = [{"name": f"Lobe_{j}", "transform": {"position": spot},
                  "components": [{"type": "MeshFilter", "mesh": {"shape": "Sphere", "radius": 0.1}},
                                 {"type": "MeshRenderer", "materials": ["Hearts_Pink"]}]}
                 for j, spot in enumerate(([0, 0.1, 0], [0.1, 0, 0]))]  # the square's two upper sides
        return {"name": f"Heart_{i}", "transform": {"position": [x, y, 0], "rotation": [0, 0, 45]},
                "components": [{"type": "MeshFilter", "mesh": {"shape": "Box", "size": [0.2, 0.2, 0.05]}},
                               {"type": "MeshRenderer", "materials": [pink if i == 0 else "Hearts_Pink"]}],
                "children": lobes}
    return ([{"type": "DistanceToSenpai", "heartsFX": {"ref": f"{at}/Hearts"}}],
            [{"name": "Hearts", "active": False, "transform": {"position": [0, 2.2, 0]},
              "components": [{"type": "CanvasLookAtCamera"}],
              "children": [heart(i, x, y) for i, (x, y) in enumerate([(-0.4, 0), (0.02, 0.25), (0.42, -0.05)])]}])


# Teachers: the class teachers teach their room, a third watches the corridors during lessons, the
# principal keeps to the office and walks round the building. The faculty room has a desk for three.
def teacher(name, gender, route, position, day, template="Teacher"):
    return {"template": template, "name": name, "transform": {"position": position},
            "components": [{"type": "TeacherBT", "gender": gender, "_patrolRoute": route,
                            "schedule": entries(day)}, WALKER]}


def maid(job, day):
    return {"template": "Maid", "name": "Maid", "transform": {"position": [56, 0, 4]},
            "components": [{"type": "MaidBT", "_maidJob": job, "schedule": entries(day)}, WALKER]}


# The staff's days: the class teachers are in their rooms through both lessons; around them each day
# moves their rounds, their desk time and their meetings.
STAFF = [
    # day 1: one teacher, who teaches the first class and walks the corridor at the edges of the day
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("FACULTYROOM", "7:01"), ("PATROL", "7:50"), ("CLASSROOM_1", "8:28"), ("FACULTYROOM", "11:00"),
        ("PATROL", "12:05"), ("CLASSROOM_1", "12:56"), ("MEETING", "16:00"), ("PATROL", "17:00"),
        ("FACULTYROOM", "18:10")])],
    # day 2: the second teacher walks the yard before school and after lunch
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("FACULTYROOM", "7:01"), ("PATROL", "7:45"), ("CLASSROOM_1", "8:28"), ("FACULTYROOM", "11:00"),
        ("PATROL", "12:20"), ("CLASSROOM_1", "12:56"), ("PATROL", "16:05"), ("FACULTYROOM", "17:20")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("MEETING", "7:01"), ("PATROL", "7:25"), ("CLASSROOM_2", "8:27"), ("FACULTYROOM", "11:05"),
         ("PATROL", "11:40"), ("CLASSROOM_2", "12:55"), ("FACULTYROOM", "16:00"), ("PATROL", "17:10")])],
    # day 3: the yard is watched at lunch, the corridor in the morning
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("PATROL", "7:05"), ("FACULTYROOM", "7:55"), ("CLASSROOM_1", "8:27"), ("PATROL", "11:02"),
        ("FACULTYROOM", "12:10"), ("CLASSROOM_1", "12:55"), ("MEETING", "16:00"), ("PATROL", "17:30")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("FACULTYROOM", "7:01"), ("PATROL", "7:40"), ("CLASSROOM_2", "8:28"), ("PATROL", "11:25"),
         ("FACULTYROOM", "12:20"), ("CLASSROOM_2", "12:56"), ("PATROL", "16:10"), ("MEETING", "17:40")])],
    # day 4
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("FACULTYROOM", "7:01"), ("PATROL", "7:35"), ("CLASSROOM_1", "8:28"), ("FACULTYROOM", "11:00"),
        ("PATROL", "11:50"), ("CLASSROOM_1", "12:55"), ("PATROL", "16:00"), ("FACULTYROOM", "17:00")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("PATROL", "7:10"), ("MEETING", "8:00"), ("CLASSROOM_2", "8:27"), ("FACULTYROOM", "11:02"),
         ("PATROL", "12:00"), ("CLASSROOM_2", "12:56"), ("MEETING", "16:05"), ("PATROL", "17:15")])],
    # day 5
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("FACULTYROOM", "7:01"), ("PATROL", "7:45"), ("CLASSROOM_1", "8:28"), ("PATROL", "11:00"),
        ("FACULTYROOM", "11:45"), ("CLASSROOM_1", "12:55"), ("FACULTYROOM", "16:00"), ("PATROL", "17:05")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("FACULTYROOM", "7:01"), ("PATROL", "7:30"), ("CLASSROOM_2", "8:27"), ("FACULTYROOM", "11:00"),
         ("PATROL", "12:05"), ("CLASSROOM_2", "12:56"), ("PATROL", "16:00"), ("MEETING", "17:30")])],
    # day 6: a third teacher walks the corridor through the lessons
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("FACULTYROOM", "7:01"), ("PATROL", "7:40"), ("CLASSROOM_1", "8:28"), ("FACULTYROOM", "11:00"),
        ("PATROL", "12:00"), ("CLASSROOM_1", "12:55"), ("MEETING", "16:00"), ("PATROL", "17:00")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("PATROL", "7:05"), ("FACULTYROOM", "8:00"), ("CLASSROOM_2", "8:27"), ("PATROL", "11:10"),
         ("FACULTYROOM", "11:55"), ("CLASSROOM_2", "12:56"), ("PATROL", "16:05"), ("FACULTYROOM", "17:30")]),
     ("Teacher_3", "MALE", "ROUTE_1", [30, 0, 12.5], [
         ("MEETING", "7:01"), ("FACULTYROOM", "7:30"), ("PATROL", "8:32"), ("FACULTYROOM", "10:40"),
         ("MEETING", "11:30"), ("PATROL", "13:02"), ("FACULTYROOM", "15:40"), ("PATROL", "17:00")])],
    # day 7
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("PATROL", "7:02"), ("FACULTYROOM", "7:50"), ("CLASSROOM_1", "8:28"), ("FACULTYROOM", "11:00"),
        ("PATROL", "11:40"), ("CLASSROOM_1", "12:55"), ("PATROL", "16:10"), ("FACULTYROOM", "17:20")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("FACULTYROOM", "7:01"), ("PATROL", "7:35"), ("CLASSROOM_2", "8:27"), ("PATROL", "11:05"),
         ("FACULTYROOM", "12:00"), ("CLASSROOM_2", "12:56"), ("MEETING", "16:00"), ("PATROL", "17:00")]),
     ("Teacher_3", "MALE", "ROUTE_1", [30, 0, 12.5], [
         ("FACULTYROOM", "7:01"), ("PATROL", "8:31"), ("MEETING", "11:00"), ("PATROL", "13:01"),
         ("FACULTYROOM", "16:00"), ("PATROL", "17:40")])],
    # day 8
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("FACULTYROOM", "7:01"), ("PATROL", "7:30"), ("CLASSROOM_1", "8:28"), ("PATROL", "11:00"),
        ("FACULTYROOM", "11:50"), ("CLASSROOM_1", "12:55"), ("FACULTYROOM", "16:00"), ("PATROL", "17:00")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("PATROL", "7:01"), ("FACULTYROOM", "7:55"), ("CLASSROOM_2", "8:27"), ("FACULTYROOM", "11:00"),
         ("PATROL", "11:45"), ("CLASSROOM_2", "12:56"), ("PATROL", "16:00"), ("MEETING", "17:20")]),
     ("Teacher_3", "FEMALE", "ROUTE_1", [30, 0, 12.5], [
         ("MEETING", "7:01"), ("PATROL", "8:31"), ("FACULTYROOM", "11:00"), ("PATROL", "13:02"),
         ("MEETING", "16:00"), ("FACULTYROOM", "17:00")])],
    # day 9: the principal
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("FACULTYROOM", "7:01"), ("PATROL", "7:40"), ("CLASSROOM_1", "8:28"), ("FACULTYROOM", "11:00"),
        ("PATROL", "12:00"), ("CLASSROOM_1", "12:55"), ("PATROL", "16:00"), ("FACULTYROOM", "17:10")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("PATROL", "7:10"), ("FACULTYROOM", "8:00"), ("CLASSROOM_2", "8:27"), ("PATROL", "11:00"),
         ("FACULTYROOM", "11:50"), ("CLASSROOM_2", "12:56"), ("MEETING", "16:00"), ("PATROL", "16:50")]),
     ("Teacher_3", "MALE", "ROUTE_1", [30, 0, 12.5], [
         ("FACULTYROOM", "7:01"), ("PATROL", "8:32"), ("MEETING", "11:05"), ("PATROL", "13:02"),
         ("FACULTYROOM", "16:00"), ("PATROL", "17:30")]),
     ("Principal", "MALE", "ROUTE_3", [47.5, 0, 6], [
         ("PRINCIPALOFFICE", "7:01"), ("PATROL", "9:00"), ("PRINCIPALOFFICE", "9:50"), ("PATROL", "11:10"),
         ("PRINCIPALOFFICE", "12:15"), ("PATROL", "14:00"), ("PRINCIPALOFFICE", "14:50"), ("PATROL", "16:30"),
         ("PRINCIPALOFFICE", "17:30")])],
    # day 10
    [("Teacher_1", "FEMALE", "ROUTE_1", [2, 0, 12], [
        ("PATROL", "7:03"), ("FACULTYROOM", "7:45"), ("CLASSROOM_1", "8:28"), ("PATROL", "11:00"),
        ("FACULTYROOM", "11:45"), ("CLASSROOM_1", "12:55"), ("MEETING", "16:00"), ("PATROL", "16:40")]),
     ("Teacher_2", "MALE", "ROUTE_2", [56, 0, 12], [
         ("FACULTYROOM", "7:01"), ("PATROL", "7:30"), ("CLASSROOM_2", "8:27"), ("FACULTYROOM", "11:05"),
         ("PATROL", "11:50"), ("CLASSROOM_2", "12:56"), ("PATROL", "16:00"), ("FACULTYROOM", "17:15")]),
     ("Teacher_3", "FEMALE", "ROUTE_1", [30, 0, 12.5], [
         ("MEETING", "7:01"), ("PATROL", "8:31"), ("FACULTYROOM", "10:50"), ("PATROL", "13:01"),
         ("FACULTYROOM", "15:50"), ("PATROL", "17:20")]),
     ("Principal", "MALE", "ROUTE_3", [47.5, 0, 6], [
         ("PRINCIPALOFFICE", "7:01"), ("PATROL", "8:40"), ("PRINCIPALOFFICE", "9:40"), ("PATROL", "11:00"),
         ("PRINCIPALOFFICE", "12:00"), ("PATROL", "13:30"), ("PRINCIPALOFFICE", "14:30"), ("PATROL", "16:10"),
         ("PRINCIPALOFFICE", "17:10")])],
]
# The maid's job and day, from day 4 on: her rounds of the corridor (job 1), the cafeteria and the yard
# (job 2), or the storeroom and the gym with talks at her own spot (job 3).
MAIDS = [
    None, None, None,
    ("Job_1", [("JOB", "7:01"), ("CLEANING", "9:00"), ("JOB", "11:00"), ("CLEANING", "13:30"),
               ("JOB", "16:00"), ("CLEANING", "17:30")]),
    ("Job_2", [("JOB", "7:01"), ("CLEANING", "10:00"), ("JOB", "11:00"), ("CLEANING", "14:00"),
               ("JOB", "16:30")]),
    ("Job_3", [("MEETING", "7:01"), ("JOB", "7:30"), ("CLEANING", "9:30"), ("MEETING", "11:00"),
               ("JOB", "12:00"), ("CLEANING", "15:00"), ("MEETING", "17:00")]),
    ("Job_1", [("CLEANING", "7:01"), ("JOB", "8:30"), ("CLEANING", "11:30"), ("JOB", "13:00"),
               ("CLEANING", "16:20"), ("JOB", "17:40")]),
    ("Job_2", [("CLEANING", "7:01"), ("JOB", "8:00"), ("CLEANING", "12:10"), ("JOB", "13:00"),
               ("CLEANING", "16:00")]),
    ("Job_1", [("JOB", "7:01"), ("CLEANING", "8:40"), ("JOB", "10:30"), ("CLEANING", "12:30"),
               ("JOB", "15:00"), ("CLEANING", "17:00")]),
    ("Job_3", [("JOB", "7:01"), ("MEETING", "8:30"), ("CLEANING", "10:00"), ("MEETING", "11:10"),
               ("JOB", "12:10"), ("CLEANING", "16:00"), ("MEETING", "17:30")]),
]

# The targets of each day: (class, look, where they stand at 7:00, timetable). A target's meeting place is
# where it stood when the day began. Each has a time of the day alone somewhere quiet, near a way to be rid
# of the body: the note says where.
TARGETS = [
    [  # day 1: the lockers early, on the way out to the yard
        (1, 0, [24, 0, -14], [("LOCKER", "7:05"), ("SOCIALIZE", "7:40"), ("CLASSROOM", "8:22"),
                              ("CAFETERIA", "11:02"), ("CLASSROOM", "12:52"), ("CLEANING", "16:00"),
                              ("HOME", "17:00")])],
    [  # day 2: the bench by the drain, before school and after lunch
        (2, 2, [46, 0, -16], [("REST", "7:06"), ("CLASSROOM", "8:20"), ("CAFETERIA", "11:00"), ("REST", "12:05"),
                              ("CLASSROOM", "12:50"), ("COMPUTERCLUB", "16:00"), ("HOME", "17:20")])],
    [  # day 3: the garden bed by the hole; the gym before school
        (1, 4, [8, 0, -16], [("GARDENINGCLUB", "7:04"), ("CLASSROOM", "8:18"), ("CAFETERIA", "11:01"),
                             ("GARDENINGCLUB", "11:40"), ("CLASSROOM", "12:50"), ("CLEANING", "16:00"),
                             ("HOME", "17:00")]),
        (2, 1, [34, 0, -15], [("GYMLOCKER", "7:03"), ("GYMRUNNING", "7:12"), ("CLASSROOM", "8:21"),
                              ("TOILET", "11:00"), ("CAFETERIA", "11:12"), ("CLASSROOM", "12:52"),
                              ("GYMEXERCISE", "16:04"), ("HOME", "17:40")])],
    [  # day 4: a meeting alone behind the storeroom at lunch; the kitchen before school
        (1, 2, [58, 0, -5], [("LOCKER", "7:05"), ("STATICSOCIALIZE", "7:25"), ("CLASSROOM", "8:20"),
                             ("MEETING", "11:03"), ("CLASSROOM", "12:50"), ("STATICARTCLUB", "16:02"),
                             ("HOME", "17:10")]),
        (2, 3, [14, 0, -14], [("COOCKINGCLUB", "7:03"), ("CLASSROOM", "8:22"), ("TOILET", "11:00"),
                              ("CAFETERIA", "11:10"), ("CLASSROOM", "12:52"), ("COOCKINGCLUB", "16:05"),
                              ("HOME", "17:30")])],
    [  # day 5: the computer club before school; the last bench after lunch
        (2, 0, [40, 0, -15], [("COMPUTERCLUB", "7:05"), ("CLASSROOM", "8:20"), ("CAFETERIA", "11:00"),
                              ("REST", "12:00"), ("CLASSROOM", "12:50"), ("ARTCLUB", "16:04"),
                              ("HOME", "17:20")]),
        (1, 5, [18, 0, -15], [("GYMLOCKER", "7:04"), ("GYMRUNNING", "7:15"), ("CLASSROOM", "8:21"),
                              ("GARDENINGCLUB", "11:02"), ("CLASSROOM", "12:51"), ("LIBRARY", "16:03"),
                              ("HOME", "17:45")])],
    [  # day 6: the rival meets Senpai where they stood in the morning, and waits on there after he goes
        (1, 4, [43, 0, -10, 90], [("MEETING", "7:02"), ("CLASSROOM", "8:21"), ("MEETING", "11:02"),
                                  ("CLASSROOM", "12:50"), ("MEETING", "16:01"), ("HOME", "17:40")]),
        (2, 3, [12, 0, -15], [("LIBRARY", "7:06"), ("CLASSROOM", "8:20"), ("TOILET", "11:01"),
                              ("GARDENINGCLUB", "11:15"), ("CLASSROOM", "12:52"), ("CLEANING", "16:00"),
                              ("HOME", "17:05")])],
    [  # day 7
        (1, 0, [6, 0, -15], [("GARDENINGCLUB", "7:05"), ("CLASSROOM", "8:19"), ("REST", "11:03"),
                             ("CLASSROOM", "12:50"), ("GARDENINGCLUB", "16:05"), ("HOME", "17:50")]),
        (2, 1, [36, 0, -16], [("GYMLOCKER", "7:02"), ("GYMEXERCISE", "7:12"), ("CLASSROOM", "8:21"),
                              ("CAFETERIA", "11:00"), ("CLASSROOM", "12:52"), ("GYMEXERCISE", "16:03"),
                              ("HOME", "17:30")]),
        (1, 2, [52, 0, -3], [("ARTCLUB", "7:06"), ("CLASSROOM", "8:20"), ("MEETING", "11:04"),
                             ("CLASSROOM", "12:51"), ("ARTCLUB", "16:02"), ("HOME", "17:15")])],
    [  # day 8
        (2, 4, [44, 0, -14], [("REST", "7:04"), ("CLASSROOM", "8:20"), ("TOILET", "11:02"),
                              ("REST", "11:15"), ("CLASSROOM", "12:50"), ("COMPUTERCLUB", "16:04"),
                              ("HOME", "17:25")]),
        (1, 3, [20, 0, -16], [("COOCKINGCLUB", "7:03"), ("CLASSROOM", "8:21"), ("CAFETERIA", "11:00"),
                              ("CLASSROOM", "12:52"), ("COOCKINGCLUB", "16:02"), ("HOME", "17:40")]),
        (2, 0, [28, 0, -15], [("LIBRARY", "7:05"), ("CLASSROOM", "8:19"), ("GARDENINGCLUB", "11:03"),
                              ("CLASSROOM", "12:51"), ("CLEANING", "16:00"), ("HOME", "17:00")])],
    [  # day 9
        (1, 2, [59, 0, -8], [("ARTCLUB", "7:04"), ("CLASSROOM", "8:20"), ("MEETING", "11:02"),
                             ("CLASSROOM", "12:50"), ("ARTCLUB", "16:03"), ("HOME", "17:35")]),
        (2, 5, [10, 0, -15], [("GARDENINGCLUB", "7:05"), ("CLASSROOM", "8:21"), ("CAFETERIA", "11:00"),
                              ("GARDENINGCLUB", "11:45"), ("CLASSROOM", "12:52"), ("CLEANING", "16:00"),
                              ("HOME", "17:10")]),
        (1, 4, [38, 0, -15], [("GYMLOCKER", "7:02"), ("GYMRUNNING", "7:10"), ("CLASSROOM", "8:19"),
                              ("TOILET", "11:01"), ("CAFETERIA", "11:12"), ("CLASSROOM", "12:51"),
                              ("GYMEXERCISE", "16:04"), ("HOME", "17:45")])],
    [  # day 10: four targets
        (1, 4, [43, 0, -10, 90], [("MEETING", "7:02"), ("CLASSROOM", "8:21"), ("MEETING", "11:02"),
                                  ("CLASSROOM", "12:50"), ("MEETING", "16:01"), ("HOME", "17:40")]),
        (2, 1, [36, 0, -16], [("GYMLOCKER", "7:02"), ("GYMRUNNING", "7:11"), ("CLASSROOM", "8:20"),
                              ("TOILET", "11:00"), ("CAFETERIA", "11:12"), ("CLASSROOM", "12:52"),
                              ("GYMEXERCISE", "16:03"), ("HOME", "17:35")]),
        (1, 0, [6, 0, -15], [("GARDENINGCLUB", "7:05"), ("CLASSROOM", "8:19"), ("REST", "11:03"),
                             ("CLASSROOM", "12:51"), ("GARDENINGCLUB", "16:05"), ("HOME", "17:50")]),
        (2, 3, [20, 0, -16], [("COOCKINGCLUB", "7:03"), ("CLASSROOM", "8:21"), ("CAFETERIA", "11:00"),
                              ("CLASSROOM", "12:52"), ("LIBRARY", "16:02"), ("HOME", "17:15")])],
]
# Senpai, on the days he comes: beside the rival (the first target) at 7:00, so that their meetings are
# together; he leaves each meeting for the cafeteria, class or home while she waits on.
SENPAI = {
    5: (1, 1, [44, 0, -10, 270], [("MEETING", "7:02"), ("CLASSROOM", "8:19"), ("MEETING", "11:01"),
                             ("CAFETERIA", "11:35"), ("CLASSROOM", "12:49"), ("MEETING", "16:00"),
                             ("HOME", "16:40")]),
    9: (1, 1, [44, 0, -10, 270], [("MEETING", "7:02"), ("CLASSROOM", "8:19"), ("MEETING", "11:01"),
                             ("CAFETERIA", "11:35"), ("CLASSROOM", "12:49"), ("MEETING", "16:00"),
                             ("HOME", "16:40")]),
}
# The other students' routines, each day from its own menu: what the day keeps quiet for its targets is
# left out of it.
MENUS = [
    # day 1: nobody at the lockers or in the yard early but the target
    (["library", "computer club", "art club", "cooking club", "a run in the gym", "garden"],
     ["cafeteria", "toilet, then the cafeteria", "a bench in the yard", "library", "a chat in class"],
     ["cleaning", "computer club", "art club", "library", "exercise in the gym"]),
    # day 2: the benches are the target's before school and after lunch
    (["library", "locker, then friends", "computer club", "garden", "a run in the gym", "cooking club"],
     ["cafeteria", "cafeteria, then friends", "toilet, then the cafeteria", "library", "garden"],
     ["cleaning", "art club", "cooking club", "friends in the yard", "library"]),
    # day 3: the garden before school and after lunch, and the gym before school, are the targets'
    (["library", "locker, then friends", "computer club", "art club", "cooking club", "a bench in the yard"],
     ["cafeteria", "toilet, then the cafeteria", "a chat in class", "a bench in the yard", "library"],
     ["computer club", "art club", "cooking club", "library", "friends in the yard"]),
    # day 4: meetings and clubs that gather where they stand
    (["locker, then a chat there", "library", "computer club", "art club", "a run in the gym", "garden",
      "a bench in the yard"],
     ["cafeteria", "a chat in class", "painting in class", "friends in the yard", "library"],
     ["cleaning", "cooking where they stand", "art club", "computer club", "exercise in the gym"]),
    # day 5
    (["library", "locker, then friends", "art club", "cooking club", "garden", "toilet, then friends"],
     ["cafeteria", "cafeteria, then friends", "a chat in class", "library", "toilet, then the cafeteria"],
     ["cleaning", "computer club", "cooking club", "exercise in the gym", "friends in the yard"]),
    # day 6
    (["library", "locker, then friends", "computer club", "art club", "a run in the gym", "cooking club"],
     ["cafeteria", "a chat in class", "toilet, then the cafeteria", "library", "painting in class"],
     ["cleaning", "computer club", "art club", "cooking where they stand", "library"]),
    # day 7: the gym before school is a target's
    (["library", "locker, then a chat there", "computer club", "cooking club", "garden",
      "toilet, then friends"],
     ["cafeteria", "cafeteria, then friends", "a chat in class", "library", "friends in the yard"],
     ["cleaning", "computer club", "cooking club", "library", "friends in the yard"]),
    # day 8
    (["library", "locker, then friends", "computer club", "art club", "a run in the gym", "garden"],
     ["cafeteria", "toilet, then the cafeteria", "a chat in class", "friends in the yard", "library"],
     ["cleaning", "art club", "library", "exercise in the gym", "friends in the yard"]),
    # day 9: nobody in the two locked rooms; the gym is a target's before and after school
    (["library", "locker, then friends", "cooking club", "garden", "locker, then a chat there",
      "toilet, then friends"],
     ["cafeteria", "cafeteria, then friends", "a chat in class", "painting in class", "library"],
     ["cleaning", "cooking club", "art club", "library", "friends in the yard"]),
    # day 10: everything but the gym, a target's before and after school
    (["library", "locker, then friends", "locker, then a chat there", "computer club", "art club",
      "cooking club", "a bench in the yard", "toilet, then friends"],
     ["cafeteria", "cafeteria, then friends", "toilet, then the cafeteria", "a chat in class",
      "painting in class", "friends in the yard", "library"],
     ["cleaning", "computer club", "art club", "cooking where they stand", "library", "friends in the yard"]),
]


# Day 10: students who may go home early (at a time drawn for the day), and five pairs who come to school
# or stay away together, each pair on an even chance. No target is among them: one who stayed away would
# leave the day unwinnable.
EARLY_LEAVERS = {9: ["Student_11", "Student_12", "Student_13"]}
RANDOM_GROUPS = {9: [["Student_1", "Student_2"], ["Student_3", "Student_4"], ["Student_5", "Student_6"],
                     ["Student_7", "Student_8"], ["Student_9", "Student_10"]]}
# Days with traps: every character can be caught in one.
TRAPPED_DAYS = {6, 9}


def people(index):
    """The day's students, Senpai, staff and maid, with their timetables."""
    import random
    rng = random.Random(1000 + index)
    ledger = Ledger()
    out = []
    spawns = list(SPAWNS)
    at = f"Levels/Level_{index + 1}"
    for n, (room, look, spawn, day) in enumerate(TARGETS[index]):
        female = LOOKS[look]["build"] == "Female"
        name = f"Target_{n + 1}"
        ledger.take(day, room, female, name)
        # The rival (the first target on Senpai's days) shows hearts beside him.
        extra, children = hearts(f"{at}/{name}") if index in SENPAI and n == 0 else ((), ())
        out.append(student(name, "TargetBT", room, look, spawn, day, extra, children))
    if index in SENPAI:
        room, look, spawn, day = SENPAI[index]
        ledger.take(day, room, False, "Senpai")
        out.append(student("Senpai", "SenpaiBT", room, look, spawn, day))
    mornings, lunches, afternoons = MENUS[index]
    others = PROGRESSION[index].students - len(TARGETS[index]) - (1 if index in SENPAI else 0)
    for n in range(others):
        room = 1 + n % 2
        female = n % 2 == (index % 2)
        look = (FEMALE_LOOKS if female else MALE_LOOKS)[(n // 2 + index) % 3]
        name = f"Student_{n + 1}"
        leaves = name in EARLY_LEAVERS.get(index, ())
        for attempt in range(400):
            day = routine_day(rng, rng.choice(mornings), rng.choice(lunches), rng.choice(afternoons),
                              16 * 60 + 40 + rng.randint(0, 100), late=18 if leaves else 0)
            if ledger.fits(day, room, female):
                break
        else:
            raise SystemExit(f"day {index + 1}: no timetable fits student {n + 1}")
        ledger.take(day, room, female, name)
        extra = [{"type": "RandomizeScheduleTime"}] if leaves else []
        out.append(student(name, "RegularStudentBT", room, look, spawns[n % len(spawns)], day, extra))
    for name, gender, route, position, day in STAFF[index]:
        out.append(teacher(name, gender, route, position, day))
    if MAIDS[index]:
        out.append(maid(*MAIDS[index]))
    if index in TRAPPED_DAYS:
        for person in out:
            person["components"].append({"type": "TrapReaction"})
    return out


# --- what a day holds ------------------------------------------------------------------------------------
# Everything of a day lives under its level object, so that none of it runs before the level manager
# switches the day on: its clock, its people, its props (weapons, tools, disposal sites), its doors and
# keys, and the managers of its doors. The school, the markers and their registries, the pools, the HUD
# and the player are shared by all days.

# Where a day lays its things. Every day has the three ways of disposal; the day's own column of the
# progression says which of them it lays close to its targets.
SPOTS = {
    "art table": [53, 0, 22.5],        # in the art club, by the north wall
    "library desk": [39, 0, 21.5],     # the library's east end
    "computer club": [47.3, 0, 16],    # inside the computer club's door
    "gym corner": [44.5, 0, 1.2],      # the gym's south-east corner
    "gym west": [31.5, 0, 1.2],        # the gym's south-west corner
    "kitchen": [13, 0, 8.6],           # the end of the kitchen counter
    "cafeteria corner": [28.5, 0, 1.5],
    "storeroom": [57.5, 0, 5],
    "storeroom shelf": [53, 0, 8.5],
    "benches": [46, 0, -9.5],          # behind the benches, towards the drain
    "garden shed": [2.5, 0, -10.5],    # the garden's west end, by the hole
}
# weapons (kind, spot), tools, acid, spade, the drain's and the hole's places
PROPS = [
    dict(weapons=[("knife", "art table")], tools="gym corner", acid="kitchen", spade="storeroom",
         sewers=[52, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("knife", "library desk")], tools="storeroom shelf", acid="benches", spade="garden shed",
         sewers=[52, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("knife", "gym west")], tools="kitchen", acid="storeroom", spade="garden shed",
         sewers=[52, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("knife", "cafeteria corner")], tools="kitchen", acid="storeroom", spade="garden shed",
         sewers=[56, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("knife", "computer club")], tools="gym corner", acid="benches", spade="garden shed",
         sewers=[52, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("knife", "art table")], tools="benches", acid="kitchen", spade="garden shed",
         sewers=[52, 0, -12], hole=[10, 0, -15]),
    dict(weapons=[("knife", "gym west")], tools="storeroom shelf", acid="kitchen", spade="garden shed",
         sewers=[56, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("bat", "gym west"), ("hammer", "storeroom")], tools="gym corner", acid="benches",
         spade="garden shed", sewers=[52, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("knife", "cafeteria corner"), ("hammer", "gym west")], tools="gym corner",
         acid="computer club", spade="storeroom", sewers=[52, 0, -12], hole=[4, 0, -14]),
    dict(weapons=[("knife", "art table"), ("bat", "gym west"), ("hammer", "kitchen")], tools="gym corner",
         acid="library desk", spade="storeroom", sewers=[52, 0, -12], hole=[4, 0, -14]),
]
# Locked doors: a day locks some rooms for good (their keys lie elsewhere) or two at random.
LOCKS = {
    8: dict(fixed={"ComputerClub": 0, "Storeroom": 1}, keys=[[50.5, 0, 23.2], [39, 0, 19.8]]),
    9: dict(random={"Library": 0, "Storeroom": 1}, keys=[[24, 0, -6], [46, 0, -8.5]]),
}
WEAPONS = {"knife": (0, "Weapons/Knife", [0, 0.82, 0], [0, 0, 90]),
           "bat": (1, "Weapons/BaseballBat", [-0.35, 0.83, 0], [0, 90, 0]),
           "hammer": (2, "Weapons/Hammer", [-0.15, 0.83, 0], [0, 90, 0])}


def weapon(kind, position, props):
    """A weapon on a small table: the knife's pick-up as it is, the others built the same way with their
    own model and index."""
    name = {"knife": "WeaponPickUp", "bat": "BatPickUp", "hammer": "HammerPickUp"}[kind]
    if kind == "knife":
        return {"template": "PickUps/WeaponPickUp", "name": name, "transform": {"position": position}}
    index, model, at, rotation = WEAPONS[kind]
    me = {"ref": f"{props}/{name}"}
    return {"name": name, "transform": {"position": position}, "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.6, 2, 1.6]},
        {"type": "PickUpWeaponEvent", "weaponIndex": index},
        {"type": "ActionTrigger", "actionName": "Pick up", "duration": 1.5,
         "onActionStart": [{"target": me, "method": "StartPickUp"}],
         "onActionFinished": [{"target": me, "method": "FinishPickUp"},
                              {"target": me, "component": "GameObject", "method": "SetActive", "arg": False}],
         "onActionCancel": [{"target": me, "method": "CancelPickUp"}]}],
        "children": [
            {"name": "Table", "transform": {"position": [0, 0.4, 0]}, "components": [
                {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [0.6, 0.8, 0.4]}},
                {"type": "MeshRenderer", "materials": ["PickUp_Table"]}]},
            {"name": "Spin", "transform": {"position": at}, "components": [item_rotate()], "children": [
                {"template": model, "name": "Model", "active": True, "transform": {"rotation": rotation}}]},
            waypoint({"bat": "Bat", "hammer": "Hammer"}[kind], ITEM_MARK, 1.6)]}


# Surveillance: cameras on the building's walls, each a watcher that records every crime in its view,
# and the switch that turns them all off for 15 s (working at it is a suspicious action). (position,
# facing) of each camera, and the switch's place.
SURVEILLANCE = {
    4: dict(cameras=[([16, 0, -0.3], 180), ([55, 0, -0.3], 200)], switch=[59, 0, 1.2]),
    7: dict(cameras=[([38, 0, -0.3], 180), ([30, 0, 13.7], 90)], switch=[51, 0, 8.6]),
    9: dict(cameras=[([16, 0, -0.3], 180), ([55, 0, -0.3], 200), ([30, 0, 13.7], 90)], switch=[51, 0, 8.6]),
}
# Traps the player can set (a trap catches the first character who walks in and knocks it out for the
# day), and the radio that plays for 10 s, a decoy watchers may stare at.
TRAPS = {6: [[8, 0, -11], [40, 0, 5.5], [55, 0, -7]], 9: [[8, 0, -11], [40, 0, 5.5]]}
DECOYS = {6: [[27, 0, 13.3]], 9: [[27, 0, 13.3]]}  # against the corridor's north wall, in view


def camera(name, position, yaw, props):
    """A camera on the wall: its lens 2.6 m up looks over a fan of 60 degrees and 11 m, and every crime
    it sees in it is discovered (its near range is its whole range)."""
    path = f"{props}/{name}"
    dark = {"name": "Camera_Body", "color": [0.16, 0.17, 0.2, 1]}
    return {"name": name, "transform": {"position": position, "rotation": [0, yaw, 0]}, "components": [
        {"type": "Character"},
        {"type": "TeacherEnemyVision", "eye": {"ref": f"{path}/Lens"}, "vision_template": "TeacherVisionCone",
         "vision_angle": 60, "vision_range": 11, "vision_near_range": 11, "touch_range": 0.3},
        {"type": "SurveillanceCamera"}],
        "children": [
            {"name": "Mount", "transform": {"position": [0, 2.75, 0.05]}, "components": [
                {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [0.12, 0.3, 0.12]}},
                {"type": "MeshRenderer", "materials": [dark]}]},
            {"name": "Lens", "transform": {"position": [0, 2.6, 0.25], "rotation": [20, 0, 0]}, "components": [
                {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [0.2, 0.18, 0.36]}},
                {"type": "MeshRenderer", "materials": ["Camera_Body"]}]}]}


def camera_switch(position, props):
    path = f"{props}/CameraSwitch"
    return {"name": "CameraSwitch", "layer": "Ignore Raycast", "transform": {"position": position}, "components": [
        {"type": "DisableSurveillanceEvent"},
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.4, 2, 1.4]},
        {"type": "ActionTrigger", "actionName": "Cameras off", "duration": 2,
         "onActionStart": [{"target": {"ref": path}, "method": "StartDisableSurveillance"}],
         "onActionFinished": [{"target": {"ref": path}, "method": "FinishDisableSurveillance"}],
         "onActionCancel": [{"target": {"ref": path}, "method": "CancelDisableSurveillance"}]}],
        "children": [{"name": "Box", "transform": {"position": [0, 1.3, 0]}, "components": [
            {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [0.4, 0.5, 0.15]}},
            {"type": "MeshRenderer", "materials": [{"name": "CameraSwitch", "color": [0.85, 0.2, 0.15, 1]}]}]}]}


def trap(name, position, props):
    """A trap kit: set, a trap from the level's pool lies where the kit was and catches the first character
    who steps on it (tag "Trap"), which puts it away."""
    path = f"{props}/{name}"
    return {"name": name, "transform": {"position": position}, "children": [
        {"name": "Offer", "layer": "Ignore Raycast", "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.4, 2, 1.4]},
            {"type": "ActionTrigger", "actionName": "Set the trap", "duration": 2, "onActionFinished": [
                {"target": {"ref": "Managers/Pools"}, "component": "TrapPool", "method": "PlaceAt", "arg": {"ref": path}},
                {"target": {"ref": f"{path}/Offer"}, "component": "GameObject", "method": "SetActive", "arg": False}]}],
         "children": [{"name": "Kit", "transform": {"position": [0, 0.1, 0]}, "components": [
             {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [0.45, 0.2, 0.3]}},
             {"type": "MeshRenderer", "materials": [{"name": "TrapKit", "color": [0.35, 0.3, 0.1, 1]}]}]}]}]}


def decoy(name, position, props):
    """A radio: switched on, a decoy from the level's pool plays over its speaker for 10 s, something for
    watchers to look at."""
    path = f"{props}/{name}"
    return {"name": name, "transform": {"position": position}, "children": [
        {"name": "Set", "transform": {"position": [0, 0.15, 0]}, "components": [
            {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [0.4, 0.3, 0.2]}},
            {"type": "MeshRenderer", "materials": [{"name": "Radio", "color": [0.55, 0.15, 0.12, 1]}]}]},
        {"name": "Speaker", "transform": {"position": [0, 0.9, 0]}},
        {"name": "Offer", "layer": "Ignore Raycast", "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.4, 2, 1.4]},
            {"type": "ActionTrigger", "actionName": "Switch the radio on", "duration": 1, "onActionFinished": [
                {"target": {"ref": "Managers/Pools"}, "component": "DecoyPool", "method": "PlaceAt",
                 "arg": {"ref": f"{path}/Speaker"}}]}]}]}


# Windows to climb through: two sides, each where the player stands to climb and lands from the other.
# Climbing takes the player's controls away and holds it at the sill, turned to the window, while the
# screen fades; landing in the other side's volume gives the controls back. (the side's place and facing,
# the passage of the day's PlayerTeleportManager that leads out of it, and the destination field it lands
# at.) A passage crosses a wall, so that a body can leave a room without passing the corridor.
WINDOWS = {
    "StoreroomWindow": [
        ("Inside", [58, 0, 1.2], 180, "SchoolPlazaEntranceToSchoolyardPlazaEntrance", "schoolPlazaEntrance"),
        ("Outside", [58, 0, -1.3], 0, "SchoolyardPlazaEntranceToSchoolPlazaEntrance", "schoolyardPlazaEntrance")],
    "OfficeWindow": [
        ("Inside", [51, 0, 1.2], 180, "SchoolMainEntranceToSchoolyardMainEntrance", "schoolMainEntrance"),
        ("Outside", [51, 0, -1.3], 0, "SchoolyardMainEntranceToSchoolMainEntrance", "schoolyardMainEntrance")],
}
PASSAGES = {6: ["StoreroomWindow"], 7: ["StoreroomWindow", "OfficeWindow"], 8: ["OfficeWindow"],
            9: ["OfficeWindow"]}
SILL = 0.45  # how far from the side's middle, towards the window, the player is held while climbing, metres


def window_side(window, side, position, yaw, passage, props, day):
    """One side of a window: its volume offers the climb, which the day's passages manager carries out."""
    name = f"{window}_{side}"
    path = f"{props}/{name}"
    player = {"target": {"ref": "Player"}, "component": "RotatePlayer"}
    wall = 1.08 if side == "Inside" else 1.18  # from the side's middle to the wall's face, metres
    return {"name": name, "layer": "Ignore Raycast", "transform": {"position": position, "rotation": [0, yaw, 0]},
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.4, 2, 1.4]},
                {"type": "DisablePlayerControllersEvent"},
                {"type": "ActionTrigger", "actionName": "Climb through the window", "duration": 2,
                 "onEnter": [{"target": {"ref": path}, "method": "EnableControllers"}],
                 "onActionStart": [
                     {"target": {"ref": path}, "method": "DisableControllers"},
                     dict(player, method="StartLookAtTarget", arg={"ref": f"{path}/Sill"}),
                     {"target": {"ref": f"{day}/Managers/Passages"}, "method": passage}],
                 "onActionFinished": [dict(player, method="StopLookAtTarget")],
                 "onActionCancel": [dict(player, method="StopLookAtTarget")]}],
            "children": [
                {"name": "Sill", "transform": {"position": [0, 0, SILL]}},
                {"name": "Pane", "transform": {"position": [0, 1.55, wall]}, "components": [
                    {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [1.3, 1.1, 0.04]}},
                    {"type": "MeshRenderer", "materials": [
                        {"name": "WindowPane", "color": [0.55, 0.75, 0.9, 1], "unlit": True}]}]},
                {"name": "Frame", "transform": {"position": [0, 0.97, wall]}, "components": [
                    {"type": "MeshFilter", "mesh": {"shape": "Box", "size": [1.45, 0.08, 0.1]}},
                    {"type": "MeshRenderer", "materials": [
                        {"name": "WindowFrame", "color": [0.96, 0.96, 0.94, 1]}]}]}]}


def windows(index, props, day):
    return [window_side(w, side, position, yaw, passage, props, day)
            for w in PASSAGES.get(index, []) for side, position, yaw, passage, _ in WINDOWS[w]]


def passages_manager(index, at):
    """The day's passages: each window side's destination marker is the other side's middle."""
    fields = {}
    for w in PASSAGES[index]:
        for side, _, _, _, destination in WINDOWS[w]:
            fields[destination] = {"ref": f"{at}/Props/{w}_{side}"}
    return {"name": "Passages", "components": [
        dict({"type": "PlayerTeleportManager", "fadeScreen": {"ref": "HUD/TeleportFade"}}, **fields)]}


def day_props(index, at):
    """The day's pick-ups and disposal sites; `at` is the path of the day's Props."""
    p = PROPS[index]
    return {"name": "Props", "children": [
        # The bins by the cafeteria's yard door stand there every day (they shape the paths around them).
        {"template": "Dumpster", "name": "Dumpster",
         "transform": {"position": [16, 0, -3], "rotation": [0, 180, 0]}},
        {"template": "Sewers", "name": "Sewers", "transform": {"position": p["sewers"]}},
        {"template": "GroundHole", "name": "GroundHole", "transform": {"position": p["hole"]}},
    ] + tools_at_hand(
        cutting_tool("PickUps/DismembermentToolsPickUp", "ToolsPickUp", SPOTS[p["tools"]], "PickUpTools", at),
        cutting_tool("PickUps/AcidPickUp", "AcidPickUp", SPOTS[p["acid"]], "PickUpAcid", at),
        {"template": "PickUps/SpadePickUp", "name": "SpadePickUp", "transform": {"position": SPOTS[p["spade"]]},
         "components": [{"type": "ActionTrigger", "onActionFinished": [
             {"target": {"ref": f"{at}/SpadePickUp"}, "method": "PickUpSpade"}]}]}, at) + [weapon(kind, SPOTS[spot], at) for kind, spot in p["weapons"]]
      + ([camera(f"Camera_{i + 1}", c, yaw, at) for i, (c, yaw) in enumerate(SURVEILLANCE[index]["cameras"])]
         + [camera_switch(SURVEILLANCE[index]["switch"], at)] if index in SURVEILLANCE else [])
      + [trap(f"Trap_{i + 1}", t, at) for i, t in enumerate(TRAPS.get(index, []))]
      + [decoy(f"Radio_{i + 1}", d, at) for i, d in enumerate(DECOYS.get(index, []))]
      + windows(index, at, at.rsplit("/", 1)[0])}


def day_doors(index):
    """Every room's door; on a day with locks, the locked rooms' doors (both forms for a door locked at
    random)."""
    locks = LOCKS.get(index, {})
    fixed, random_ = locks.get("fixed", {}), locks.get("random", {})
    doors = {"name": "Doors", "children": []}
    for rooms, z in ((NORTH, 14), (SOUTH, 10)):
        for name, _, _, _, centre in rooms:
            at = {"position": [centre, 0, z]}
            locked = {"template": "LockableDoor" if fixed.get(name, random_.get(name)) == 0 else "LockableDoor_1",
                      "transform": at}
            if name in fixed:
                doors["children"].append(dict(locked, name=f"Door_{name}_Locked"))
            elif name in random_:
                doors["children"].append({"template": "Door", "name": f"Door_{name}_Open", "transform": at})
                doors["children"].append(dict(locked, name=f"Door_{name}_Locked", active=False))
            else:
                doors["children"].append({"template": "Door", "name": f"Door_{name}", "transform": at})
    return doors


def day_keys(index):
    """Key i opens the door of lock index i; a key of a random lock shows only when its door is locked."""
    locks = LOCKS.get(index)
    if not locks:
        return {"name": "Keys", "children": []}
    shown = "fixed" in locks
    return {"name": "Keys", "children": [
        {"template": "Key" if i == 0 else "Key_1", "name": f"Key_{i}", "active": shown,
         "transform": {"position": p}} for i, p in enumerate(locks["keys"])]}


def day_managers(index, at):
    """The day's managers; `at` is the day's path."""
    children = []
    locks = LOCKS.get(index)
    if locks and "random" in locks:
        (d0, _), (d1, _) = sorted(locks["random"].items(), key=lambda kv: kv[1])
        children.append({"name": "Doors", "components": [{
            "type": "RandomDoors",
            "door_0_Open": {"ref": f"{at}/Doors/Door_{d0}_Open"}, "door_0_Close": {"ref": f"{at}/Doors/Door_{d0}_Locked"},
            "key_0": {"ref": f"{at}/Keys/Key_0"},
            "door_1_Open": {"ref": f"{at}/Doors/Door_{d1}_Open"}, "door_1_Close": {"ref": f"{at}/Doors/Door_{d1}_Locked"},
            "key_1": {"ref": f"{at}/Keys/Key_1"}}, {"type": "KeysManager"}]})
    elif locks:
        children.append({"name": "Doors", "components": [{"type": "KeysManager"}]})
    if index in SURVEILLANCE:
        # The countdown runs in the day's camera panel while its cameras are off.
        children.append({"name": "Surveillance", "components": [
            {"type": "SurveillanceCameraManager",
             "disableTimer": {"ref": f"{at}/Screen/Cameras/Countdown"}}]})
    if index in PASSAGES:
        children.append(passages_manager(index, at))
    if index in RANDOM_GROUPS:
        children.append({"name": "WhoComes", "components": [dict({"type": "RandomCharacters"}, **{
            f"group_{g}": [{"ref": f"{at}/{who}"} for who in group]
            for g, group in enumerate(RANDOM_GROUPS[index])})]})
    return {"name": "Managers", "children": children}


def day_screen(index):
    """What the day adds to the screen, under the HUD's panels: on a day with cameras, a panel that says
    they watch, with the countdown in it while they are off."""
    if index not in SURVEILLANCE:
        return []
    text = {"type": "Text", "fontSize": 34, "color": [1, 0.85, 0.3, 1], "raycastTarget": False}
    return [{"name": "Screen", "components": [
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortingOrder": -1}],
        "children": [{"name": "Cameras", "components": [
            rect([0.5, 1], [0, -330], [700, 60], [0.5, 1]),
            {"type": "Image", "sprite": "RoundedRect", "color": [0.07, 0.08, 0.12, 0.85], "raycastTarget": False}],
            "children": [
                {"name": "Title", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.22, 1], "sizeDelta": [0, 0]},
                    dict(text, text="CCTV", alignment="MiddleCenter", color=[0.95, 0.3, 0.25, 1])]},
                {"name": "Countdown", "active": False, "components": [
                    {"type": "RectTransform", "anchorMin": [0.22, 0], "anchorMax": [1, 1], "sizeDelta": [-20, 0]},
                    dict(text, text="", alignment="MiddleLeft")]}]}]}]


def level(index):
    at = f"Levels/Level_{index + 1}"
    clock_ = {"name": "Clock", "components": [{"type": "TimeManager", "timeSpeed": PROGRESSION[index].speed}]}
    return {"name": f"Level_{index + 1}", "active": False, "children": [
        clock_, day_managers(index, at), day_props(index, f"{at}/Props"), day_doors(index), day_keys(index)]
        + day_screen(index) + people(index)}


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
        {"type": "FoodPool", "food": "Food", "poolSize": 12},
        # The days' traps and radios: at most three traps and one radio a day.
        {"type": "TrapPool", "trap": "Trap", "poolSize": 4},
        {"type": "DecoyPool", "decoy": "Decoy", "poolSize": 2}]},
    {"name": "GameOver", "components": [{"type": "GameOverManager", "gameOverCameraPivot": {"ref": "GameOverPivot"}}]},
    {"name": "Settings", "components": [
        {"type": "SettingOnStart", "audioMixer": "Main", "controllerAudioMixer": "Controller"},
        {"type": "SoundController"}]},
    scene_accessibility(),
]

# --- the heads-up display ---------------------------------------------------------------------------------



PANELS = ["VictoryPanel", "GameIsCompletedPanel", "GameOver", "LoadSceneWindow", "FadeDismemberment",
          "FadeSkipTime", "PassClasses", "PausePanel", "SettingsPanel", "RatePanel"]
hud = {"name": "HUD", "components": [
    {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
     "minimumLayout": HUD_ROOM}], "children": [
    joystick(),
    waypoint_markers(),
    {"template": "ObjectiveCounters"},
    pick_up_toast(),
    day_hint("Markers show your target, the weapon and the tools.\nStrike unseen, leave no evidence."),
    {"template": "SchoolClock"},
    # Under the pause button: the objective counters hold the top-left corner.
    {"template": "MiniMap", "components": [rect([1, 1], [-40, -170], [300, 300], [1, 1])]},
    {"template": "PauseButton"},
    {"template": "SpeedLines"},
    suspicion_meter(290),
    action_buttons(),
    action_button_holder([-60, 300], [300, 130]),
    captions(40),
    panel_stack(PANELS),
    # Over everything while the player climbs through a window.
    {"template": "TeleportFade"},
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
    {"name": "Sun", "transform": {"rotation": [50, 30, 0]}, "components": [{"type": "Light", "intensity": 1.1},
                                                                          {"type": "Daylight"}]},
    {"template": "AudioManager"},
    {"template": "Player", "name": "Player", "transform": {"position": [30, 0, -16], "rotation": [0, 0, 0]},
     "components": [{"type": "ThirdPersonController", "cameraTransform": {"ref": "Main Camera"}},
                    # The stick and the action button go while the player is held (an attack, a pick-up).
                    {"type": "DisablePlayersController",
                     "elementsToDisable": [{"ref": "HUD/Joystick"}, {"ref": "HUD/ActionButtonHolder"}]},
                    # Holds the player at a window's sill while it climbs through.
                    {"type": "RotatePlayer"}]},
    {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 50, "farClipPlane": 500, "clearFlags": "SolidColor"},
        {"type": "CameraFollow", "target": {"ref": "Player"}, "distance": 15, "pitch": 60},
        {"type": "CameraControls"},
        {"type": "CameraSettings"}]},
    {"template": "MiniMapCamera"},
    game_over_view(),
    hud,
    levels,
]

# The content folder written to: the first argument, else the repository's own.
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
out = os.path.join(CONTENT, "scenes", "level.json")
with open(out, "w") as f:
    json.dump({"objects": objects}, f, indent=1, ensure_ascii=False)
    f.write("\n")
print("wrote", os.path.normpath(out))

# The progression table in content/README.md, between its two marker lines.
readme = os.path.join(CONTENT, "README.md")
with open(readme) as f:
    text = f.read()
begin, end = "<!-- days:begin -->\n", "<!-- days:end -->"
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
with open(readme, "w") as f:
    f.write(head + begin + progression_table() + end + tail)
print("wrote", os.path.normpath(readme))
