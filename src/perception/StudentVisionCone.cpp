/*
 * Turns the watcher's sight notifications into movement of vision_near_range, and clears the
 * watcher's suspicion flags when nothing is seen. Crime and body notifications go through Watch
 * and empty ticks through OnDontSee; both take their time step from TickSpan, which keeps one
 * lastTick_ for the two. Start has to find the watcher before subscribing, and only after that
 * does enabling the cone attach the handlers again.
 */
#include "perception/StudentVisionCone.h"

#include "npc/Character.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"

#include <algorithm>

namespace hp {

HP_REGISTER(StudentVisionCone) {
    type.Base<VisionCone>();
    type.Method("OnSeePlayer", &StudentVisionCone::OnSeePlayer);
    type.Method("OnDontSee", &StudentVisionCone::OnDontSee);
    type.Method("OnCrimeDetected", &StudentVisionCone::OnCrimeDetected);
    type.Method("OnSeeBody", &StudentVisionCone::OnSeeBody);
}

namespace {
constexpr float kGrowthPerSecond = 4.f;
constexpr float kShrinkPerSecond = 3.f;
constexpr float kRestingNearRange = 1.1f; ///< the near range shrinks back to about this
} // namespace

void StudentVisionCone::Start() {
    VisionCone::Start();
    InitialiseVisionCome();
    SubsribeToEvents();
    started_ = true;
}

void StudentVisionCone::OnEnable() {
    if (started_) SubsribeToEvents();
}

void StudentVisionCone::OnDisable() { UnSubscribeEvents(); }

void StudentVisionCone::InitialiseVisionCome() {
    enemyVision = GetComponentInParent<EnemyVision>();
    if (!enemyVision) {
        Log::Warning("StudentVisionCone: " + gameObject().name + " is not below a watcher (EnemyVision)");
        return;
    }
    character_ = enemyVision->GetComponent<Character>();
    if (!character_)
        Log::Warning("StudentVisionCone: the watcher " + enemyVision->gameObject().name +
                     " has no Character");
}

void StudentVisionCone::SubsribeToEvents() {
    // A set listenedTo_ means the handlers are already attached, so a repeated call adds no second
    // set.
    if (listenedTo_ || !enemyVision) return;
    EnemyVision& v = *enemyVision;
    v.onSeeCrime.Subscribe(this, &StudentVisionCone::OnSeePlayer);
    v.onDontSee.Subscribe(this, &StudentVisionCone::OnDontSee);
    v.onCrimeDetected.Subscribe(this, &StudentVisionCone::OnCrimeDetected);
    v.onSeeBody.Subscribe(this, &StudentVisionCone::OnSeeBody);
    listenedTo_ = enemyVision;
}

void StudentVisionCone::UnSubscribeEvents() {
    if (EnemyVision* v = listenedTo_.get()) {
        v->onSeeCrime.Unsubscribe(this, &StudentVisionCone::OnSeePlayer);
        v->onDontSee.Unsubscribe(this, &StudentVisionCone::OnDontSee);
        v->onCrimeDetected.Unsubscribe(this, &StudentVisionCone::OnCrimeDetected);
        v->onSeeBody.Unsubscribe(this, &StudentVisionCone::OnSeeBody);
    }
    listenedTo_.reset();
}

// --- the near range ---

float StudentVisionCone::TickSpan() {
    const double now = world().clock().time;
    const float frame = Time::deltaTime();
    float span = frame;
    if (lastTick_ >= 0.0) {
        // Ticks fall on frames, so two of them are at most one sight interval and one frame apart.
        const float interval = enemyVision ? enemyVision->waitProcessVision : 0.f;
        // The cap keeps time without notifications from counting. With an interval of 0.025 s and
        // a frame of 0.016 s, a gap of 2 s counts as 0.041 s, so the near range grows by about
        // 0.16 instead of 8.
        span = std::min(static_cast<float>(now - lastTick_), interval + frame);
    }
    lastTick_ = now;
    return span;
}

void StudentVisionCone::Watch() {
    const float span = TickSpan();
    // Starting from a near range of 3, a crime 5 away falls inside it after about half a second of
    // watching: (5 - 3) / 4.
    if (vision_near_range < vision_range) vision_near_range += kGrowthPerSecond * span;
}

void StudentVisionCone::OnSeePlayer() { Watch(); }

void StudentVisionCone::OnSeeBody() { Watch(); }

void StudentVisionCone::OnDontSee() {
    const float span = TickSpan();
    if (character_) character_->SeeDecoy(false);
    // The test comes before the subtraction, so the last step may end below the limit: 1.15 less 3
    // * 0.025 gives 1.075, suspicion is dropped in that same tick, and further empty ticks leave
    // the range alone.
    if (vision_near_range >= kRestingNearRange) vision_near_range -= kShrinkPerSecond * span;
    // Suspicion is only dropped once the near range is back down.
    if (vision_near_range <= kRestingNearRange && character_) character_->SeeSuspicious(false);
}

} // namespace hp
