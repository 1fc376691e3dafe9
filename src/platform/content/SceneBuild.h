#pragma once
// Building a scene file into a Scene, all at once or a few objects per frame (for asynchronous loads).
//
//   auto build = SceneBuild::Begin("scenes/menu.json", scene);  // reads the file and its templates
//   while (!build->Step(64)) { ... next frame ... }             // creates objects (dormant) and fields
//   build->Finish();                                            // references, events, then wakes
//
// Any content error stops the build: error() holds one message naming file, object path and field,
// and the objects made so far are removed without any of their hooks having run.
//
// --- The format ---
//
// A scene file:   { "objects": [ object, ... ] }
// A template file (content/templates/<Name>.json, Name may hold folders: "Props/Chair"): one object, with
// a component or a template instance somewhere in it (one with neither is an error).
// Objects nest at most kMaxObjectDepth levels, brackets kMaxJsonNesting (ContentFiles.h).
// An object:
//   { "name": "Clock",                 text without '/'; default: the template's name, else "GameObject"
//     "tag": "Untagged", "layer": 0,   layer 0 to 31
//     "active": true,
//     "transform": { "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z] },
//     "components": [ { "type": "TimeManager", "enabled": true, "timeSpeed": 60 } ],
//     "children": [ object, ... ] }
// Every key is optional, and any other key is an error. Component keys other than "type" and "enabled"
// are the fields registered for the type (and its registered bases), read by FieldCodec<T>:
//   bool, numbers, texts; Vector2/3/4 as [x, y(, z(, w))]; rotations as Euler degrees [x, y, z];
//   enums by the names HP_ENUM gives them; lists as [...]; templates by name ("BodyBag");
//   references to objects or components as {"ref": "School/Gym/Door_2"} or null;
//   level-bound events (LevelEvent.h) as [{"target": {"ref": ...}, "method": "ShowPanel", "arg": ...}].
// Reference paths are names from a root of the scene being built; a path must name exactly one object.
// Inside a template file, "." is the template's root and other paths start below it ("Head/Eyes").
//
// A template instance is an object with "template": "Student". It is the template's root object with
// the instance's keys on top: "name", "tag", "layer", "active" and each of position/rotation/scale
// replace the template's; in "components", the n-th entry of a type overrides the fields of the n-th
// component of that type in the template (usually the first), or adds a component when there is none;
// "children" are added after the template's own children. Templates may instantiate templates.
//
// Objects are made dormant, then every field is set, then references and events are resolved, then every
// template and animator controller that a field names is checked (templates by building them, dormant,
// and removing them again, with what they name in turn), and only then are the roots woken, in file order (World::Activate with all roots: every object of the load is
// active in the hierarchy before the first creation hook runs, so Awake may look up any of them).

#include <memory>
#include <string>
#include <vector>

namespace hp {

class GameObject;
class Scene;

class SceneBuild {
public:
    virtual ~SceneBuild() = default;

    /// Reads `file` (a path under ContentRoot() such as "scenes/menu.json", or a full path) for building
    /// into `target`, with every template it uses. Never null; an error shows in failed().
    static std::unique_ptr<SceneBuild> Begin(const std::string& file, Scene& target);

    /// Creates up to `budget` more objects with their components and fields; true when all objects
    /// exist (or the build failed).
    virtual bool Step(int budget) = 0;
    /// Creates what is left, then resolves references and level-bound events, waking nothing yet.
    /// Returns false (and removes what was made) on a content error. A scene load calls it before it
    /// unloads the old scene, so that a broken scene leaves the old one in place.
    virtual bool Resolve() = 0;
    /// Resolve() if not done yet, then wakes the objects. Returns false (and removes what was made) on
    /// a content error.
    virtual bool Finish() = 0;

    /// 0 to 1: the share of objects created so far.
    virtual float progress() const = 0;
    /// How many objects the file makes (templates expanded).
    virtual int objectCount() const = 0;
    virtual bool failed() const = 0;
    virtual const std::string& error() const = 0;
    /// The root objects made, in file order (those still alive).
    virtual std::vector<GameObject*> roots() const = 0;
};

/// Builds the whole file at once; returns the error message, empty on success.
std::string LoadSceneFile(const std::string& file, Scene& target);

/// Builds the whole file into `scratch` without waking anything (every field, reference and event is
/// checked) and removes it again; returns the error message, empty when the file is sound.
std::string CheckSceneFile(const std::string& file, Scene& scratch);

} // namespace hp
