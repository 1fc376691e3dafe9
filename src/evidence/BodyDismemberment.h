#pragma once
// BodyDismemberment: one dismemberment, made by the player for the body it stands at and dropped after
// it. With the tools the body becomes two body bags, with the acid one acid barrel, each taken from its
// ring pool at a random point within 1 unit of the body, at the body's height; the body itself is
// deactivated and stays in the scene.
//
// A body no longer in the scene (already dismembered, or disposed of in the ground hole) is not cut
// again: the player still stands at it and may press the button again, and a second cut would make
// evidence out of nothing.

#include "platform/object/Math.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;
class Transform;

class BodyDismemberment {
public:
    /// `spawnPoint`: the centre of the scatter (the body's own transform); `body`: what is replaced.
    BodyDismemberment(Transform* spawnPoint, GameObject* body);

    /// Two bags, BodyBagInstantiated for each, then BodyDismemberedWithTools; the body goes.
    void SpawnBodyBag();
    /// One barrel, BodyBagInstantiated for it, then BodyDismemberedWithAcid; the body goes.
    void SpawnAcidBarrel();

    float spawnRadius = 1.f; ///< radius of the scatter disc, metres

private:
    /// False (with a warning) when there is no body in the scene to cut.
    bool BodyIsThere() const;
    /// A uniformly random point of the scatter disc around the spawn point.
    Vector3 ScatterPoint() const;

    Ref<Transform> spawnPoint;
    Ref<GameObject> body;
};

} // namespace hp
