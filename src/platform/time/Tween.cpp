/*
 * Runs value animations frame by frame and recycles their objects. Scale and Float take a Tweener
 * from the current world's TweenRunner, fill in its callbacks and return it for further settings;
 * Update then advances it, waits out the delay, calls the start callback once and applies eased
 * progress until the duration is used up. Ending a tween just sets a flag. Removal waits for the
 * end of the outermost Update, so callbacks may add or kill tweens.
 */
#include "platform/time/Tween.h"

#include "platform/object/Transform.h"
#include "platform/object/World.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hp {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    constexpr float kBack = 1.70158f; // the usual overshoot of the back curves
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.f - (1.f - t) * (1.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.f - std::pow(1.f - t, 3.f);
    case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1.f) / 2.f;
    // Passes the end value and comes back to it: at t = 0.5, u is -0.5 and the result is about
    // 1.088. InBack mirrors this, giving about -0.088 there.
    case Ease::OutBack: {
        const float u = t - 1.f;
        return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
    }
    case Ease::InBack: return (kBack + 1.f) * t * t * t - kBack * t * t;
    }
    return t;
}

// The returned reference stays good until the Update that finds the tween ended; after that the
// object is blanked and may serve another tween.
Tweener& TweenRunner::Take(Object& target, float duration) {
    std::unique_ptr<Tweener> t;
    if (spare_.empty()) {
        t = std::make_unique<Tweener>();
    } else {
        t = std::move(spare_.back());
        spare_.pop_back();
        *t = Tweener{};
    }
    t->target_ = &target;
    t->duration_ = std::max(0.f, duration);
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

Tweener& TweenRunner::Add(Object& target, float duration, std::function<void()> start,
                          std::function<void(float)> apply) {
    Tweener& t = Take(target, duration);
    t.start_ = std::move(start);
    t.apply_ = std::move(apply);
    return t;
}

// Marks the tweens and leaves them in the list, so a callback can call this while Update is
// walking it.
void TweenRunner::Kill(const Object& target) {
    for (auto& t : tweens_)
        if (t->target_.get() == &target) t->killed_ = true;
}

void TweenRunner::Update(const Clock& clock) {
    ++depth_;
    // Tweens added by callbacks lie past this count and first advance in the next Update.
    const std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tweener& t = *tweens_[i];
        if (!t.active()) continue;
        // The callbacks may hold references to the target, so none of them runs once it is gone,
        // not even the completion callback.
        if (!t.target_) {
            t.killed_ = true;
            continue;
        }
        t.elapsed_ += t.unscaled_ ? clock.unscaledDeltaTime : clock.deltaTime;
        if (t.elapsed_ < t.delay_) continue;
        if (!t.started_) {
            t.started_ = true;
            if (t.start_) t.start_();
        }
        // With delay 0.2, duration 0.5 and elapsed 0.45 the progress is 0.5. A zero duration jumps
        // straight to the end, which also avoids dividing by zero.
        const float progress = t.duration_ <= 0.f ? 1.f : (t.elapsed_ - t.delay_) / t.duration_;
        t.apply_(Evaluate(t.ease_, std::min(progress, 1.f)));
        if (progress >= 1.f) {
            t.completed_ = true;
            if (t.onComplete_) t.onComplete_();
        }
    }
    --depth_;
    // An Update called from a callback must not compact: the outer loop still indexes this list,
    // and blanking a tween would destroy the callback that is running.
    if (depth_ > 0) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (!tweens_[i]->active()) {
            *tweens_[i] = Tweener{}; // lets go of what its callbacks hold
            spare_.push_back(std::move(tweens_[i]));
        } else {
            // Live tweens slide down over the gaps and keep their order.
            tweens_[kept++] = std::move(tweens_[i]);
        }
    }
    tweens_.resize(kept);
}

namespace Tween {

Tweener& Scale(Transform& transform, const Vector3& to, float duration) {
    // The callbacks hold two pointers each, which std::function keeps without allocating.
    Tweener& t = World::Current().tweens().Take(transform, duration);
    t.from_ = transform.localScale();
    t.to_ = to;
    // The list owns tweens through pointers, so this address holds when the list grows or is
    // compacted.
    Tweener* self = &t;
    t.start_ = [&transform, self] { self->from_ = transform.localScale(); };
    t.apply_ = [&transform, self](float k) {
        transform.SetLocalScale(self->from_ + (self->to_ - self->from_) * k);
    };
    return t;
}

Tweener& Float(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
               float duration) {
    // Both callbacks share this one float: the start callback rereads the value after the delay,
    // and the apply callback must see that result.
    auto from = std::make_shared<float>(get());
    return World::Current().tweens().Add(
        target, duration, [get, from] { *from = get(); }, [set, from, to](float k) { set(*from + (to - *from) * k); });
}

void Kill(const Object& target) { World::Current().tweens().Kill(target); }

} // namespace Tween
} // namespace hp
