"""Building blocks shared by the scene generators (gen_school, gen_tutorial, gen_sandbox): materials that
are defined on first use, boxes, floors, walls with door gaps, markers, navigation areas, UI rects and the
cutting tools' pick-up points."""

WALL_H = 3.0
WALL_T = 0.2


class Blocks:
    """Makes scene objects with the materials of one scene: `materials` maps a key to (name, rgba)."""

    def __init__(self, materials):
        self.materials = materials
        self.used = set()

    def mat(self, key):
        """The first use of a material defines it; later uses name it."""
        name, color = self.materials[key]
        if key in self.used:
            return name
        self.used.add(key)
        return {"name": name, "color": color}

    def box(self, name, centre, size, mat_key, layer="Obstacle", obstacle=True, collider=True):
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
    """The suspicion meter, `top` canvas units below the top edge (a path of its own: HUD/Suspicion)."""
    return {"name": "Suspicion", "components": [
        rect([0.5, 1], [0, -top], [520, 28], [0.5, 1]),
        {"type": "Image", "color": [0.1, 0.1, 0.12, 0.6]},
        {"type": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "interactable": False},
        {"type": "SuspiciousnessBarManager", "progressBar": {"ref": "HUD/Suspicion"}}]}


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
