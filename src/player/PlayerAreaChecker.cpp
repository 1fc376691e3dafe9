#include "player/PlayerAreaChecker.h"

#include "platform/app/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/object/Transform.h"

namespace hp {

HP_REGISTER(PlayerAreaChecker) { type.Field("waitForSeconds", &PlayerAreaChecker::waitForSeconds); }

namespace {
/// How close a point of the area must be to the player's position to count, metres.
constexpr float kAreaReach = 0.1f;

/// The mask of one area; no area at all for an unknown one, which the navigation mesh never has.
int MaskOf(int area) { return area >= 0 && area < 32 ? 1 << area : 0; }
} // namespace

void PlayerAreaChecker::Start() {
    outsideClassLayer = NavMesh::GetAreaFromName("ClassArea");
    restrictedArea = NavMesh::GetAreaFromName("RestrictedArea");
    if (outsideClassLayer < 0 || restrictedArea < 0)
        Log::Error("PlayerAreaChecker: the navigation mesh has no \"ClassArea\" or \"RestrictedArea\"");
    StartCoroutine(Proccess());
}

Task PlayerAreaChecker::Proccess() {
    NavMeshHit hit;
    while (true) {
        const Vector3 at = transform().position();
        _outsideClassArea = !NavMesh::SamplePosition(at, hit, kAreaReach, MaskOf(outsideClassLayer));
        _restrictedArea = NavMesh::SamplePosition(at, hit, kAreaReach, MaskOf(restrictedArea));
        co_await Wait::Seconds(waitForSeconds); // the player's area is checked every 100 ms
    }
}

} // namespace hp
