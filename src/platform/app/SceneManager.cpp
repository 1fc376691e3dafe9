/*
 * Loads scenes by build index, either at once (LoadScene) or in phases spread over frames
 * (LoadSceneAsync and PreUpdate). Both ways share Begin, which creates the scene and starts its
 * build, and Activate, which resolves it, gives it a navigation mesh, swaps it in and finishes the
 * build. An error in any phase goes to Fail, which removes the new scene and completes the
 * operation as failed. Queued loads take turns: PreUpdate works on the front one until it is over.
 * The build list is read lazily, before an index is checked.
 */
#include "platform/app/SceneManager.h"

#include "platform/app/Log.h"
#include "platform/content/ContentFiles.h"
#include "platform/content/SceneBuild.h"
#include "platform/content/Template.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/Scene.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>

namespace hp {

// --- the operation ---

int AsyncOperation::AddCompletedListener(std::function<void(AsyncOperation&)> handler) {
    // The id is given out even when the operation is already done; nothing is stored then, and
    // removing that id later does nothing.
    const int id = nextId_++;
    if (done_) {
        if (handler) handler(*this);
        return id;
    }
    listeners_.push_back({id, std::move(handler)});
    return id;
}

void AsyncOperation::RemoveCompletedListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void AsyncOperation::Complete() {
    if (done_) return;
    // Set before the handlers run, so that a listener added from inside one is called at once
    // instead of joining a list that is about to be cleared. A failed load keeps the progress it
    // had reached.
    done_ = true;
    if (!failed_) progress_ = 1.f;
    // Each handler once, in order; one removed by an earlier handler is not called.
    std::vector<int> ids;
    for (const auto& l : listeners_)
        ids.push_back(l.id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [id](const Listener& l) { return l.id == id; });
        if (it == listeners_.end()) continue;
        // The handler is taken out of the list before it is called, so it can add or remove
        // listeners without destroying itself while it runs.
        auto handler = std::move(it->handler);
        listeners_.erase(it);
        if (handler) handler(*this);
    }
    listeners_.clear();
}

// --- the manager ---

struct SceneManager::Load {
    std::shared_ptr<AsyncOperation> op;
    int buildIndex = -1;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::string file;
    Scene* scene = nullptr;
    std::unique_ptr<SceneBuild> build;
    std::string failure; ///< why the load failed after its build succeeded (its navigation mesh)
    bool navBegun = false; ///< its navigation mesh is being built on a worker
    // With a time budget a load passes through Resolving, and through Baking if the scene has
    // floors; without one it goes from Building straight to Ready, and Activate does that work in
    // a single frame.
    enum class Phase { Queued, Building, Resolving, Baking, Ready } phase = Phase::Queued;
};

namespace {
/// A timed load frame makes this many objects between looks at the clock.
constexpr int kObjectsPerTimedStep = 4;

bool HasNavFloor(const Scene& scene) {
    for (const auto& go : scene.objects())
        if (go->GetComponent<NavFloor>()) return true;
    return false;
}
} // namespace

SceneManager::SceneManager(World& world) : world_(world) {}

SceneManager::~SceneManager() = default;

SceneManager& SceneManager::Current() { return Of(World::Current()); }

SceneManager& SceneManager::Of(World& world) {
    if (auto* manager = world.GetSystem<SceneManager>()) return *manager;
    return world.AddSystem<SceneManager>(world);
}

void SceneManager::EnsureBuildList() {
    // An empty root marks a list given explicitly, which stays whatever the content root is. A
    // list read from a root is read again only when ContentRoot() differs from it.
    if (buildListSet_ && (buildListRoot_.empty() || buildListRoot_ == ContentRoot())) return;
    const std::string root = ContentRoot();
    LoadBuildList(root + "/build.json");
    // Has to follow LoadBuildList, which clears the root and would otherwise leave the list
    // looking explicitly given.
    buildListRoot_ = root;
}

bool SceneManager::LoadBuildList(const std::string& file) {
    // Set even if reading fails below, so that a broken file is not read and logged again at each
    // query.
    buildListSet_ = true;
    buildListRoot_.clear();
    buildList_.clear();
    buildListError_.clear();
    buildListName_ = content::DisplayName(file);
    try {
        auto doc = content::ReadJsonFile(file);
        const std::string& display = buildListName_;
        // Any key besides "scenes" is refused too, so a misspelt or extra entry is reported
        // instead of ignored.
        if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array() || doc->size() != 1)
            throw ContentError(display + ": a build list holds {\"scenes\": [\"scenes/startup.json\", ...]}");
        const Json& scenes = (*doc)["scenes"];
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            if (!scenes[i].is_string() || scenes[i].get<std::string>().empty())
                throw ContentError(display + ": scene " + std::to_string(i) +
                                   ": expected the path of a scene file, e.g. \"scenes/menu.json\"");
            buildList_.push_back(scenes[i].get<std::string>());
        }
    } catch (const std::exception& e) {
        // All or nothing: if entry 2 is bad, the two paths already read are dropped as well.
        buildList_.clear();
        buildListError_ = e.what();
        Log::Error(buildListError_);
        return false;
    }
    return true;
}

