#include "platform/render/SeeThrough.h"

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hp {

namespace {

/// Geometry this close in front of a point is its own (the front of her body), metres along the sight.
constexpr float kOwnDepth = 0.6f;
/// Her cut keeps the walls' skirting and everything lower, so the floor and the cones stay.
constexpr float kTargetKeep = 0.35f;
/// Characters this far from her are cut too, metres; their tubes are narrower and keep more below.
constexpr float kCharacterReach = 16.f;
constexpr float kCharacterRadius = 0.8f;
constexpr float kCharacterKeep = 1.f;
/// The tube's core is cut whole; from this share of the radius out the dither thins the cut to nothing.
constexpr float kCore = 0.6f;

} // namespace

void CollectSeeThrough(const Camera& camera, const std::vector<Renderer*>& renderers, SeeThroughCut& cut) {
    cut.count = 0;
    const CameraFollow* follow = camera.gameObject().GetComponent<CameraFollow>();
    if (!follow || !follow->isActiveAndEnabled() || !follow->seeThrough) return;
    const Transform* target = follow->target.get();
    if (!target || !target->gameObject().activeInHierarchy()) return;
    cut.eye = camera.transform().position();
    const Vector3 feet = target->position();
    cut.points[0] = Vector4(feet + Vector3(0.f, follow->lookHeight, 0.f), std::max(follow->seeThroughRadius, 0.f));
    cut.keepBelow[0] = feet.y + kTargetKeep;
    cut.count = 1;

    // The nearest bodies other than hers, by flat distance.
    struct Near {
        float distance;
        Vector3 centre;
        float feet;
    };
    std::array<Near, SeeThroughCut::kMaxPoints - 1> nearest{};
    int found = 0;
    for (const Renderer* r : renderers) {
        const auto* body = dynamic_cast<const SkinnedMeshRenderer*>(r);
        if (!body || !body->isActiveAndEnabled()) continue;
        if (body->transform().IsChildOf(*target)) continue;
        const Bounds b = body->cullingBounds();
        const float d = std::hypot(b.center.x - feet.x, b.center.z - feet.z);
        if (d > kCharacterReach) continue;
        const Near n{d, b.center, b.center.y - b.extents.y};
        if (found < static_cast<int>(nearest.size())) {
            nearest[found++] = n;
        } else {
            auto farthest = std::max_element(nearest.begin(), nearest.end(),
                                             [](const Near& a, const Near& b2) { return a.distance < b2.distance; });
            if (d < farthest->distance) *farthest = n;
        }
    }
    for (int i = 0; i < found; ++i) {
        cut.points[cut.count] = Vector4(nearest[i].centre, kCharacterRadius);
        cut.keepBelow[cut.count] = nearest[i].feet + kCharacterKeep;
        ++cut.count;
    }
}

bool SeeThroughCuts(const SeeThroughCut& cut, const Vector3& world) {
    const Vector3 toPoint = world - cut.eye;
    for (int k = 0; k < cut.count; ++k) {
        if (world.y < cut.keepBelow[k]) continue;
        Vector3 axis = Vector3(cut.points[k]) - cut.eye;
        const float length = glm::length(axis);
        if (length <= kOwnDepth) continue;
        axis /= length;
        const float along = glm::dot(toPoint, axis);
        if (along <= 0.f || along > length - kOwnDepth) continue;
        if (glm::length(toPoint - axis * along) < cut.points[k].w * kCore) return true;
    }
    return false;
}

} // namespace hp
