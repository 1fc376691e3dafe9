#pragma once
// SceneManager: the scenes of the build list (content/build.json) and loading them by build index.
// One per world, as a system of the world; reach it with SceneManager::Current().
//
//   content/build.json: { "scenes": ["scenes/startup.json", "scenes/menu.json", ...] }
//   the position in the list is the build index; paths are relative to the content folder.
//
// An asynchronous load (LoadSceneAsync) runs over several frames, each step in the world's PreUpdate:
//   1. the scene file is read and its templates with it;
//   2. objects are made, objectsPerFrame a frame or as many as loadFrameBudgetMs allows (dormant: no hook
//      runs, nothing is found); with a time budget, the navigation mesh is then built on a worker thread
//      over the frames that follow;
//   3. references and events are resolved; then, in single-scene mode, every other loaded scene except
//      the persistent one (objects marked DontDestroyOnLoad) is unloaded, its objects disabled and then
//      destroyed; the new scene becomes the active one and its objects wake (Awake, OnEnable), and the
//      operation completes (Start follows before the objects' first Update).
// The operation's progress goes from 0 to 0.9 while objects are made and is 1 once the load is done.
// Loads run one after another, in the order they were asked for.
//
// A content error stops the load: the old scene stays as it is, the new one is removed without any
// hook of its objects having run, the error is logged (once), and the operation completes with failed()
// and error(); failedLoads() counts such loads, and a run that met one ends as one with broken content.
// Content errors are those of the scene file, of every template and animator controller it reaches, of
// its navigation mesh, and a scene file the build list names that does not exist. An unknown build index
// is refused at once: a warning, and null instead of an operation.

#include "platform/object/World.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hp {

class Scene;
class SceneBuild;

enum class LoadSceneMode { Single, Additive };

class AsyncOperation {
public:
    /// 0 to 1: up to 0.9 while the scene is being built, 1 when done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    /// Done because the load failed (a content error); the old scene is still the active one.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    int buildIndex() const { return buildIndex_; }

    /// While false, a load stops before it unloads anything and wakes the new scene (progress 0.9).
    bool allowSceneActivation = true;

    /// Adds a handler called once when the operation completes, successfully or not; when it is already
    /// done, the handler runs at once. The id removes it again (also from inside a handler).
    int AddCompletedListener(std::function<void(AsyncOperation&)> handler);
    void RemoveCompletedListener(int id);

private:
    friend class SceneManager;
    void Complete();

    struct Listener {
        int id;
        std::function<void(AsyncOperation&)> handler;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    float progress_ = 0.f;
    bool done_ = false;
    bool failed_ = false;
    std::string error_;
    int buildIndex_ = -1;
};

class SceneManager final : public WorldSystem {
public:
    explicit SceneManager(World& world);
    ~SceneManager() override;

    /// The scene manager of the current world, added to it on first use.
    static SceneManager& Current();
    static SceneManager& Of(World& world);

    // --- the build list ---
    /// Read from ContentRoot()/build.json when first needed (again after the content root changed),
    /// unless LoadBuildList or SetBuildList gave one.
    int sceneCountInBuildSettings();
    bool IsValidBuildIndex(int buildIndex);
    /// The scene file of a build index relative to the content folder; empty when there is none.
    std::string ScenePathByBuildIndex(int buildIndex);
    /// Reads a build list file; false (with the error logged, and an empty list) when it is broken.
    bool LoadBuildList(const std::string& file);
    void SetBuildList(std::vector<std::string> scenePaths);
    /// Why the build list could not be read; empty when it could.
    const std::string& buildListError();

    // --- loading ---
    /// Starts loading a scene of the build list. Null (with a warning) for an unknown build index.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads a scene of the build list at once, as one asynchronous load would over its frames. False
    /// (with a warning or error logged, lastError() set and the old scene in place) on an unknown build
    /// index or a content error.
    bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    Scene& GetActiveScene() const { return world_.activeScene(); }
    /// True while an asynchronous load is under way.
    bool isLoading() const { return !queue_.empty(); }
    /// The last refused or failed load's message; empty when there was none.
    const std::string& lastError() const { return lastError_; }
    /// How many loads failed on a content error so far (every failed load is one; refusals are not).
    int failedLoads() const { return failedLoads_; }

    /// Objects an asynchronous load makes per frame.
    int objectsPerFrame = 64;
    /// Milliseconds an asynchronous load may work per frame; 0: objectsPerFrame objects a frame, and the
    /// navigation mesh built within the frame that switches the scene on, so that a run repeats frame for
    /// frame (headless, a fixed step). Windowed, frames go on at the screen's pace while it loads.
    float loadFrameBudgetMs = 0.f;

    void PreUpdate() override;

private:
    struct Load;
    void EnsureBuildList();
    bool Refuse(int buildIndex);
    bool Begin(Load& load);
    bool Activate(Load& load);
    void Fail(Load& load);

    World& world_;
    std::vector<std::string> buildList_;
    std::string buildListError_;
    std::string buildListName_ = "the build list"; ///< how messages name it: its file, when read from one
    std::string buildListRoot_; ///< the content root the list was read from; empty when given explicitly
    bool buildListSet_ = false;
    std::deque<std::unique_ptr<Load>> queue_;
    std::string lastError_;
    int failedLoads_ = 0;
};

} // namespace hp
