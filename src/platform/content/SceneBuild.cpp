/*
 * Drives one ObjectBuilder through the stages of a scene load: planning in the constructor, then
 * Step, Resolve and Finish. Resolve first creates what Step left over, and Finish first resolves,
 * so a caller may skip straight to the last stage. Exceptions from planning, creating and
 * resolving end in Guard, which turns them into a message and a failed_ flag that is not cleared
 * again. The two free functions run the same stages in one go.
 */
#include "platform/content/SceneBuild.h"

#include "platform/content/ObjectBuilder.h"
#include "platform/object/GameObject.h"
#include "platform/object/Scene.h"

#include <climits>
#include <exception>

namespace hp {

namespace {

class FileSceneBuild final : public SceneBuild {
public:
    FileSceneBuild(const std::string& file, Scene& target) : builder_(target, nullptr) {
        const std::string path = content::ResolveContentPath(file);
        // Set before the guarded read, because Guard puts it in front of messages that do not come
        // from a ContentError.
        display_ = content::DisplayName(path);
        Guard([&] {
            auto document = content::ReadJsonFile(path);
            builder_.PlanScene(std::move(document), display_);
        });
    }

    bool Step(int budget) override {
        if (failed_ || builder_.allCreated()) return true;
        // A budget of 0 or less counts as 1, so a loop that waits for true still moves forward.
        Guard([&] { builder_.Step(budget < 1 ? 1 : budget); });
        return failed_ || builder_.allCreated();
    }

    bool Resolve() override {
        if (failed_) return false;
        if (resolved_) return true;
        Guard([&] {
            builder_.Step(INT_MAX);
            builder_.Resolve();
            builder_.CheckNamed(); // what the scene's pools and components will build while it plays
        });
        resolved_ = !failed_;
        return resolved_;
    }

    bool Finish() override {
        if (!Resolve()) return false;
        if (!finished_) {
            // Set before Wake, so a hook that calls Finish again while the objects wake does not
            // wake them a second time.
            finished_ = true;
            for (GameObject* root : builder_.Wake())
                roots_.emplace_back(root);
        }
        return true;
    }

    float progress() const override {
        if (failed_) return 0.f;
        const int total = builder_.total();
        // With 64 of 256 objects created this gives 0.25; a file with no objects counts as
        // complete instead of dividing by zero.
        return total == 0 ? 1.f : static_cast<float>(builder_.created()) / static_cast<float>(total);
    }
    int objectCount() const override { return builder_.total(); }
    bool failed() const override { return failed_; }
    const std::string& error() const override { return error_; }
    std::vector<GameObject*> roots() const override {
        // Until Finish has run, the builder's own list is the answer; afterwards the Refs are
        // asked, and roots that have gone since are left out.
        if (!finished_) return builder_.roots();
        std::vector<GameObject*> alive;
        for (const auto& r : roots_)
            if (GameObject* go = r.get()) alive.push_back(go);
        return alive;
    }

private:
    // A ContentError's text is passed on as it stands, while other standard exceptions get the
    // scene's display name in front.
    template <class F> void Guard(F&& work) {
        try {
            work();
        } catch (const ContentError& e) {
            Fail(e.what());
        } catch (const std::exception& e) {
            Fail(display_ + ": cannot be loaded: " + e.what());
        }
    }
    void Fail(std::string message) {
        failed_ = true;
        error_ = std::move(message);
        builder_.Abandon();
    }

    content::ObjectBuilder builder_;
    std::string display_;
    std::string error_;
    std::vector<Ref<GameObject>> roots_;
    bool failed_ = false;
    bool resolved_ = false;
    bool finished_ = false;
};

} // namespace

std::unique_ptr<SceneBuild> SceneBuild::Begin(const std::string& file, Scene& target) {
    return std::make_unique<FileSceneBuild>(file, target);
}

std::string LoadSceneFile(const std::string& file, Scene& target) {
    auto build = SceneBuild::Begin(file, target);
    build->Finish();
    return build->error();
}

std::string CheckSceneFile(const std::string& file, Scene& scratch) {
    auto build = SceneBuild::Begin(file, scratch);
    build->Resolve();
    return build->error(); // the build, never woken, removes its objects as it goes
}

} // namespace hp
