#include "perception/EnemyVision.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "perception/VisionCone.h"
#include "perception/VisionTarget.h"
#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "player/PlayerAreaChecker.h"
#include "player/PlayerController.h"

#include <algorithm>
#include <cmath>

namespace hp {

HP_REGISTER(EnemyVision) {
    type.Field("vision_angle", &EnemyVision::vision_angle);
    type.Field("vision_range", &EnemyVision::vision_range);
    type.Field("vision_near_range", &EnemyVision::vision_near_range);
    type.Field("vision_height_above", &EnemyVision::vision_height_above);
    type.Field("vision_height_below", &EnemyVision::vision_height_below);
    type.Field("touch_range", &EnemyVision::touch_range);
    type.Field("vision_mask", &EnemyVision::vision_mask);
    type.Field("eye", &EnemyVision::eye);
    type.Field("vision_template", &EnemyVision::vision_template);
    type.Field("waitProcessVision", &EnemyVision::waitProcessVision);
    type.Method("DontSeeSuspicious", &EnemyVision::DontSeeSuspicious);
    type.Method("DontSeeDecoy", &EnemyVision::DontSeeDecoy);
}

HP_REGISTER(StudentEnemyVision) { type.Base<EnemyVision>(); }

HP_REGISTER(TeacherEnemyVision) { type.Base<EnemyVision>(); }

namespace {

/// Vector3.Angle's way: degrees between two directions, 0 when either is (nearly) zero.
float AngleBetween(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.f;
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.f, 1.f);
    return glm::degrees(std::acos(cosine));
}

} // namespace

// --- set-up ---

void EnemyVision::Awake() {
    character = GetComponent<Character>();
    if (!character) Log::Warning("EnemyVision: " + gameObject().name + " has no Character");
    FindPartners();
}

void EnemyVision::FindPartners() {
    if (!playerAreaChecker) playerAreaChecker = world().FindObjectOfType<PlayerAreaChecker>();
    if (!playerController) playerController = world().FindObjectOfType<PlayerController>();
}

void EnemyVision::OnEnable() {
    if (listenedTo_ || !character) return;
    character->CharacterDied.Subscribe(this, &EnemyVision::CharacterDied);
    listenedTo_ = character;
}

void EnemyVision::OnDisable() {
    if (Character* c = listenedTo_.get()) c->CharacterDied.Unsubscribe(this, &EnemyVision::CharacterDied);
    listenedTo_.reset();
}

void EnemyVision::Start() {
    // A watcher made before the player finds it here instead.
    FindPartners();
    // 1. the cone drawn on the floor, at the eye
    if (vision_template) {
        GameObject* cone = vision_template.Instantiate(GetEye(), math::Identity, &transform());
        vision = cone ? cone->GetComponent<VisionCone>() : nullptr;
        if (!vision) {
            Log::Error("EnemyVision: the template " + vision_template.name + " of " + gameObject().name +
                       " makes no VisionCone");
        } else {
            vision->target = this;
            vision->vision_angle = vision_angle;
            vision->vision_range = vision_range;
            vision->vision_near_range = vision_near_range;
        }
    }
    // 2. the sight ticks begin
    StartCoroutine(ProcessVision());
}

Task EnemyVision::ProcessVision() {
    // Watchers start looking at different moments, so that a school of them does not tick in step.
    co_await Wait::Seconds(Random::Range(0.1f, 2.f));
    while (gameObject().activeInHierarchy()) {
        // A sight switched off (a surveillance camera while surveillance is down) sees nothing.
        if (enabled() && character && character->IsAlive() && !character->CrimeDetectedPlayer())
            EvaluateVision(CanSeeAnyVisionTarget());
        co_await Wait::Seconds(waitProcessVision); // sight is tested every 25 ms
    }
}

void EnemyVision::CharacterDied() {
    if (vision) vision->gameObject().SetActive(false);
}

// --- the sight test ---

Vector3 EnemyVision::GetEye() const {
    if (const Transform* e = eye.get()) return e->position();
    return transform().position();
}

VisionTarget* EnemyVision::CanSeeAnyVisionTarget() const {
    // By index: what a sight sets off may change the registry behind an iterator.
    const std::vector<Ref<VisionTarget>>& targets = VisionTarget::GetAll();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        VisionTarget* target = targets[i].get();
        if (CanSeeVisionTarget(target)) return target;
    }
    return nullptr;
}

