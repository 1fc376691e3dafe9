"""The school's look, for gen_school: its materials on the game's procedural textures
(content/art/textures.json), the furniture blocks drawn as the props the renderer builds by name
(src/platform/render/Props.h), and what only dresses the school: chairs, benches, blackboards, windows,
door frames and lintels, the brick outside, trees, hedges and the fence. Nothing here collides or takes
floor from the navigation mesh: every collider stays the block it was."""

from scene_blocks import WALL_H, WALL_T

WHITE = [1, 1, 1, 1]


def tex(name, scale, world=True, **more):
    """A material property set: the texture `name`, `scale` repeats a metre (on the world's planes when
    `world`, else along the mesh's own metres)."""
    return dict({"texture": name, "worldUV": world, "textureScale": [scale, scale]}, **more)


# key -> (name, colour, properties); the keys the school's blocks already use keep their names.
MATERIALS = {
    "ground": ("School_Ground", WHITE, tex("Grass", 0.25)),
    "floor": ("School_Floor", WHITE, tex("Wood_Floor", 0.6)),
    "corridor": ("School_Corridor", WHITE, tex("Tiles_Corridor", 0.5)),
    "tiles": ("School_Tiles", WHITE, tex("Tiles_Washroom", 0.5)),
    "gym": ("School_GymFloor", WHITE, tex("Wood_Gym", 0.4)),
    "staff": ("School_StaffFloor", WHITE, tex("Carpet_Staff", 1.0)),
    "wall": ("School_Wall", WHITE, tex("Plaster_Wall", 0.5)),
    "desk": ("School_Desk", WHITE, tex("Wood_Desk", 1.0, False)),
    "locker": ("School_Locker", [0.48, 0.64, 0.86, 1], tex("Metal_Painted", 1.0, False)),
    "shelf": ("School_Shelf", WHITE, tex("Wood_Dark", 1.0, False)),
    "path": ("School_Path", WHITE, tex("Paving", 0.5)),
    "plant": ("School_Plant", WHITE, tex("Foliage", 2.0, False, outline=True)),
    "asphalt": ("School_Asphalt", WHITE, tex("Asphalt", 0.25)),
    "steel": ("School_Steel", WHITE, tex("Metal_Steel", 1.0, False)),
    "board": ("School_Board", WHITE, tex("Slate_Board", 0.5, False)),
    "books": ("School_Books", WHITE, tex("Cloth", 4.0, False)),
    "ceramic": ("School_Ceramic", [0.97, 0.98, 0.99, 1], tex("Tiles_Washroom", 1.0, False)),
    "cabin": ("School_Cabin", [0.72, 0.84, 0.9, 1], tex("Metal_Painted", 1.0, False)),
    "counter": ("School_Counter", [0.9, 0.9, 0.88, 1], tex("Metal_Painted", 1.0, False)),
    "brick": ("School_Brick", WHITE, tex("Brick_Outer", 1.0)),
    "bark": ("School_Bark", WHITE, tex("Wood_Dark", 2.0, False)),
    "leaves": ("School_Leaves", WHITE, tex("Foliage", 1.0, False, outline=True)),
    "fence": ("School_Fence", [0.42, 0.55, 0.48, 1], tex("Metal_Steel", 1.0, False)),
    "frame": ("School_Frame", [0.97, 0.97, 0.95, 1], tex("Metal_Painted", 1.0, False)),
    "trim": ("School_Trim", WHITE, tex("Wood_Dark", 1.0, False)),
    "canvas": ("School_Canvas", WHITE, tex("Cloth", 2.0, False)),
    # Flat colours on purpose (content/art/flat_colours.json): glass and a lit screen.
    "glass": ("School_Glass", [0.62, 0.78, 0.9, 1]),
    "screen": ("School_Screen", [0.3, 0.5, 0.66, 1], {"unlit": True}),
}

