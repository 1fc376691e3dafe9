#pragma once
// Building a scene file into a Scene, all at once or a few objects per frame (for asynchronous loads).
//
//   auto build = SceneBuild::Begin("content/scenes/menu.json", scene);  // parses the file
//   while (!build->Step(64)) { ... next frame ... }                     // creates objects, dormant
//   build->Finish();                                                    // fields, references, then wakes
//
// Any content error stops the build: error() holds one message naming file, object path and field,
// and the objects made so far are removed without any of their hooks having run.

#include <memory>
#include <string>

namespace hp {

class Scene;

class SceneBuild {
public:
    virtual ~SceneBuild() = default;

    /// Parses `file` for building into `target`. Never null; a parse error shows in failed().
    static std::unique_ptr<SceneBuild> Begin(const std::string& file, Scene& target);

    /// Creates up to `budget` more objects; true when all objects exist (or the build failed).
    virtual bool Step(int budget) = 0;
    /// Sets every field, resolves references and level-bound events, then wakes the objects.
    /// Returns false (and removes what was made) on a content error.
    virtual bool Finish() = 0;

    /// 0 to 1: the share of objects created so far.
    virtual float progress() const = 0;
    virtual bool failed() const = 0;
    virtual const std::string& error() const = 0;
};

/// Builds the whole file at once; returns the error message, empty on success.
std::string LoadSceneFile(const std::string& file, Scene& target);

} // namespace hp