bool EnemyVision::CanSeeVisionTarget(const VisionTarget* target) const {
    if (!target || !target->CanBeSeen()) return false;
    const GameObject& obj = target->gameObject();
    // A touch sees no hidden object either: an inactive target is never seen.
    if (!obj.activeInHierarchy()) return false;
    return CanSeeObject(&obj, vision_range, vision_angle) || CanTouchObject(&obj);
}

bool EnemyVision::CanSeeObject(const GameObject* obj, float see_range, float see_angle) const {
    // 4. (first, it is the cheapest) An object switched off, or under a switched-off parent, is not there.
    if (!obj || !obj->activeInHierarchy()) return false;
    // 1. where the target stands from the eye, flat and in height
    const Vector3 e = GetEye();
    const Vector3 p = obj->transform().position();
    const Vector3 f = transform().forward();
    const Vector3 d(p.x - e.x, 0.f, p.z - e.z);
    const float h = glm::length(d);
    const float dy = p.y - e.y;
    // 2. and 3. inside half the cone angle, the range and the height band
    const float alpha = AngleBetween(f, d);
    const bool inView =
        alpha < see_angle / 2.f && h < see_range && dy < vision_height_above && dy > -vision_height_below;
    // 4. out of view and out of touch: not seen
    if (!inView && !(glm::distance(p, e) < touch_range)) return false;
    // 5. The ray is flat at eye height; the height band is the only vertical test.
    const Vector3 direction = h > 1e-5f ? d / h : Vector3(0.f);
    RaycastHit hit;
    if (!Physics::Raycast(e, direction, hit, h, vision_mask)) return true;
    return hit.collider && hit.collider->transform().IsChildOf(obj->transform());
}

bool EnemyVision::CanTouchObject(const GameObject* obj) const {
    return obj && glm::distance(transform().position(), obj->transform().position()) < touch_range;
}

float EnemyVision::NearRange() const {
    if (const VisionCone* cone = vision.get()) return cone->vision_near_range;
    return vision_near_range;
}

int EnemyVision::GetSeenDistance(const GameObject* target) const {
    if (CanTouchObject(target)) return 0;
    if (CanSeeObject(target, NearRange(), vision_angle)) return 1;
    return 2;
}

// --- what a sight means ---

bool EnemyVision::IsCrimeState(PlayerState state) {
    switch (state) {
    case PlayerState::ATTACK:
    case PlayerState::CARRYBODY:
    case PlayerState::PICKUPBODY:
    case PlayerState::PUTDOWNBODY:
    case PlayerState::PERFORMSUSPICIOUSACTION:
        return true;
    default:
        return false;
    }
}

void EnemyVision::EvaluateSight(VisionTarget* target_seen) {
    // 1. nothing seen this tick
    if (!target_seen) {
        onDontSee.Raise();
        return;
    }
    GameObject& seen = target_seen->gameObject();
    if (!playerController && !warnedNoPlayer_) {
        Log::Warning("EnemyVision: no PlayerController in the scene; " + gameObject().name +
                     " judges every sight as of an idle player");
        warnedNoPlayer_ = true;
    }
    const PlayerState state = playerController ? playerController->state : PlayerState::IDLE;
    const bool crime = IsCrimeState(state);
    const bool body = seen.CompareTag("Body");
    // 2. The player's state counts whatever the seen target is. A touched target (class 0) is never
    // detected this way: it is judged like a distant one below.
    if ((crime || body) && GetSeenDistance(&seen) == 1) {
        if (character) character->CrimeDetectedPlayer(true);
        EventManager::DiscoveredCrimeObject.Raise(&seen);
        return;
    }
    // 3. a crime further off: stare
    if (seen.CompareTag("Player") && crime) {
        suspiciousObject.Raise(&seen);
        if (character) character->SeeSuspicious(true);
        onSeeCrime.Raise();
        return;
    }
    // 4. a body further off: stare
    if (body) {
        suspiciousObject.Raise(&seen);
        if (character) character->SeeSuspicious(true);
        onSeeBody.Raise();
        return;
    }
    // 5. a bag carried, or the player where it should not be: suspicious
    const PlayerAreaChecker* area = playerAreaChecker.get();
    const bool classStarted = character && character->ClassStarted();
    if (state == PlayerState::CARRYBODYBAG || (area && area->RestrictedArea()) ||
        (area && area->OutsideClassArea() && classStarted)) {
        suspiciousObject.Raise(&seen);
        if (character) character->SeeDecoy(true);
    }
    // 6. Otherwise nothing.
}

void EnemyVision::DontSeeSuspicious() {
    if (character) character->SeeSuspicious(false);
}

void EnemyVision::DontSeeDecoy() {
    if (character) character->SeeDecoy(false);
}

} // namespace hp