void SceneManager::SetBuildList(std::vector<std::string> scenePaths) {
    buildList_ = std::move(scenePaths);
    buildListName_ = "the build list";
    buildListSet_ = true;
    buildListRoot_.clear();
    buildListError_.clear();
}

const std::string& SceneManager::buildListError() {
    EnsureBuildList();
    return buildListError_;
}

int SceneManager::sceneCountInBuildSettings() {
    EnsureBuildList();
    return static_cast<int>(buildList_.size());
}

bool SceneManager::IsValidBuildIndex(int buildIndex) {
    return buildIndex >= 0 && buildIndex < sceneCountInBuildSettings();
}

std::string SceneManager::ScenePathByBuildIndex(int buildIndex) {
    return IsValidBuildIndex(buildIndex) ? buildList_[static_cast<std::size_t>(buildIndex)] : std::string();
}

// Returns true when the index is refused, so callers stop on true. With three scenes in the list,
// index 5 gives a message ending in "scenes 0 to 2"; a list that could not be read adds its own
// error.
bool SceneManager::Refuse(int buildIndex) {
    if (IsValidBuildIndex(buildIndex)) return false;
    lastError_ =
        "Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: " +
        (buildList_.empty() ? std::string("the build list is empty")
                            : "the build list has scenes 0 to " + std::to_string(buildList_.size() - 1));
    if (!buildListError_.empty()) lastError_ += "; " + buildListError_;
    Log::Warning(lastError_);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    if (Refuse(buildIndex)) return nullptr;
    auto load = std::make_unique<Load>();
    load->op = std::make_shared<AsyncOperation>();
    load->op->buildIndex_ = buildIndex;
    load->buildIndex = buildIndex;
    load->mode = mode;
    // The path is copied at the time of the request, so a later change of the build list does not
    // redirect a load that is still waiting.
    load->file = ScenePathByBuildIndex(buildIndex);
    auto op = load->op;
    queue_.push_back(std::move(load));
    return op;
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    if (Refuse(buildIndex)) return false;
    // This load never enters queue_, so it overtakes the asynchronous ones waiting there and does
    // not look at allowSceneActivation.
    Load load;
    load.op = std::make_shared<AsyncOperation>();
    load.op->buildIndex_ = buildIndex;
    load.buildIndex = buildIndex;
    load.mode = mode;
    load.file = ScenePathByBuildIndex(buildIndex);
    if (!Begin(load)) return false;
    return Activate(load);
}

bool SceneManager::Begin(Load& load) {
    const std::string name = std::filesystem::path(load.file).stem().string();
    // The scene is made before the file is checked; Fail unloads it again if the check or the
    // build goes wrong.
    load.scene = &world_.CreateScene(name, load.buildIndex);
    // A scene the build list names but the content folder does not have: the list is what is wrong.
    std::error_code ec;
    const std::string path = content::ResolveContentPath(load.file);
    if (!std::filesystem::is_regular_file(path, ec)) {
        load.failure = buildListName_ + ": scene " + std::to_string(load.buildIndex) + " is \"" + load.file +
                       "\", and there is no such file (" + content::DisplayName(path) + ")";
        Fail(load);
        return false;
    }
    load.build = SceneBuild::Begin(load.file, *load.scene);
    if (load.build->failed()) {
        Fail(load);
        return false;
    }
    load.phase = Load::Phase::Building;
    return true;
}

