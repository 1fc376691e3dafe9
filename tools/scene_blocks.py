"""Building blocks shared by the scene generators (gen_school, gen_tutorial, gen_sandbox): materials that
are defined on first use, boxes, floors, walls with door gaps, markers, navigation areas, UI rects and the
cutting tools' pick-up points."""

WALL_H = 3.0
WALL_T = 0.2


class Blocks:
    """Makes scene objects with the materials of one scene: `materials` maps a key to (name, rgba) or
    (name, rgba, {further material properties: texture, worldUV, textureScale...}). `props` maps a box name's
    prefix to (prop, material keys, front): such a box is drawn as that prop (school_dressing.py), in the
    same box and with the same collider."""

    def __init__(self, materials, props=None):
        self.materials = materials
        self.props = props or {}
        self.used = set()

    def mat(self, key):
        """The first use of a material defines it; later uses name it."""
        name, color, *extra = self.materials[key]
        if key in self.used:
            return name
        self.used.add(key)
        return dict({"name": name, "color": color}, **(extra[0] if extra else {}))

    def box(self, name, centre, size, mat_key, layer="Obstacle", obstacle=True, collider=True):
        prop = next((v for k, v in self.props.items() if name.startswith(k)), None)
        if prop:
            kind, keys, front = prop
            mesh = {"shape": "Prop", "prop": kind, "size": size, "front": front}
            comps = [{"type": "MeshFilter", "mesh": mesh},
                     {"type": "MeshRenderer", "static": True, "materials": [self.mat(k) for k in keys]}]
        else:
            comps = [
                {"type": "MeshFilter", "mesh": {"shape": "Box", "size": size}},
                {"type": "MeshRenderer", "static": True, "materials": [self.mat(mat_key)]},
            ]
        if collider:
            comps.append({"type": "BoxCollider", "size": size})
        if obstacle:
            comps.append({"type": "NavObstacle", "size": size})
        return {"name": name, "layer": layer, "transform": {"position": centre}, "components": comps}

    def plane(self, name, centre, size, mat_key, walkable=False):
        comps = [
            {"type": "MeshFilter", "mesh": {"shape": "Plane", "size": [size[0], size[1]]}},
            {"type": "MeshRenderer", "static": True, "materials": [self.mat(mat_key)]},
        ]
        if walkable:
            comps.append({"type": "NavFloor", "size": [size[0], 0, size[1]]})
        return {"name": name, "transform": {"position": centre}, "components": comps}

    def wall(self, name, a0, a1, at, along_x, gaps=()):
        """A wall from a0 to a1 along X (at z = at) or along Z (at x = at), with door gaps (centre, width),
        in the material "wall"."""
        pieces, start = [], a0
        for a, b in sorted((c - w / 2, c + w / 2) for c, w in gaps) + [(a1, a1)]:
            if a - start > 0.05:
                pieces.append((start, a))
            start = b
        out = []
        for i, (a, b) in enumerate(pieces):
            mid, length = (a + b) / 2, b - a
            centre = [mid, WALL_H / 2, at] if along_x else [at, WALL_H / 2, mid]
            size = [length, WALL_H, WALL_T] if along_x else [WALL_T, WALL_H, length]
            out.append(self.box(f"{name}_{i}", centre, size, "wall", "Wall"))
        return out


def marker(name, position, yaw=0):
    return {"name": name, "transform": {"position": position, "rotation": [0, yaw, 0]}}


def area(name, kind, centre, size):
    return {"name": name, "transform": {"position": centre},
            "components": [{"type": "NavArea", "area": kind, "size": size}]}


def rect(anchor, pos, size, pivot=None):
    r = {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos,
         "sizeDelta": size}
    if pivot:
        r["pivot"] = pivot
    return r


def cutting_tool(template, name, position, pick_up, props="Props"):
    """A pick-up of the tools or the acid under `props` (its path from the scene's root). Every carry
    switches the dismember button off and nothing else switches it on again; taking a cutting tool does,
    so that a second body can be cut up after the first one's bags were carried."""
    return {"template": template, "name": name, "transform": {"position": position}, "components": [
        {"type": "ActionTrigger", "onActionFinished": [
            {"target": {"ref": f"{props}/{name}"}, "method": pick_up},
            {"target": {"ref": "HUD/Buttons/DismemberBodyButton"}, "method": "EnableButton", "arg": True}]}]}


# --- the heads-up display's shared pieces ---

FULL = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def joystick():
    """The floating stick: a drag anywhere in the lower left."""
    return {"name": "Joystick", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.45, 0.65], "sizeDelta": [0, 0]},
        {"type": "Image", "color": [1, 1, 1, 0]},
        {"type": "VirtualJoystick"}]}


