/*
 * Moves map icons and the map camera by copying positions: an icon takes its owner's whole
 * position from a coroutine, the camera only x and z in LateUpdate.
 */
#include "ui/MiniMap.h"

#include "platform/app/Log.h"
#include "platform/object/World.h"

namespace hp {

HP_REGISTER(MiniMapIconHandler) {}

void MiniMapIconHandler::Start() {
    Transform* parent = transform().parent();
    // Taken before SetParent cuts the link, because Follow reaches the character only through
    // parentObj; an icon without a parent switches itself off on Follow's first pass.
    parentObj = parent ? &parent->gameObject() : nullptr;
    transform().SetParent(nullptr, true);
    transform().SetRotation(math::Euler(Vector3(90.f, 0.f, 0.f)));
    StartCoroutine(Follow());
}

Task MiniMapIconHandler::Follow() {
    while (true) {
        GameObject* owner = parentObj.get();
        if (!owner || !owner->activeInHierarchy()) {
            gameObject().SetActive(false);
            co_return;
        }
        transform().SetPosition(owner->transform().position());
        co_await Wait::NextFrame();
    }
}

HP_REGISTER(MiniMapCameraFollow) {}

void MiniMapCameraFollow::Start() {
    player = world().FindWithTag("Player");
    if (!player) Log::Warning("MiniMapCameraFollow: there is no object tagged \"Player\" to follow");
}

void MiniMapCameraFollow::LateUpdate() {
    GameObject* target = player.get();
    if (!target) return;
    const Vector3 at = target->transform().position();
    // With the player at (4, 1, 7) and the camera at height 20, the camera goes to (4, 20, 7).
    transform().SetPosition(Vector3(at.x, transform().position().y, at.z));
}

} // namespace hp