bool SceneManager::Activate(Load& load) {
    // With a time budget PreUpdate has already called Resolve in its own phase, so it has to bear
    // a second call.
    if (!load.build->Resolve()) {
        Fail(load);
        return false;
    }
    // A scene with floors to walk on gets its navigation mesh before anything in it wakes, so that its
    // agents join the crowd on the new mesh.
    if (load.navBegun || HasNavFloor(*load.scene)) {
        // Collects the mesh a worker has built, or builds it here and now. Either way an empty
        // string means success.
        std::string error = load.navBegun ? NavMesh::Of(world_).FinishBuild() : NavMesh::Build(*load.scene);
        load.navBegun = false;
        if (!error.empty()) {
            load.failure = content::DisplayName(content::ResolveContentPath(load.file)) + ": " + error;
            Fail(load);
            // The scenes still loaded walk on their own floors again.
            if (std::any_of(world_.scenes().begin(), world_.scenes().end(), [](const auto& sc) { return HasNavFloor(*sc); }))
                NavMesh::Build(world_);
            return false;
        }
    }
    if (load.mode == LoadSceneMode::Single) {
        world_.SetActiveScene(*load.scene);
        // Every other scene goes, except the persistent one and those that loads under way build into.
        std::vector<Scene*> unload;
        // The scenes are gathered first and unloaded afterwards, because unloading changes the
        // list being walked. A LoadScene call can arrive while a queued load is half built, and
        // that load's scene has to survive it.
        for (const auto& scene : world_.scenes()) {
            Scene* s = scene.get();
            if (s == load.scene || s == &world_.persistentScene()) continue;
            const bool building =
                std::any_of(queue_.begin(), queue_.end(), [s](const auto& l) { return l->scene == s; });
            if (!building) unload.push_back(s);
        }
        for (Scene* s : unload)
            world_.UnloadScene(*s);
    }
    load.build->Finish();
    load.build.reset();
    load.scene = nullptr; // built: no longer kept from unloading by this load
    load.op->progress_ = 1.f;
    // Comes last, so that the handlers find the scene switched on and the progress at 1.
    load.op->Complete();
    return true;
}

void SceneManager::Fail(Load& load) {
    // The message is copied before the build is released, since the build holds its own error. A
    // failure recorded by this class goes first: it arises where there is no build yet or the
    // build itself succeeded.
    lastError_ = !load.failure.empty() ? load.failure
                 : load.build        ? load.build->error()
                                     : std::string("the scene could not be loaded");
    ++failedLoads_;
    Log::Error(lastError_);
    load.build.reset();
    if (load.scene) world_.UnloadScene(*load.scene);
    load.scene = nullptr;
    load.op->failed_ = true;
    load.op->error_ = lastError_;
    load.op->Complete();
}

void SceneManager::PreUpdate() {
    if (queue_.empty()) return;
    Load& load = *queue_.front();
    bool over = false;
    switch (load.phase) {
    case Load::Phase::Queued:
        // This frame: read the file and its templates.
        over = !Begin(load);
        if (!over) load.op->progress_ = 0.f;
        break;
    case Load::Phase::Building:
        if (loadFrameBudgetMs > 0.f) {
            using Clock = std::chrono::steady_clock;
            const auto until =
                Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<float, std::milli>(loadFrameBudgetMs));
            // At least one step is made however small the budget, so a load keeps moving. The
            // clock is read only between steps, so a frame can run over by up to one step of four
            // objects.
            do {
                load.build->Step(kObjectsPerTimedStep);
            } while (!load.build->failed() && load.build->progress() < 1.f && Clock::now() < until);
        } else {
            // A setting below 1 counts as 1; otherwise the load would never get to its end.
            load.build->Step(objectsPerFrame < 1 ? 1 : objectsPerFrame);
        }
        if (load.build->failed()) {
            Fail(load);
            over = true;
            break;
        }
        // The last tenth is kept for activation: a build that is half done shows 0.45, and a
        // finished one waits at 0.9.
        load.op->progress_ = 0.9f * load.build->progress();
        if (load.build->progress() >= 1.f)
            load.phase = loadFrameBudgetMs > 0.f ? Load::Phase::Resolving : Load::Phase::Ready;
        break;
    case Load::Phase::Resolving:
        // A frame of its own for the references and the check of what the scene names; then the
        // navigation mesh goes to a worker while the frames go on.
        if (!load.build->Resolve()) {
            Fail(load);
            over = true;
            break;
        }
        load.phase = Load::Phase::Ready;
        if (HasNavFloor(*load.scene)) {
            NavMesh::Of(world_).BeginBuild(*load.scene);
            load.navBegun = true;
            load.phase = Load::Phase::Baking;
        }
        break;
    case Load::Phase::Baking:
        // Only asks whether the worker is done; Activate collects the mesh and any error.
        if (NavMesh::Of(world_).buildDone()) load.phase = Load::Phase::Ready;
        break;
    case Load::Phase::Ready:
        // A load held back here stays at the front of the queue, so the loads behind it wait too.
        if (!load.op->allowSceneActivation) break;
        // The result is not needed: on failure Fail has already completed the operation, and the
        // load is over either way.
        Activate(load);
        over = true;
        break;
    }
    if (over) {
        // The load leaves the queue before anything else runs; hold the operation while it does.
        auto done = std::move(queue_.front());
        queue_.pop_front();
    }
}

} // namespace hp
