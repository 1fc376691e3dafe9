#pragma once
// Distance activation: small polling components that measure the straight-line distance (all three axes)
// from their own object to the player, or to Senpai, at a fixed interval and switch something at a
// threshold. At exactly the threshold nothing changes. Each waits 1 s before its first measurement.
//
//   DisableVisionMesh     a watcher's cones hidden beyond 10 units; from 3 s after its first frame
//   DisableCharacterMesh  a character's body hidden beyond 15 units; from 1 s after its first frame
//   DistanceToCorpse      PlayerCloseToCorpse within 5 units, for a corpse; while enabled
//   DistanceToSenpai      a hearts effect within 3 units of Senpai; from 4 s, if the scene has Senpai
//
// Once a crime is discovered (DiscoveredCrimeObject) the cones of the living and every body are shown
// for the rest of the level.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/render/Renderers.h"
#include "platform/time/Task.h"

#include <vector>

namespace hp {

class Character;
class GameObject;
class Transform;

/// Hides a watcher's cones while the player is more than 10 units away.
class DisableVisionMesh : public Component {
    HP_COMPONENT(DisableVisionMesh)
public:
    // Fields in declared order.
    Ref<GameObject> player;
    float distance = 0.f;                  ///< last measured distance to the player, metres
    float waitForSeconds = 0.05f;          ///< polling interval, seconds of game time
    std::vector<Ref<MeshRenderer>> meshes; ///< every mesh renderer beneath, collected 2 s after start
    Ref<Character> character;              ///< the watcher, found among the parents
    bool canProccess = true;               ///< polling goes on while set

    void OnEnable() override;
    void OnDisable() override;
    /// Collects the cones 2 s after the first frame (they exist by then).
    void Start() override;
    /// Collects the renderers, finds the player and the watcher, starts polling.
    void DelayStart();
    /// A crime was discovered: the cones of a living watcher stay visible for good.
    void EnableMesh(GameObject* discovered);

private:
    Task Proccess();
    void SetMeshesEnabled(bool enabled);
};

/// Hides a character's body while the player is more than 15 units away.
class DisableCharacterMesh : public Component {
    HP_COMPONENT(DisableCharacterMesh)
public:
    // Fields in declared order.
    Ref<GameObject> player;
    float distance = 0.f;
    float waitForSeconds = 0.05f;
    Ref<SkinnedMeshRenderer>
        mesh; ///< the body: the first skinned mesh renderer beneath, found on the first frame
    bool canProccess = true;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    /// A crime was discovered: the body stays visible for good.
    void EnableMesh(GameObject* discovered);

private:
    Task Proccess();
};

/// Tells the player's sight target whether the player is within 5 units of this corpse: true on every
/// measurement while close, false once on moving away. It runs while enabled, so a character's template
/// puts it where it is switched on only for a murdered body.
///
/// Switched off after reporting the player close (the body picked up, buried, taken away) it reports
/// false once, so that the player is not left hidden behind a corpse that is no longer there.
class DistanceToCorpse : public Component {
    HP_COMPONENT(DistanceToCorpse)
public:
    // Fields in declared order.
    Ref<GameObject> player;
    float distance = 0.f;
    float waitForSeconds = 0.05f;
    bool canProccess = true; ///< nothing clears it
    bool callOnce = false;   ///< the false has been raised since the player was last close

    /// Starts polling, every time.
    void OnEnable() override;
    void OnDisable() override;
    /// Finds the player.
    void Start() override;

private:
    Task Proccess();

    Coroutine polling_;
    bool reportedClose_ = false; ///< the last report was true
};

/// Shows a hearts effect while its object is within 3 units of Senpai.
class DistanceToSenpai : public Component {
    HP_COMPONENT(DistanceToSenpai)
public:
    // Fields in declared order.
    Ref<GameObject> heartsFX; ///< the effect; set in the level
    Ref<Transform> senpai;    ///< Senpai's position, found 3 s after start
    float distance = 0.f;
    float waitForSeconds = 0.1f;

    void Start() override;
    /// Finds Senpai; without Senpai in the scene the hearts never show.
    void DelayStart();

private:
    Task Proccess();
};

} // namespace hp
