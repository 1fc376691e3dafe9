#pragma once
// A small scene for the perception tests: walls and boxes on layers, watchers put together in code as a
// template would make them (a student with its animator, capsule, sight and an eye 1.6 m up), their cones
// made as the sight makes them, and a player with its sight target.

#include "npc/AnimationManager.h"
#include "npc/Student.h"
#include "perception/EnemyVision.h"
#include "perception/PlayerVisionTarget.h"
#include "perception/VisionCone.h"
#include "perception/VisionTarget.h"
#include "platform/anim/Animator.h"
#include "platform/content/Template.h"
#include "platform/object/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/render/detail/Backend.h"
#include "player/PlayerController.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace hp::test {

inline const int kWallLayer = LayerMask::NameToLayer("Wall");
inline const int kObstacleLayer = LayerMask::NameToLayer("Obstacle");
inline const Vector3 kEyeOffset{0.f, 1.6f, 0.15f}; ///< where the character templates put the eye

struct Watcher {
    GameObject& go;
    EnemyVision& vision;
    Student& character;
};

class PerceptionScene {
public:
    explicit PerceptionScene(std::uint32_t seed = 1) : tw(seed) {
        VisionTarget::GetAll().clear();
        // The cones' fans are drawn (and so refreshed) as in a window, with the draws counted.
        RenderSystem::Of(tw.world).SetBackend(CreateCountingRenderBackend());
    }
    ~PerceptionScene() { VisionTarget::GetAll().clear(); }

    BoxCollider& Box(std::string name, const Vector3& centre, const Vector3& size, int layer) {
        GameObject& go = tw.Create(std::move(name));
        go.layer = layer;
        go.transform().SetPosition(centre);
        auto* box = go.AddComponent<BoxCollider>();
        box->SetSize(size);
        return *box;
    }

    /// A student at `position` turned `yaw` degrees about the vertical (0 faces +Z), with its sight (of
    /// form V) and eye.
    template <class V = EnemyVision>
    Watcher MakeWatcher(std::string name, const Vector3& position = Vector3(0.f), float yaw = 0.f) {
        GameObject& go = tw.Create(std::move(name));
        go.tag = "Enemy";
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles({0.f, yaw, 0.f});
        go.layer = LayerMask::NameToLayer("Character");
        go.AddComponent<Animator>()->SetController("Student");
        go.AddComponent<CapsuleCollider>()->SetCenter({0.f, 0.9f, 0.f});
        Student* character = go.AddComponent<Student>();
        go.AddComponent<AnimationManager>();
        EnemyVision* vision = go.AddComponent<V>();
        GameObject& eye = tw.Create("Eye", &go.transform());
        eye.transform().SetLocalPosition(kEyeOffset);
        vision->eye = &eye.transform();
        return {go, *vision, *character};
    }

    /// The cone as the watcher makes it: from the template at the eye with no rotation, parented to the
    /// watcher, then told its watcher and the watcher's angle and ranges.
    VisionCone& ConeFromTemplate(Watcher& w, const std::string& templateName, float angle = 30.f,
                                 float range = 10.f, float nearRange = 3.f) {
        GameObject* go = Template(templateName).Instantiate(w.vision.eye->position(), math::Identity);
        EXPECT_NE(go, nullptr) << templateName;
        return Adopt(w, *go->GetComponent<VisionCone>(), angle, range, nearRange);
    }

    /// A cone of type C made in code with the settings `set` gives it before it wakes.
    template <class C = VisionCone, class Set>
    C& ConeInCode(Watcher& w, Set&& set, float angle = 30.f, float range = 10.f, float nearRange = 3.f) {
        GameObject& go = tw.Create("VisionCone");
        go.SetActive(false);
        C* cone = go.AddComponent<C>();
        cone->obstacle_mask = LayerMask(1u << kWallLayer);
        cone->refresh_rate = 0.1f;
        cone->cone_material =
            std::make_shared<Material>("Near", Color(1.f, 0.f, 0.f, 0.4f), BlendMode::Alpha);
        cone->cone_far_material =
            std::make_shared<Material>("Far", Color(1.f, 1.f, 0.f, 0.3f), BlendMode::Alpha);
        set(*cone);
        go.transform().SetPosition(w.vision.eye->position());
        go.SetActive(true);
        Adopt(w, *cone, angle, range, nearRange);
        return *cone;
    }

    /// The player: a PlayerController (not running) on the root and the sight target on a tagged child with a box.
    PlayerController& MakePlayer(const Vector3& position = Vector3(0.f, 0.f, -20.f)) {
        GameObject& root = tw.Create("Player");
        root.tag = "Player";
        root.transform().SetPosition(position);
        auto* controller = root.AddComponent<PlayerController>();
        // Sight reads only the controller's `state`, which these tests set themselves: the machine is kept
        // from running its first frame, which would enter idle over the state set.
        controller->SetEnabled(false);
        GameObject& sight = tw.Create("SightTarget", &root.transform());
        sight.tag = "Player";
        sight.transform().SetLocalPosition({0.f, 0.9f, 0.f});
        sight.AddComponent<BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
        sight.AddComponent<PlayerVisionTarget>();
        return *controller;
    }

    TestWorld tw;

private:
    VisionCone& Adopt(Watcher& w, VisionCone& cone, float angle, float range, float nearRange) {
        cone.transform().SetParent(&w.go.transform());
        cone.target = &w.vision;
        cone.vision_angle = angle;
        cone.vision_range = range;
        cone.vision_near_range = nearRange;
        return cone;
    }
};

/// The length of a fan vertex in the floor plane (the fan's own frame).
inline float FlatLength(const Vector3& v) { return glm::length(Vector2(v.x, v.z)); }

/// The ray angle of a fan vertex, degrees: 0 ahead, negative to the right.
inline float RayAngle(const Vector3& v) { return glm::degrees(std::atan2(-v.x, v.z)); }

} // namespace hp::test