def suspicion_meter(top):
    """The suspicion meter, `top` canvas units below the top edge (a path of its own: HUD/Suspicion). The
    manager sits on the holder, which stays active, and shows and hides the bar under it: on the bar itself
    it would switch its own object off on the first frame and never run again."""
    return {"name": "Suspicion", "components": [
        rect([0.5, 1], [0, -top], [560, 40], [0.5, 1]),
        {"type": "SuspiciousnessBarManager", "progressBar": {"ref": "HUD/Suspicion/Bar"}}], "children": [
        {"name": "Bar", "active": False, "components": [
            FULL,
            {"type": "Image", "sprite": "RoundedRect", "color": [0.07, 0.08, 0.12, 0.85]},
            {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "interactable": False}]}]}


# --- markers and feedback ---

ITEM_MARK = [1, 0.86, 0.35, 1]  # the weapons', the tools' and the keys' waypoints
HUD_BACKING = [0.07, 0.08, 0.12, 0.85]


def waypoint(label, color, height):
    """A waypoint over its parent, `height` metres up: the HUD marks it while the object is active."""
    return {"name": "Waypoint", "transform": {"position": [0, height, 0]},
            "components": [{"type": "WaypointIndicator", "label": label, "color": color}]}


def item_rotate():
    """A pick-up lying to be taken turns slowly, so that it catches the eye."""
    return {"type": "ItemRotate", "rotationSpeed": 90}


def tools_at_hand(tools, acid, spade, props):
    """The three tools of a day, each marked until taken. A tool taken leaves its place; the one it
    replaces in the player's hand (each tool replaces the others) lies back in its own."""
    points = [(tools, "Tools"), (acid, "Acid"), (spade, "Spade")]
    for point, label in points:
        point.setdefault("children", []).append(waypoint(label, ITEM_MARK, 1.6))
        trigger = next(c for c in point["components"] if c["type"] == "ActionTrigger")
        trigger["onActionFinished"] += [
            {"target": {"ref": f"{props}/{other['name']}"}, "component": "GameObject", "method": "SetActive",
             "arg": other is not point} for other, _ in points]
    return [tools, acid, spade]


def waypoint_markers():
    """Under the rest of the HUD: the markers of the waypoints and the warnings over watchers."""
    return {"name": "Markers", "components": [FULL, {"type": "WaypointMarkers", "marker": "WaypointMarker"}]}


def pick_up_toast():
    """A line for what was just taken, under the suspicion meter; the holder stays active and shows it."""
    return {"name": "Toast", "components": [
        rect([0.5, 1], [0, -350], [960, 74], [0.5, 1]),
        {"type": "PickUpToast", "toast": {"ref": "HUD/Toast/Line"}, "toastText": {"ref": "HUD/Toast/Line/Text"}}],
        "children": [{"name": "Line", "active": False, "components": [
            FULL, {"type": "Image", "sprite": "RoundedRect", "color": HUD_BACKING, "raycastTarget": False}],
            "children": [{"name": "Text", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-30, 0]},
                {"type": "Text", "text": "", "fontSize": 38, "alignment": "MiddleCenter",
                 "color": [1, 0.93, 0.7, 1], "raycastTarget": False}]}]}]}


def day_hint(text, seconds=10):
    """What the markers mean, for the first seconds of the day; it goes by itself. At the bottom, between
    the stick and the round buttons, so that it hides nothing of the play (nor of a game-over view)."""
    return {"name": "DayHint", "components": [
        rect([0.5, 0], [0, 40], [740, 110], [0.5, 0]),
        {"type": "Image", "sprite": "RoundedRect", "color": HUD_BACKING, "raycastTarget": False},
        {"type": "DisableTimer", "time": seconds}],
        "children": [{"name": "Text", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-30, 0]},
            {"type": "Text", "text": text, "fontSize": 28, "alignment": "MiddleCenter", "raycastTarget": False}]}]}


def action_buttons():
    """The player's four buttons, shown and greyed out by the player's state."""
    return {"name": "Buttons", "components": [FULL], "children": [
        {"template": "AttackButton"},
        {"template": "DismemberBodyButton"},
        {"template": "PutDownBodyButton"},
        {"template": "PutDownBagButton"}]}


def action_button_holder(position, size):
    """The action triggers' button. The action button sits on the holder, which stays active, and shows its
    press while an action is offered; the handler's first child is that press, so that the hide a bag's
    trigger asks for on its way out is undone by the next offer (a dumpster's, for the bag now carried)."""
    return {"name": "ActionButtonHolder",
            "components": [FULL, {"type": "ActionButtonHandler"}, {"type": "ActionButton"}], "children": [
                {"name": "Press", "components": [
                    rect([1, 0], position, size, [1, 0]),
                    {"type": "Image", "sprite": "RoundedRect", "color": [0.95, 0.75, 0.25, 1]},
                    {"type": "Button"}], "children": [
                    {"name": "Label", "components": [FULL, {"type": "Text", "text": "", "fontSize": 44,
                                                            "alignment": "MiddleCenter", "color": [0.12, 0.1, 0.06, 1],
                                                            "raycastTarget": False}]}]}]}


def panel_stack(templates):
    """The scene's panels, last on the canvas so that they cover the rest."""
    return {"name": "Panels", "components": [FULL, {"type": "ObjectPool", "templates": templates},
                                             {"type": "PanelManager"}]}
