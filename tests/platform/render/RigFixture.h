#pragma once
// Characters for the rig's tests: an object with an animator and a HumanoidRig, set up while inactive so
// that the rig is built from the fields the test gives it.

#include "platform/anim/Animator.h"
#include "platform/object/Transform.h"
#include "platform/render/Humanoid.h"
#include "support/TestWorld.h"

#include <functional>
#include <string>
#include <vector>

namespace hp::test {

/// A character at `at` facing +Z; `controller` empty for none. `configure` sets the rig's fields before
/// it builds.
inline HumanoidRig& MakeCharacter(TestWorld& tw, const std::string& name, const std::string& controller,
                                  const Vector3& at = Vector3(0.f),
                                  const std::function<void(HumanoidRig&)>& configure = {}) {
    GameObject& go = tw.Create(name);
    go.SetActive(false);
    go.transform().SetPosition(at);
    if (!controller.empty()) go.AddComponent<Animator>()->SetController(controller);
    auto* rig = go.AddComponent<HumanoidRig>();
    if (configure) configure(*rig);
    go.SetActive(true);
    return *rig;
}

inline Vector3 BonePosition(const HumanoidRig& rig, HumanoidBone bone) { return rig.bone(bone)->position(); }

/// Every bone's and the hat anchor's world position, in bone order.
inline std::vector<Vector3> BonePositions(const HumanoidRig& rig) {
    std::vector<Vector3> out;
    for (int i = 0; i < kHumanoidAnchorCount; ++i)
        out.push_back(BonePosition(rig, HumanoidBone(i)));
    return out;
}

} // namespace hp::test
