#include "evidence/BodyDismemberment.h"

#include "core/EventManager.h"
#include "core/RingPools.h"
#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

namespace hp {

BodyDismemberment::BodyDismemberment(Transform* spawnPoint_, GameObject* body_)
    : spawnPoint(spawnPoint_), body(body_) {}

bool BodyDismemberment::BodyIsThere() const {
    if (!body) {
        Log::Warning("BodyDismemberment: there is no body to dismember");
        return false;
    }
    if (!body->activeInHierarchy()) {
        Log::Warning("BodyDismemberment: " + body->name + " is gone already; it is not dismembered again");
        return false;
    }
    return true;
}

Vector3 BodyDismemberment::ScatterPoint() const {
    // Uniform in the unit disc: draw in the square around it until a point falls inside.
    float u = 0.f;
    float v = 0.f;
    do {
        u = Random::Range(-1.f, 1.f);
        v = Random::Range(-1.f, 1.f);
    } while (u * u + v * v > 1.f);
    const Vector3 centre = spawnPoint ? spawnPoint->position() : body->transform().position();
    return centre + Vector3(u * spawnRadius, 0.f, v * spawnRadius);
}

void BodyDismemberment::SpawnBodyBag() {
    if (!BodyIsThere()) return;
    // 1. one body makes two bags
    for (int i = 0; i < 2; ++i) {
        BodyBagPool::Take(ScatterPoint());
        if (EventManager::BodyBagInstantiated.HasListeners())
            EventManager::BodyBagInstantiated.Raise(BodyBagPool::BodyBag());
    }
    // 2. the body counts as cut up
    EventManager::BodyDismemberedWithTools.Raise(body.get());
    // 3. and leaves the level
    if (body) body->SetActive(false);
}

void BodyDismemberment::SpawnAcidBarrel() {
    if (!BodyIsThere()) return;
    // 1. one body makes one barrel
    AcidBarrelPool::Take(ScatterPoint());
    if (EventManager::BodyBagInstantiated.HasListeners())
        EventManager::BodyBagInstantiated.Raise(AcidBarrelPool::AcidBarrel());
    // 2. the body counts as dissolved
    EventManager::BodyDismemberedWithAcid.Raise(body.get());
    // 3. and leaves the level
    if (body) body->SetActive(false);
}

} // namespace hp