# Blocks drawn as props: name prefix -> (prop, material keys by slot, the side one uses it from).
PROPS = {
    "Desk_": ("Desk", ["desk", "steel"], "-Z"),
    "TeacherDesk_": ("TeacherDesk", ["desk", "steel"], "-Z"),
    "PrincipalDesk": ("TeacherDesk", ["shelf", "steel"], "-Z"),
    "Shelf_": ("Bookshelf", ["shelf", "books"], "-Z"),
    "LibraryTable_": ("Table", ["desk", "steel"], "-Z"),
    "StaffTable": ("Table", ["shelf", "steel"], "-Z"),
    "CafeTable_": ("Table", ["desk", "steel"], "-Z"),
    "Computer_": ("ComputerDesk", ["desk", "steel", "screen"], "-Z"),
    "KitchenCounter": ("Counter", ["counter", "steel"], "+X"),
    "Cabin_": ("Partition", ["cabin", "steel"], "-Z"),
    "Sink_": ("Sink", ["ceramic", "steel"], "-X"),
    "GymLocker_M": ("Locker", ["locker", "steel"], "+X"),
    "GymLocker_F": ("Locker", ["locker", "steel"], "-X"),
    "Locker_": ("Locker", ["locker", "steel"], "+Z"),
    "GardenBed_": ("GardenBed", ["shelf", "plant"], "-Z"),
    "Bench_": ("Bench", ["shelf", "steel"], "-Z"),
}


def _visual(B, name, centre, size, prop, keys, front="-Z"):
    """A prop that only shows: no collider, no obstacle."""
    return {"name": name, "transform": {"position": centre}, "components": [
        {"type": "MeshFilter", "mesh": {"shape": "Prop", "prop": prop, "size": size, "front": front}},
        {"type": "MeshRenderer", "static": True, "materials": [B.mat(k) for k in keys]}]}


def _slab(B, name, centre, size, key):
    return {"name": name, "transform": {"position": centre}, "components": [
        {"type": "MeshFilter", "mesh": {"shape": "Box", "size": size}},
        {"type": "MeshRenderer", "static": True, "materials": [B.mat(key)]}]}


def _marker_positions(markers, group):
    node = next((c for c in markers["children"] if c["name"] == group), None)
    return [] if node is None else [c["transform"]["position"] for c in node["children"]]


def dressing(B, markers, north, south, door, doorway):
    """What dresses the school: `north` and `south` are the rooms (name, x0, x1, floor, door centre),
    `door` and `doorway` the widths of the doors and of their gaps."""
    out = []
    chair = [0.44, 0.9, 0.44]
    # A chair at every seat, facing the way the sitter does.
    for group, front in (("classroom_1", "+Z"), ("classroom_2", "+Z"), ("librarySeats", "+Z"),
                         ("computerClub", "+Z"), ("teacherFacultyRooms", "+X"), ("_principalOffice", "+Z")):
        for i, (x, _, z) in enumerate(_marker_positions(markers, group)):
            out.append(_visual(B, f"Chair_{group}_{i}", [x, chair[1] / 2, z], chair, "Chair", ["desk", "steel"], front))
    # The cafeteria's benches along the tables' seated side.
    for t in range(4):
        out.append(_visual(B, f"CafeBench_{t}", [17 + t * 3.5 - 0.9, 0.225, 5], [0.4, 0.45, 4.6], "Bench",
                           ["desk", "steel"], "+X"))
    # Blackboards on the classrooms' north walls; easels where the art club paints.
    for name, x0, x1, *_ in north[:2]:
        out.append(_visual(B, f"Blackboard_{name}", [x0 + 7, 1.5, 24 - WALL_T / 2 - 0.03], [4, 1.2, 0.05],
                           "Blackboard", ["board", "trim"]))
    for i, (x, _, z) in enumerate(_marker_positions(markers, "artClub")):
        out.append(_visual(B, f"Easel_{i}", [x, 0.8, z + 0.75], [0.6, 1.6, 0.5], "Easel", ["trim", "canvas"]))
    # Windows along the outer walls, clear of the doors and of the windows one climbs through.
    window = [1.6, 1.3, WALL_T + 0.08]
    for name, x0, x1, *_ in north:
        for k in range(max(1, int((x1 - x0) // 5))):
            x = x0 + (k + 0.5) * (x1 - x0) / max(1, int((x1 - x0) // 5))
            out.append(_visual(B, f"Window_{name}_{k}", [x, 1.65, 24], window, "Window", ["frame", "glass"]))
    for i, x in enumerate((15, 27, 33, 43)):
        out.append(_visual(B, f"Window_South_{i}", [x, 1.65, 0], window, "Window", ["frame", "glass"]))
    # Door frames in every doorway, the wall closed over the door.
    frames = [(c, 14) for *_, c in north] + [(c, 10) for *_, c in south] + [(21, 0)]
    for i, (c, z) in enumerate(frames):
        out.append(_visual(B, f"DoorFrame_{i}", [c, 1.15, z], [door + 0.16, 2.3, WALL_T + 0.06], "DoorFrame",
                           ["trim"]))
        out.append(_slab(B, f"Lintel_{i}", [c, (2.3 + WALL_H) / 2, z], [doorway, WALL_H - 2.3, WALL_T], "wall"))
    # Brick outside: a skin on the outer walls' outer faces, the doorways left open.
    skin = 0.02
    for name, pieces, at, along_x, out_sign in (
            ("North", [(0, 60)], 24, True, 1), ("South", [(0, 21 - doorway / 2), (21 + doorway / 2, 38 - 1.2),
                                                         (38 + 1.2, 60)], 0, True, -1),
            ("West", [(0, 10), (14, 24)], 0, False, -1), ("East", [(0, 10), (14, 24)], 60, False, 1)):
        for k, (a, b) in enumerate(pieces):
            offset = at + out_sign * (WALL_T / 2 + skin / 2)
            centre = [(a + b) / 2, WALL_H / 2, offset] if along_x else [offset, WALL_H / 2, (a + b) / 2]
            size = [b - a, WALL_H, skin] if along_x else [skin, WALL_H, b - a]
            out.append(_slab(B, f"Facade_{name}_{k}", centre, size, "brick"))
    # A strip of asphalt along the building, the yard's trees, the hedges by the gate and the fence.
    out.append({"name": "Asphalt", "transform": {"position": [30, 0.005, -2.5]}, "components": [
        {"type": "MeshFilter", "mesh": {"shape": "Plane", "size": [64, 5]}},
        {"type": "MeshRenderer", "static": True, "materials": [B.mat("asphalt")]}]})
    trees = [[x, -24] for x in range(-12, 76, 9) if abs(x - 30) > 6] + \
            [[-12, z] for z in range(-15, 30, 9)] + [[72, z] for z in range(-15, 30, 9)]
    for i, (x, z) in enumerate(trees):
        out.append(_visual(B, f"Tree_{i}", [x, 2.4, z], [2.6, 4.8, 2.6], "Tree", ["bark", "leaves"]))
    for i, (a, b) in enumerate(((14, 27), (33, 46))):
        out.append(_visual(B, f"Hedge_{i}", [(a + b) / 2, 0.5, -21], [b - a, 1.0, 0.8], "Hedge", ["leaves"]))
    for i, (a, b) in enumerate(((-18, 28), (32, 78))):
        out.append(_visual(B, f"Fence_{i}", [(a + b) / 2, 0.8, -22], [b - a, 1.6, 0.1], "Fence", ["fence"]))
    for i, x in enumerate((27.7, 32.3)):
        out.append(_slab(B, f"GatePillar_{i}", [x, 0.9, -22], [0.5, 1.8, 0.5], "brick"))
    return out
